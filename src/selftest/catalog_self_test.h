#pragma once

#include <QString>

#include "selftest/check_report.h"
#include "selftest/timed_jobs.h"

namespace TagSelfTest {

// Exercises the batch engine and the registration planner end to end in `folder`: a
// catalogue of three songs with WAV masters gets a batch preset previewed, applied (catalogue
// and files) and undone (catalogue and files byte for byte), and a second catalogue of sixteen
// songs is planned into registration applications whose deposit copies are named. Everything
// it makes stays in `folder` (the batch's tag backups and log included).
//
// Main thread (it owns the catalogues it opens). Planning, applying and undoing run as jobs of
// `jobs`, each under its limit; an overrun fails the check that waited for it. A catalogue, a
// master file or a bundle that cannot be written ends the test with one failed
// "Batch/registration tests" carrying the reason. Never throws.
void runCatalog(const SelfTestCheck& check, const QString& folder, TimedJobs& jobs);

}  // namespace TagSelfTest

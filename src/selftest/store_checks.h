#pragma once

#include <QString>

#include "selftest/check_report.h"

namespace SelfTest {

// The runner's own checks of the catalogue, in order: the store (open, insert, key, update,
// dates, splits, earnings, sync stages, search), the identifier codes and keys, the CSV and
// JSON exports and imports, the PDF reports, backups, deletion with undo, the sample
// catalogue, health, and a database of the oldest format. The main catalogue lives in
// `folder` itself; a second one in "second", the old one in "legacy".
//
// Main thread. Throws the error of a step that cannot go on (a catalogue that cannot be
// opened, an export or import that fails, an old database that cannot be built): the
// checks after it are not run.
void storeChecks(const SelfTestCheck& check, const QString& folder);

// The theme checks: the eight themes, their ids and names, three distinct backgrounds, and
// that choosing a theme is stored and applied. The theme chosen before is put back.
void themeChecks(const SelfTestCheck& check);

}  // namespace SelfTest

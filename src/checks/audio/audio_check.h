#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "checks/loudness/loudness_report.h"

namespace CatalogTools {

// What checking one master file found: its audio fingerprint (SHA-256 of the audio bytes
// alone, so files that differ only in their tags share it), its loudness when asked for, and
// the duration the reader gives. A file that cannot be read or decoded says why in
// `problems`; its missing values are absent, never zeros that would read as silence.
struct AudioCheck {
    std::optional<QString> sha;  // 64 lower-case hex digits
    std::optional<LoudnessReport> report;
    double duration = 0;  // seconds, from the reader's technical details
    QStringList problems;

    friend bool operator==(const AudioCheck&, const AudioCheck&) = default;
};

// Reads the file's audio byte range for the fingerprint and, with `loudness`, decodes the
// whole file to measure it. Blocking; stateless, so several files may be checked at once.
AudioCheck check(const QString& path, bool loudness);

}  // namespace CatalogTools

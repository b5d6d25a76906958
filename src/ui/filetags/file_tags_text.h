#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/tag_backup_record.h"
#include "platform/date.h"
#include "ui/kit/theme.h"

// The texts the File & Tags tab shows about a file, worked out from what the reader found.
// Pure, so every rule is tested without widgets.
namespace FileTagsText {

// ---- Header --------------------------------------------------------------------------

// One capsule of the header's summary row; `color` picks its theme role.
struct SummaryPill {
    QString text;
    std::function<QColor(const Theme&)> color;
    QString help;
};
// Format (or container), sample rate in kHz, bit depth, an MP3's bit rate, the filled and
// empty counts; then, after the row's flexible space, "Writable" or "Read-only".
QList<SummaryPill> summaryPills(const FileMetadata& meta);
SummaryPill writabilityPill(const FileMetadata& meta);

// ---- Technical view ------------------------------------------------------------------

using Row = std::pair<QString, QString>;  // label, value
// The twelve rows from "Format" to "Path".
QList<Row> technicalRows(const FileMetadata& meta);
// The distinct tag block names of the file's fields, in text order.
QStringList tagBlocks(const FileMetadata& meta);
// "-14.2 LUFS integrated · 7.1 LU range · -1.0 dBTP true peak · -1.3 dBFS sample peak".
QString loudnessLine(double lufs, double range, double truePeak, double samplePeak);

// ---- Raw tags ------------------------------------------------------------------------

// The field's label, and " · " with the first part of its descriptor when the label does
// not already hold the descriptor.
QString rawCaption(const TagField& field);
// The value, or "(empty)".
QString rawValue(const TagField& field);
// "at byte 12 · 1 kB"
QString chunkPlace(const ChunkInfo& chunk);

// ---- History -------------------------------------------------------------------------

enum class DateStyle { abbreviated, full };
enum class TimeStyle { withSeconds, minutes };
// A moment in the user's locale ("Mar 7, 2026, 2:05:09 PM" in English).
QString moment(const Date& date, DateStyle dateStyle, TimeStyle timeStyle);
// "<date and time> · <tag bytes> of tags saved", with " · restored" once restored.
QString historyDetail(const TagBackupRecord& record);
// The confirmation's informative text for restoring `record`.
QString restoreQuestion(const TagBackupRecord& record);

// ---- Writing -------------------------------------------------------------------------

// "Write tags to “mix.wav”?"
QString previewTitle(const QString& path);

}  // namespace FileTagsText

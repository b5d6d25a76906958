/*
 * Turns read file metadata and backup records into the strings the File & Tags views show: the
 * summary and writability pills, the technical table, loudness and raw-tag lines, chunk positions,
 * dates, and the restore and write prompts. Measured numbers go through small helpers that treat
 * non-finite or non-positive values as missing, so such values show as a dash or as no pill. The
 * functions are free and keep no state between calls.
 */
#include "ui/filetags/file_tags_text.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "audio/reader/core/byte_count.h"
#include "model/audio_formats.h"
#include "model/fmt.h"

namespace FileTagsText {

namespace {

// A whole number of a measured figure, cut toward zero; 0 for what is not finite.
qint64 whole(double value) { return std::isfinite(value) ? static_cast<qint64>(std::trunc(value)) : 0; }

// NaN, infinity, zero and negative values all count as missing.
bool positive(double value) { return std::isfinite(value) && value > 0; }

// Fixed one-decimal text, for example -8.04 gives "-8.0".
QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

}  // namespace

// Pills come in this order: format, sample rate, bit depth, MP3 bitrate, then field counts;
// writability is built separately. An empty format falls back to the container's raw value.
QList<SummaryPill> summaryPills(const FileMetadata& meta) {
    const TechInfo& tech = meta.tech;
    const auto text2 = [](const Theme& t) { return t.text2; };
    QList<SummaryPill> pills;
    pills.append({tech.format.isEmpty() ? AudioContainers::rawValue(meta.container) : tech.format,
                  [](const Theme& t) { return t.accent; },
                  {}});
    if (positive(tech.sampleRate))
        pills.append({QString::number(tech.sampleRate / 1000, 'g', 6) + QStringLiteral(" kHz"), text2, {}});
    if (tech.bitDepth >= 1) pills.append({QString::number(tech.bitDepth) + QStringLiteral("-bit"), text2, {}});
    // Only MP3 shows bitrate here. For example, 320.7 with VBR gives "320 kbps VBR".
    if (positive(tech.bitrateKbps) && meta.container == AudioContainer::mp3)
        pills.append({QString::number(whole(tech.bitrateKbps)) + QStringLiteral(" kbps") +
                          (tech.vbr ? QStringLiteral(" VBR") : QString()),
                      text2,
                      {}});
    pills.append({QString::number(meta.filled().size()) + QStringLiteral(" filled · ") +
                      QString::number(meta.availableEmpty().size()) + QStringLiteral(" empty"),
                  [](const Theme& t) { return t.accent2; },
                  {}});
    return pills;
}

SummaryPill writabilityPill(const FileMetadata& meta) {
    // A read-only file's pill carries meta.writeBlock as its third part.
    if (meta.canWrite()) return {QStringLiteral("Writable"), [](const Theme&) { return Theme::ok(); }, {}};
    return {QStringLiteral("Read-only"), [](const Theme&) { return Theme::warn(); }, *meta.writeBlock};
}

// Gives the distinct field sources, sorted. QString ordering is case-sensitive by code unit, so
// uppercase names sort before lowercase ones.
QStringList tagBlocks(const FileMetadata& meta) {
    QStringList blocks;
    for (const TagField& field : meta.fields)
        if (!blocks.contains(field.source)) blocks << field.source;
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

QList<Row> technicalRows(const FileMetadata& meta) {
    const TechInfo& tech = meta.tech;
    const QString dash = QStringLiteral("—");
    QString bitDepth = dash;
    // A real depth wins. MP3 and M4A without one say "n/a (compressed)", and other containers show
    // a dash.
    if (tech.bitDepth >= 1)
        bitDepth = QString::number(tech.bitDepth) + QStringLiteral("-bit");
    else if (meta.container == AudioContainer::mp3 || meta.container == AudioContainer::m4a)
        bitDepth = QStringLiteral("n/a (compressed)");
    const QStringList blocks = tagBlocks(meta);
    // Sample rate is whole hertz cut toward zero, so 44100.0 gives "44100 Hz". A duration of 185.5
    // shows the formatted time plus " (185.500 s)". "Tags & other data" is the file size minus the
    // audio length. The min keeps it at zero or above when the audio length exceeds the file size.
    // For example, a 10,000,000-byte file with 9,800,000 bytes of audio leaves 200,000.
    return {
        {QStringLiteral("Format"), tech.format},
        {QStringLiteral("Codec"), tech.codec.isEmpty() ? dash : tech.codec},
        {QStringLiteral("Bitrate"), positive(tech.bitrateKbps)
                                        ? QString::number(whole(tech.bitrateKbps)) + QStringLiteral(" kbps") +
                                              (tech.vbr ? QStringLiteral(" (variable)") : QString())
                                        : dash},
        {QStringLiteral("Sample rate"),
         positive(tech.sampleRate) ? QString::number(whole(tech.sampleRate)) + QStringLiteral(" Hz") : dash},
        {QStringLiteral("Bit depth"), bitDepth},
        {QStringLiteral("Channels"), tech.channelText()},
        {QStringLiteral("Duration"), positive(tech.duration)
                                         ? Fmt::duration(tech.duration) + QStringLiteral(" (") +
                                               QString::number(tech.duration, 'f', 3) + QStringLiteral(" s)")
                                         : dash},
        {QStringLiteral("File size"), ByteCount::fileStyle(tech.fileSize) + QStringLiteral(" (") +
                                          Fmt::number(static_cast<std::int64_t>(tech.fileSize)) +
                                          QStringLiteral(" bytes)")},
        {QStringLiteral("Audio data"), Fmt::number(static_cast<std::int64_t>(tech.audioLength)) +
                                           QStringLiteral(" bytes starting at byte ") +
                                           QString::number(tech.audioStart)},
        {QStringLiteral("Tags & other data"),
         Fmt::number(static_cast<std::int64_t>(tech.fileSize - std::min(tech.audioLength, tech.fileSize))) +
             QStringLiteral(" bytes")},
        {QStringLiteral("Tag blocks"), blocks.isEmpty() ? QStringLiteral("none") : blocks.join(QStringLiteral(", "))},
        {QStringLiteral("Path"), meta.url},
    };
}

// Each figure is shown to one decimal, for example -14.04 LUFS becomes "-14.0 LUFS integrated".
QString loudnessLine(double lufs, double range, double truePeak, double samplePeak) {
    return oneDecimal(lufs) + QStringLiteral(" LUFS integrated · ") + oneDecimal(range) +
           QStringLiteral(" LU range · ") + oneDecimal(truePeak) + QStringLiteral(" dBTP true peak · ") +
           oneDecimal(samplePeak) + QStringLiteral(" dBFS sample peak");
}

// The caption is the label alone when there is no descriptor, the descriptor is empty, or the
// label already contains it. Otherwise it is the label plus the descriptor's first non-empty '|'
// part, so a descriptor "X|Y" gives "Label · X". A descriptor made only of bars leaves "Label · ".
QString rawCaption(const TagField& field) {
    if (!field.descriptor || field.descriptor->isEmpty() || field.label.contains(*field.descriptor)) return field.label;
    const QStringList parts = field.descriptor->split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return field.label + QStringLiteral(" · ") + (parts.isEmpty() ? QString() : parts.first());
}

// An empty value shows as "(empty)", so the row keeps visible text.
QString rawValue(const TagField& field) { return field.value.isEmpty() ? QStringLiteral("(empty)") : field.value; }

QString chunkPlace(const ChunkInfo& chunk) {
    return QStringLiteral("at byte ") + QString::number(chunk.offset) + QStringLiteral(" · ") +
           ByteCount::fileStyle(chunk.size);
}

// An invalid date gives a dash. English and C locales use fixed 12-hour patterns, while other
// locales take their own long date and short time formats.
QString moment(const Date& date, DateStyle dateStyle, TimeStyle timeStyle) {
    const QDateTime local = date.toQDateTime();
    if (!local.isValid()) return QStringLiteral("—");
    const QLocale locale;
    const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
    // The abbreviated date is the one every list shows (Fmt::date).
    QString datePattern = Fmt::datePattern();
    QString timePattern;
    if (english) {
        if (dateStyle == DateStyle::full) datePattern = QStringLiteral("MMMM d, yyyy");
        timePattern = timeStyle == TimeStyle::withSeconds ? QStringLiteral("h:mm:ss AP") : QStringLiteral("h:mm AP");
    } else {
        if (dateStyle == DateStyle::full) datePattern = locale.dateFormat(QLocale::LongFormat);
        timePattern = locale.timeFormat(QLocale::ShortFormat);
        // When the locale's short time has no seconds, ":ss" is put after every "mm", so "HH:mm"
        // becomes "HH:mm:ss".
        if (timeStyle == TimeStyle::withSeconds && !timePattern.contains(QStringLiteral("ss")))
            timePattern.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    }
    return locale.toString(local.date(), datePattern) + QStringLiteral(", ") +
           locale.toString(local.time(), timePattern);
}

// Uses the short date with seconds, then the saved tag size, and adds "restored" once the backup
// has a restoredAt.
QString historyDetail(const TagBackupRecord& record) {
    QString text = moment(record.createdAt, DateStyle::abbreviated, TimeStyle::withSeconds) + QStringLiteral(" · ") +
                   ByteCount::fileStyle(record.tagBytes()) + QStringLiteral(" of tags saved");
    if (record.restoredAt) text += QStringLiteral(" · restored");
    return text;
}

// The question names the backup's file and its full date to the minute.
QString restoreQuestion(const TagBackupRecord& record) {
    return QStringLiteral("“") + record.fileName + QStringLiteral("” gets back the exact tags it had on ") +
           moment(record.createdAt, DateStyle::full, TimeStyle::minutes) +
           QStringLiteral(
               ". Its current tags are backed up first, so you can undo this too. The audio is not "
               "touched.");
}

// Only the last path component goes into the title, not the whole path.
QString previewTitle(const QString& path) {
    return QStringLiteral("Write tags to “") + AudioFormats::lastPathComponent(path) + QStringLiteral("”?");
}

}  // namespace FileTagsText

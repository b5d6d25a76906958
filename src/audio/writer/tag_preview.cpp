/*
 * Turns a file's read metadata and a requested TagEdit into the lines a user sees before writing.
 * preview() runs the builders in a fixed order, each appending to one shared list. Only the
 * tag-field builder touches lines already there, replacing a stripping line that has the same
 * label.
 */
#include "audio/writer/tag_preview.h"

#include <algorithm>
#include <vector>

#include "audio/reader/core/byte_count.h"

namespace TagWriter {

namespace {

const QString kArtwork = QStringLiteral("Artwork");

// The audio libraries stand below the catalogue model and its Fmt::count: a file holds a few
// pictures at most, so plain digits.
QString picturesText(const FileMetadata& meta) {
    // Callers reach this only when the file has pictures, so the count is never zero; one gives "1
    // picture", three give "3 pictures".
    const auto n = meta.pictures.size();
    return QString::number(n) + (n == 1 ? QStringLiteral(" picture") : QStringLiteral(" pictures"));
}

QString customName(const TagField& field) { return field.descriptor.value_or(field.key); }

// Names in the order of their Unicode scalar values; canonically equivalent names compare equal.
std::vector<std::pair<QString, QString>> sortedByName(const std::map<QString, QString>& entries) {
    std::vector<std::pair<QString, QString>> list(entries.begin(), entries.end());
    // The map orders names by UTF-16 code units, which puts characters above U+FFFF before those
    // in U+E000 to U+FFFF. Comparing NFC code points avoids that, and the stable sort keeps the
    // map's order for names that normalize alike.
    auto scalars = [](const QString& s) { return s.normalized(QString::NormalizationForm_C).toUcs4(); };
    std::stable_sort(list.begin(), list.end(),
                     [&](const auto& a, const auto& b) { return scalars(a.first) < scalars(b.first); });
    return list;
}

void stripLines(const FileMetadata& meta, QList<FieldChange>& lines) {
    // Every value the file holds now becomes a line ending empty, because stripping drops it.
    for (TagKey key : meta.filled()) lines.append({TagKeys::label(key), meta.value(key), {}});
    for (const TagField& field : meta.customFields())
        lines.append({QStringLiteral("Custom: ") + customName(field), field.value, {}});
    if (!meta.pictures.isEmpty()) lines.append({kArtwork, picturesText(meta), {}});
    if (meta.bext) lines.append({QStringLiteral("Broadcast WAV (bext)"), QStringLiteral("present"), {}});
    if (meta.ixml) lines.append({QStringLiteral("iXML"), QStringLiteral("present"), {}});
}

void tagFieldLines(const FileMetadata& meta, const TagEdit& edit, QList<FieldChange>& lines) {
    for (TagKey key : TagKeys::allCases()) {
        const auto wanted = edit.set.find(key);
        if (wanted == edit.set.end()) continue;
        const QString current = meta.value(key);
        // Under stripping, an unchanged value still gets a line, or its strip line would show it
        // dropped. For example, Title "A" set to "A" replaces the line "A" to "" with "A" to "A",
        // now at the list's end.
        if (!edit.stripAll && current == wanted->second) continue;
        const QString label = TagKeys::label(key);
        lines.removeIf([&](const FieldChange& line) { return line.label == label; });
        lines.append({label, current, wanted->second});
    }
}

void customLines(const FileMetadata& meta, const TagEdit& edit, QList<FieldChange>& lines) {
    const QList<TagField> fields = meta.customFields();
    for (const auto& [name, wanted] : sortedByName(edit.custom)) {
        QString current;
        for (const TagField& field : fields) {
            // Names match ignoring case, so an edit for "mood" finds a field "Mood". When nothing
            // matches, the current value stays empty, so setting an empty value on a missing field
            // yields no line.
            if (customName(field).compare(name, Qt::CaseInsensitive) == 0) {
                current = field.value;
                break;
            }
        }
        if (current != wanted) lines.append({QStringLiteral("Custom: ") + name, current, wanted});
    }
}

void bextLines(const FileMetadata& meta, const TagEdit& edit, QList<FieldChange>& lines) {
    for (const auto& [name, wanted] : sortedByName(edit.bext)) {
        QString current;
        for (const TagField& field : meta.fields) {
            if (field.source == QStringLiteral("BWF bext") && field.key == name) {
                current = field.value;
                break;
            }
        }
        if (current != wanted) lines.append({QStringLiteral("bext ") + name, current, wanted});
    }
}

void artworkLine(const FileMetadata& meta, const TagEdit& edit, QList<FieldChange>& lines) {
    switch (edit.artwork.kind) {
        case ArtworkChange::Kind::Keep:
            return;
        case ArtworkChange::Kind::Remove:
            // Removing artwork from a file without pictures changes nothing, so no line is added.
            if (!meta.pictures.isEmpty()) lines.append({kArtwork, picturesText(meta), {}});
            return;
        case ArtworkChange::Kind::Replace:
            // Replacing always yields a line, even for the same image. Before is empty when the
            // file has no pictures; after is the new MIME type and the image's size.
            lines.append({kArtwork, meta.pictures.isEmpty() ? QString() : picturesText(meta),
                          edit.artwork.mime + QStringLiteral(" \u00B7 ") +
                              ByteCount::fileStyle(static_cast<uint64_t>(edit.artwork.image.size()))});
            return;
    }
}

QString versionText(int major) { return QStringLiteral("v2.") + QString::number(major); }

void id3Lines(const FileMetadata& meta, const TagEdit& edit, QList<FieldChange>& lines) {
    const bool isMP3 = meta.container == AudioContainer::mp3;
    // A version request counts only for MP3 files or files already carrying an ID3 tag. For
    // example, asking for 4 on an MP3 without a tag shows "none" to "v2.4".
    if (edit.id3Version && (isMP3 || meta.id3)) {
        const int wanted = *edit.id3Version;
        if (!meta.id3)
            lines.append({QStringLiteral("ID3 version"), QStringLiteral("none"), versionText(wanted)});
        else if (meta.id3->major != wanted)
            lines.append({QStringLiteral("ID3 version"), versionText(meta.id3->major), versionText(wanted)});
    }
    // ID3v1 is considered for MP3 only, and only when the request flips whether the tag is
    // present.
    if (edit.writeID3v1 && isMP3) {
        const QString label = QStringLiteral("ID3v1 tag");
        if (meta.id3v1 && !*edit.writeID3v1)
            lines.append({label, QStringLiteral("present"), QStringLiteral("removed")});
        else if (!meta.id3v1 && *edit.writeID3v1)
            lines.append({label, QStringLiteral("none"), QStringLiteral("present")});
    }
}

}  // namespace

QList<FieldChange> preview(const FileMetadata& meta, const TagEdit& edit) {
    QList<FieldChange> lines;
    if (edit.isEmpty()) return lines;
    if (edit.stripAll) stripLines(meta, lines);
    tagFieldLines(meta, edit, lines);
    customLines(meta, edit, lines);
    bextLines(meta, edit, lines);
    artworkLine(meta, edit, lines);
    id3Lines(meta, edit, lines);
    return lines;
}

}  // namespace TagWriter

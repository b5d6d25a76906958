// The groups of the tag round trip after the WAV group: MP3 (ID3v2.4 with ID3v1, converted to
// ID3v2.3, stripped and restored), an unsynchronised ID3v2.3 tag, AIFF, FLAC, a truncated WAV
// that must be refused, and the loudness of a -23 dBFS tone.
#include <QStringList>
#include <cmath>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_writer.h"
#include "checks/loudness/loudness_meter.h"
#include "selftest/evidence.h"
#include "selftest/tag_round_trip_parts.h"

namespace TagSelfTest::RoundTrip {

namespace {

// True when any field has the key, whatever its value.
bool hasFieldKey(const FileMetadata& meta, const QString& key) {
    for (const TagField& field : meta.fields)
        if (field.key == key) return true;
    return false;
}

bool hasField(const FileMetadata& meta, const QString& key, const QString& value) {
    for (const TagField& field : meta.fields)
        if (field.key == key && field.value == value) return true;
    return false;
}

// The descriptors of the custom fields in order; a field without one adds an empty string, so it
// still shows in the comparison.
QStringList customDescriptors(const FileMetadata& meta) {
    QStringList descriptors;
    for (const TagField& field : meta.customFields()) descriptors << field.descriptor.value_or(QString());
    return descriptors;
}

// Comma-joined keys of the ID3v2-sourced fields, the detail text a failed conversion check shows.
QString id3v2Keys(const FileMetadata& meta) {
    QStringList keys;
    for (const TagField& field : meta.fields)
        if (field.source.startsWith(QStringLiteral("ID3v2"))) keys << field.key;
    return keys.join(QLatin1Char(','));
}

// 0 when there is no ID3v2 tag, so a version comparison fails instead of dereferencing an empty
// optional.
int id3Major(const FileMetadata& meta) { return meta.id3 ? meta.id3->major : 0; }

}  // namespace

// Reads the fixture, then writes, converts and strips it in turn, each write through run.backups,
// and finally restores the first backup. Every audio check compares with the one checksum taken
// before the first write.
void mp3Group(Context& run, const QString& path) {
    const SelfTestCheck& check = run.check;
    const FileMetadata first = TagReader::read(path);
    check(QStringLiteral("MP3 reads ID3v2.4"),
          id3Major(first) == 4 && first.value(TagKey::title) == QStringLiteral("Paper Comet \u2728") &&
              first.value(TagKey::genre) == QStringLiteral("House") &&
              first.value(TagKey::year) == QStringLiteral("2025-03-14"),
          first.value(TagKey::title));
    const QList<TagField> custom = first.customFields();
    // custom.first() is read only after the non-empty test, since && stops at the first false.
    check(QStringLiteral("MP3 reads TXXX/COMM/USLT/APIC/PRIV + ID3v1"),
          !custom.isEmpty() && custom.first().value == QStringLiteral("Euphoric") &&
              first.value(TagKey::comment) == QStringLiteral("Old comment") &&
              first.value(TagKey::lyrics) == QStringLiteral("Fly away") && first.pictures.size() == 1 &&
              hasFieldKey(first, QStringLiteral("PRIV")) && first.id3v1 &&
              first.id3v1->title == QStringLiteral("v1 title"),
          {});
    check(QStringLiteral("MP3 technical info"),
          first.tech.codec == QStringLiteral("MPEG-1 Layer III") && first.tech.sampleRate == 44100 &&
              first.tech.bitrateKbps == 128 && first.tech.channels == 2,
          first.tech.codec + QLatin1Char(' ') + Evidence::shortestDouble(first.tech.bitrateKbps) +
              QStringLiteral(" kbps"));

    // The audio checksum covers the audio only and is compared after every write; the whole-file
    // one is used only for the final restore check.
    const QString audioBefore = initialAudioChecksum(path);
    const QString fileBefore = initialFileChecksum(path);

    TagEdit edit;
    // An empty value takes a field away; the check below expects the comment gone while lyrics and
    // PRIV, which are not named in the edit, stay.
    edit.set = {
        {TagKey::title, QStringLiteral("Paper Comet (Radio Edit)")},
        {TagKey::copyright, QStringLiteral("© 2025 Ardenholt")},
        {TagKey::composer, QStringLiteral("Ardenholt")},
        {TagKey::comment, QString()},
    };
    edit.custom = {{QStringLiteral("MOOD"), QString()}, {QStringLiteral("LABELCODE"), QStringLiteral("LC 12345")}};
    TagWriter::write(path, edit, QStringLiteral("test"), std::nullopt, run.backups);
    const FileMetadata written = TagReader::read(path);
    check(QStringLiteral("MP3 audio bit-identical after write"),
          Evidence::same(Evidence::audioChecksum(path), audioBefore), {});
    // Only LABELCODE may remain among the custom descriptors, so the custom field read before the
    // write must have been removed; a major version of 4 shows the write did not change the tag
    // version.
    check(QStringLiteral("MP3 fields written, removed, preserved"),
          written.value(TagKey::title) == QStringLiteral("Paper Comet (Radio Edit)") &&
              written.value(TagKey::comment).isEmpty() && written.value(TagKey::lyrics) == QStringLiteral("Fly away") &&
              hasFieldKey(written, QStringLiteral("PRIV")) &&
              customDescriptors(written) == QStringList{QStringLiteral("LABELCODE")} && id3Major(written) == 4,
          {});
    // The ID3v1 title must follow the new ID3v2 title.
    check(QStringLiteral("MP3 ID3v1 kept in step"),
          written.id3v1 && written.id3v1->title == QStringLiteral("Paper Comet (Radio Edit)"), {});

    // An edit that sets only the version: the check expects the same title and the date 2025-03-14
    // carried as a TYER frame of 2025.
    TagEdit toV23;
    toV23.id3Version = 3;
    TagWriter::write(path, toV23, QStringLiteral("to v2.3"), std::nullopt, run.backups);
    const FileMetadata converted = TagReader::read(path);
    check(QStringLiteral("MP3 convert to ID3v2.3"),
          id3Major(converted) == 3 && converted.value(TagKey::title) == QStringLiteral("Paper Comet (Radio Edit)") &&
              hasField(converted, QStringLiteral("TYER"), QStringLiteral("2025")) &&
              Evidence::same(Evidence::audioChecksum(path), audioBefore),
          id3v2Keys(converted));

    TagEdit strip;
    strip.stripAll = true;
    TagWriter::write(path, strip, QStringLiteral("strip"), std::nullopt, run.backups);
    const FileMetadata stripped = TagReader::read(path);
    // A file size equal to the audio length shows no tag bytes are left before or after the audio.
    check(QStringLiteral("MP3 strip all"),
          !stripped.id3 && !stripped.id3v1 && stripped.fields.isEmpty() &&
              Evidence::same(Evidence::audioChecksum(path), audioBefore) &&
              FileBytes::size(path) == stripped.tech.audioLength,
          {});

    // Without an original backup nothing is restored, and the checksum check below fails.
    if (const auto original = run.backups.original(path)) run.backups.restore(*original);
    check(QStringLiteral("MP3 restore original byte for byte"),
          Evidence::same(Evidence::fileChecksum(path), fileBefore), {});
}

// The last frame's raw content must equal the expected bytes exactly, so the reader has to undo
// the unsynchronisation.
void unsyncGroup(Context& run, const QString& path) {
    const FileMetadata meta = TagReader::read(path);
    run.check(QStringLiteral("ID3v2.3 unsynchronised tag reads"),
              meta.value(TagKey::title) == QStringLiteral("Quiet Engine") && meta.id3 && !meta.id3->frames.isEmpty() &&
                  meta.id3->frames.last().content == QByteArray::fromHex("4100ffe0ff0042"),
              {});
}

void aiffGroup(Context& run, const QString& path) {
    const SelfTestCheck& check = run.check;
    const FileMetadata first = TagReader::read(path);
    check(QStringLiteral("AIFF reads format + NAME"),
          first.tech.sampleRate == 44100 && first.tech.channels == 2 && first.tech.bitDepth == 16 &&
              first.value(TagKey::title) == QStringLiteral("Old AIFF Name"),
          {});
    const QString audioBefore = initialAudioChecksum(path);

    TagEdit edit;
    edit.set = {
        {TagKey::title, QStringLiteral("Permanent Mark")},
        {TagKey::artist, QStringLiteral("DJ Testwave")},
        {TagKey::isrc, QStringLiteral("USZK82500003")},
    };
    TagWriter::write(path, edit, QStringLiteral("test"), std::nullopt, run.backups);
    const FileMetadata written = TagReader::read(path);
    // The artist written to an AIFF is expected to show up as an AUTH text chunk.
    bool authorChunk = false;
    for (const TextPair& text : written.aiffText)
        if (text.first == QStringLiteral("AUTH")) authorChunk = true;
    check(QStringLiteral("AIFF write (NAME/AUTH + ID3 chunk), audio identical"),
          written.value(TagKey::title) == QStringLiteral("Permanent Mark") && authorChunk &&
              written.value(TagKey::isrc) == QStringLiteral("USZK82500003") &&
              Evidence::same(Evidence::audioChecksum(path), audioBefore),
          {});
    // 22050 frames at 44100 Hz is half a second; the file must still decode after the write.
    check(QStringLiteral("AIFF still decodes"), Evidence::decodedFrames(path) == 22050, {});
}

void flacGroup(Context& run, const QString& path) {
    const SelfTestCheck& check = run.check;
    const FileMetadata first = TagReader::read(path);
    check(QStringLiteral("FLAC reads STREAMINFO + Vorbis"),
          first.tech.sampleRate == 44100 && first.tech.channels == 2 && first.tech.bitDepth == 16 &&
              std::abs(first.tech.duration - 1.0) < 0.001 &&
              first.value(TagKey::title) == QStringLiteral("Old FLAC Title"),
          {});
    const QString audioBefore = initialAudioChecksum(path);

    TagEdit edit;
    edit.set = {
        {TagKey::title, QStringLiteral("Northern Tide")},
        {TagKey::copyright, QStringLiteral("℗ 2026 Tamsel Records")},
    };
    edit.custom = {{QStringLiteral("LABEL CODE"), QStringLiteral("TR")}};
    // Replaces the artwork with the run's shared PNG, so exactly one picture is expected after the
    // write.
    edit.artwork = ArtworkChange::replace(run.picture, QStringLiteral("image/png"));
    TagWriter::write(path, edit, QStringLiteral("test"), std::nullopt, run.backups);
    const FileMetadata written = TagReader::read(path);
    check(QStringLiteral("FLAC write comments + picture, frames identical"),
          written.value(TagKey::title) == QStringLiteral("Northern Tide") && written.pictures.size() == 1 &&
              written.vorbisVendor == QStringLiteral("test vendor") &&
              Evidence::same(Evidence::audioChecksum(path), audioBefore),
          {});
}

// The write must throw, the earlier read must have reported a write block, and the file must keep
// its fixture size. size > 0 keeps an empty fixture from passing by default.
void truncatedGroup(Context& run, const QString& path, qint64 size) {
    const FileMetadata before = TagReader::read(path);
    TagEdit edit;
    edit.set = {{TagKey::title, QStringLiteral("x")}};
    bool refused = false;
    try {
        TagWriter::write(path, edit, QStringLiteral("test"), std::nullopt, run.backups);
    } catch (const std::exception&) {
        refused = true;  // the refusal is the expected outcome; its text is not reported
    }
    run.check(QStringLiteral("Truncated WAV is read-only (not written)"),
              refused && before.writeBlock.has_value() && size > 0 && FileBytes::size(path) == std::uint64_t(size), {});
}

void loudnessGroup(Context& run, const QString& path) {
    std::optional<LoudnessReport> report;
    // Any exception from the meter is swallowed; it ends in the single failed check with the
    // detail "nil" below.
    try {
        report = LoudnessMeter::measure(path).report;
    } catch (const std::exception&) {
    }
    if (!report) {
        run.check(QStringLiteral("Loudness measure"), false, QStringLiteral("nil"));
        return;
    }
    const QString detail = QString::number(report->integrated, 'f', 2) + QStringLiteral(" LUFS, TP ") +
                           QString::number(report->truePeak, 'f', 2) + QStringLiteral(" dBTP, LRA ") +
                           QString::number(report->range, 'f', 2);
    // Integrated loudness must lie within 0.3 LU of −23.
    run.check(QStringLiteral("Loudness: -23 dBFS 1 kHz sine = -23 LUFS"), std::abs(report->integrated + 23) < 0.3,
              detail);
    // The sample peak must be within 0.1 dB of −23 and the true peak within 0.3 dB.
    run.check(QStringLiteral("True peak ≈ sample peak for a 1 kHz sine"),
              std::abs(report->samplePeak + 23) < 0.1 && std::abs(report->truePeak + 23) < 0.3, {});
}

}  // namespace TagSelfTest::RoundTrip

// The WAV group of the tag round trip: a 24-bit Broadcast WAV with a loop chunk is read,
// written with every common field, a custom field, a bext description and artwork, written
// again, undone, restored to the original and stripped.
#include <QStringList>
#include <cmath>

#include "audio/reader/core/audio_container.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_preview.h"
#include "audio/writer/tag_writer.h"
#include "selftest/evidence.h"
#include "selftest/tag_round_trip_parts.h"

namespace TagSelfTest::RoundTrip {

namespace {

// Compares the stored id exactly, without the trimming that wavGroup applies when it lists chunk
// ids.
bool hasChunk(const FileMetadata& meta, const QString& fourCC) {
    for (const ChunkInfo& chunk : meta.chunks)
        if (chunk.fourCC == fourCC) return true;
    return false;
}

// The detail shown with the format check: the sample rate as a whole number, then bit depth,
// channel count and the duration in its shortest decimal form.
QString formatDetail(const FileMetadata& meta) {
    const TechInfo& tech = meta.tech;
    return tech.format + QLatin1Char(' ') + QString::number(qint64(tech.sampleRate)) + QStringLiteral(" Hz ") +
           QString::number(tech.bitDepth) + QStringLiteral("-bit ") + QString::number(tech.channels) +
           QStringLiteral(" ch ") + Evidence::shortestDouble(tech.duration) + QLatin1Char('s');
}

// Sets fourteen common fields, which is why the preview check asks for at least 14 changes; the
// custom field, the bext description and the PNG artwork go through their own members of the edit.
TagEdit fullEdit(const QByteArray& picture) {
    TagEdit edit;
    edit.set = {
        {TagKey::title, QStringLiteral("Silver Static")},
        {TagKey::artist, QStringLiteral("DJ Testwave")},
        {TagKey::album, QStringLiteral("Tin Harbour")},
        {TagKey::composer, QStringLiteral("Ardenholt")},
        {TagKey::publisher, QStringLiteral("Tamsel Records")},
        {TagKey::copyright, QStringLiteral("© 2025 Ardenholt")},
        {TagKey::year, QStringLiteral("2025-06-01")},
        {TagKey::genre, QStringLiteral("House")},
        {TagKey::track, QStringLiteral("3")},
        {TagKey::bpm, QStringLiteral("124")},
        {TagKey::key, QStringLiteral("Am")},
        {TagKey::isrc, QStringLiteral("USZK82500001")},
        {TagKey::comment, QStringLiteral("Master v3")},
        {TagKey::lyrics, QStringLiteral("Line one\nLine two")},
    };
    edit.custom = {{QStringLiteral("CATALOGNUMBER"), QStringLiteral("TR-001")}};
    edit.bext = {{QStringLiteral("Description"), QStringLiteral("Silver Static (master)")}};
    edit.artwork = ArtworkChange::replace(picture, QStringLiteral("image/png"));
    return edit;
}

// Only these seven fields are compared; the title is checked together with the INFO chunk in
// wavGroup.
bool allFieldsReadBack(const FileMetadata& meta) {
    return meta.value(TagKey::composer) == QStringLiteral("Ardenholt") &&
           meta.value(TagKey::copyright) == QStringLiteral("© 2025 Ardenholt") &&
           meta.value(TagKey::isrc) == QStringLiteral("USZK82500001") &&
           meta.value(TagKey::bpm) == QStringLiteral("124") && meta.value(TagKey::key) == QStringLiteral("Am") &&
           meta.value(TagKey::lyrics) == QStringLiteral("Line one\nLine two") &&
           meta.value(TagKey::publisher) == QStringLiteral("Tamsel Records");
}

// Any custom field with that descriptor and value counts; of the pictures, only the first is
// compared, byte for byte, with the one written.
bool customFieldAndArtwork(const FileMetadata& meta, const QByteArray& picture) {
    bool custom = false;
    for (const TagField& field : meta.customFields())
        if (field.descriptor == QStringLiteral("CATALOGNUMBER") && field.value == QStringLiteral("TR-001"))
            custom = true;
    return custom && !meta.pictures.isEmpty() && meta.pictures.first().data == picture;
}

// Also true when no fields are left; a field from any source other than ACID makes the strip check
// fail.
bool onlyAcidFieldsLeft(const FileMetadata& meta) {
    for (const TagField& field : meta.fields)
        if (field.source != QStringLiteral("ACID")) return false;
    return true;
}

// The keys of every remaining field, comma-joined, become the strip check's detail, so a failure
// shows what survived.
QString fieldKeys(const FileMetadata& meta) {
    QStringList keys;
    for (const TagField& field : meta.fields) keys << field.key;
    return keys.join(QLatin1Char(','));
}

}  // namespace

void wavGroup(Context& run, const QString& path) {
    const SelfTestCheck& check = run.check;
    // Read before any write, so these checks see the fixture as made: one second of 24-bit stereo
    // at 44100 Hz with a bext chunk.
    const FileMetadata first = TagReader::read(path);
    check(QStringLiteral("WAV reads format"),
          first.container == AudioContainer::wav && first.tech.sampleRate == 44100 && first.tech.bitDepth == 24 &&
              first.tech.channels == 2 && std::abs(first.tech.duration - 1.0) < 0.001,
          formatDetail(first));
    check(QStringLiteral("WAV reads BWF bext"),
          first.bext && first.bext->description == QStringLiteral("Original BWF description") &&
              first.bext->originator == QStringLiteral("Cadenzo Test"),
          first.bext ? first.bext->description : QStringLiteral("nil"));

    // Both are taken before the first write: the audio checksum is compared after each write and
    // after the strip, the file checksum after the original is restored.
    const QString audioBefore = initialAudioChecksum(path);
    const QString fileBefore = initialFileChecksum(path);

    const TagEdit edit = fullEdit(run.picture);
    // The preview works from the metadata read above and leaves the file untouched.
    const QList<FieldChange> changes = TagWriter::preview(first, edit);
    bool titleListed = false;
    for (const FieldChange& change : changes)
        if (change.label == QStringLiteral("Title") && change.after == QStringLiteral("Silver Static"))
            titleListed = true;
    check(QStringLiteral("WAV preview lists changes"), changes.size() >= 14 && titleListed,
          QString::number(changes.size()) + QStringLiteral(" changes"));

    // The audio checksum the writer reports must equal the one taken before the write, and so must
    // a fresh one read from the file.
    const TagWriteResult written = TagWriter::write(path, edit, QStringLiteral("test"), std::nullopt, run.backups);
    const FileMetadata second = TagReader::read(path);
    check(QStringLiteral("WAV audio bit-identical after write"),
          Evidence::same(Evidence::audioChecksum(path), audioBefore) && Evidence::same(written.audioSHA, audioBefore),
          {});

    QStringList chunkIds;  // "fmt " listed as "fmt": the ids are joined without spaces
    for (const ChunkInfo& chunk : second.chunks) chunkIds << chunk.fourCC.trimmed();
    check(QStringLiteral("WAV id3 chunk + INFO written"),
          second.value(TagKey::title) == QStringLiteral("Silver Static") &&
              second.riffInfo.contains(TextPair(QStringLiteral("INAM"), QStringLiteral("Silver Static"))) &&
              second.id3.has_value(),
          chunkIds.join(QLatin1Char(',')));
    check(QStringLiteral("WAV all fields read back"), allFieldsReadBack(second), {});
    check(QStringLiteral("WAV custom field + artwork"), customFieldAndArtwork(second, run.picture), {});
    check(QStringLiteral("WAV bext edited, other chunks kept"),
          second.bext && second.bext->description == QStringLiteral("Silver Static (master)") &&
              second.bext->originator == QStringLiteral("Cadenzo Test") && hasChunk(second, QStringLiteral("smpl")),
          {});

    // One second at 44100 Hz gives 44100 frames; an absent count means the file could not be
    // opened and fails the check.
    const std::optional<std::int64_t> frames = Evidence::decodedFrames(path);
    check(QStringLiteral("WAV still decodes (AVAudioFile)"), frames == 44100,
          frames ? QString::number(*frames) + QStringLiteral(" frames") : QStringLiteral("open failed"));

    TagEdit retitle;
    retitle.set = {{TagKey::title, QStringLiteral("Second Title")}};
    // A second write, so the store now holds two records for this path: one for the full edit and
    // one for this retitle.
    TagWriter::write(path, retitle, QStringLiteral("test 2"), std::nullopt, run.backups);
    check(QStringLiteral("backups recorded"), run.backups.records(path).size() == 2, {});

    // The latest backup holds the tags from before the retitle, so restoring it brings back the
    // first title; without a backup the title stays retitled and the check fails.
    if (const auto latest = run.backups.latest(path)) run.backups.restore(*latest);
    check(QStringLiteral("Undo restores previous tags"),
          TagReader::read(path).value(TagKey::title) == QStringLiteral("Silver Static"), {});

    // The original backup is the file from before the first write, so after restoring it the
    // whole-file checksum must match the one taken at the start.
    if (const auto original = run.backups.original(path)) run.backups.restore(*original);
    check(QStringLiteral("Restore Original Tags = original file byte for byte"),
          Evidence::same(Evidence::fileChecksum(path), fileBefore), {});

    TagEdit strip;
    strip.stripAll = true;
    // Strip runs on the restored original, so it removes the fixture's own tags and bext chunk;
    // audio is still compared with the very first checksum.
    TagWriter::write(path, strip, QStringLiteral("strip"), std::nullopt, run.backups);
    const FileMetadata stripped = TagReader::read(path);
    check(QStringLiteral("WAV strip all removes tags, keeps audio"),
          onlyAcidFieldsLeft(stripped) && !stripped.bext && Evidence::same(Evidence::audioChecksum(path), audioBefore),
          fieldKeys(stripped));
    // The smpl loop chunk must survive the writes, the restores and the strip.
    check(QStringLiteral("WAV strip keeps loop chunk"), hasChunk(stripped, QStringLiteral("smpl")), {});
}

}  // namespace TagSelfTest::RoundTrip

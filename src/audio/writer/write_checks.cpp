/*
 * Checks a rebuilt audio file against the file it was built from before it may take its place,
 * throwing a verify TagWriteError that names the first mismatch found. The audio length is
 * compared first, so the byte comparison, done over each file's own audio range or by a caller's
 * `sameAudio`, only runs on equal lengths. Then come the container writer's own check (when it has
 * one), the values the edit sets, and every other common value. Both value checks share
 * readBackMatches as their tolerance rule.
 */
#include "audio/writer/write_checks.h"

#include "audio/reader/core/id3_genres.h"
#include "audio/writer/container_writers.h"
#include "audio/writer/original_pass.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/tag_writer.h"

namespace TagWriter {

namespace {

QString quoted(const QString& text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

void verifyValues(const TagEdit& edit, const FileMetadata& back) {
    for (const auto& [key, wanted] : edit.set) {
        const QString got = back.value(key);
        // An empty wanted value means a cleared field and is tested apart: readBackMatches would
        // pass any year here, since `wanted.left(4)` is empty and every string starts with it.
        if (wanted.isEmpty()) {
            // A cleared field must be gone from every block the reader takes it from.
            if (!got.isEmpty())
                throw TagWriteError::verify(TagKeys::label(key) + QStringLiteral(" was not cleared (it still reads ") +
                                            quoted(got) + QStringLiteral(")."));
            continue;
        }
        if (!readBackMatches(key, wanted, got))
            throw TagWriteError::verify(TagKeys::label(key) + QStringLiteral(" did not read back (wanted ") +
                                        quoted(wanted) + QStringLiteral(", got ") + quoted(got) + QStringLiteral(")."));
    }
}

// Every common value the edit does not set reads as it did: a builder that lost one (an item of
// a block it rebuilt) is caught here, before the file is replaced. Values of blocks the edit
// removes (all tags, or the ID3v1 tag) are not expected to stay.
void verifyKeptValues(const FileMetadata& before, const FileMetadata& after, const TagEdit& edit) {
    if (edit.stripAll) return;
    // Expected values start as the old fields; only an explicit `writeID3v1 == false` drops the
    // ID3v1 fields, so a value that only that tag held is then expected to read empty.
    FileMetadata kept;
    kept.fields = before.fields;
    if (edit.writeID3v1 == false) kept.fields.removeIf([](const TagField& f) { return f.source == u"ID3v1"; });
    for (TagKey key : TagKeys::allCases()) {
        // Keys the edit sets were already checked by verifyValues.
        if (edit.set.count(key) != 0) continue;
        const QString was = kept.value(key);
        const QString now = after.value(key);
        if (!readBackMatches(key, was, now))
            throw TagWriteError::verify(TagKeys::label(key) + QStringLiteral(" was not kept (it read ") + quoted(was) +
                                        QStringLiteral(", it would read ") + quoted(now) + QStringLiteral(")."));
    }
}

void verifyAudioLength(const FileMetadata& before, const FileMetadata& after) {
    if (after.tech.audioLength != before.tech.audioLength)
        throw TagWriteError::verify(QStringLiteral("the audio length changed (") +
                                    QString::number(before.tech.audioLength) + QStringLiteral(" \u2192 ") +
                                    QString::number(after.tech.audioLength) + QStringLiteral(" bytes)."));
}

void verifyAudioBytes(bool same) {
    if (!same) throw TagWriteError::verify(QStringLiteral("the audio bytes are not identical."));
}

void verifyTags(const FileMetadata& before, const FileMetadata& after, const TagEdit& edit) {
    if (const ContainerWriter* writer = containerWriter(before.container); writer && writer->verify)
        writer->verify(before, after);
    verifyValues(edit, after);
    verifyKeptValues(before, after, edit);
}

}  // namespace

void verifyRebuilt(const FileMetadata& before, const FileSource& original, const FileMetadata& after,
                   const FileSource& rebuilt, const TagEdit& edit) {
    verifyRebuilt(before, after, edit, [&] {
        // Each file is read from its own audioStart, since the rebuilt tags may shift the audio;
        // once the lengths agree, the old length serves both.
        return sameBytes(original, before.tech.audioStart, rebuilt, after.tech.audioStart, before.tech.audioLength);
    });
}

void verifyRebuilt(const FileMetadata& before, const FileMetadata& after, const TagEdit& edit,
                   const std::function<bool()>& sameAudio) {
    verifyAudioLength(before, after);
    verifyAudioBytes(sameAudio());
    verifyTags(before, after, edit);
}

// Examples: wanted year "2021-05-03" accepts a read-back "2021"; "Rock " accepts "Rock"; genres
// match when ID3Genres::resolve gives both the same result.
bool readBackMatches(TagKey key, const QString& wanted, const QString& got) {
    if (got == wanted) return true;
    if (key == TagKey::genre) return ID3Genres::resolve(got) == ID3Genres::resolve(wanted);
    if (key == TagKey::year) return got.startsWith(wanted.left(4));
    return got.trimmed() == wanted.trimmed();
}

}  // namespace TagWriter

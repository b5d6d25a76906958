// Round trips through real files for every container: each edit is written through the
// pipeline, then checked by our reader and by independent readers, and every earlier
// state is restored byte for byte at the end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

// One container case. `mp3` adds the ID3 version steps and checks, and `flac` adds the decode and
// MD5 checks.
struct RoundTripCase {
    const char* name;
    std::function<Fixture(const QString& folder)> make;
    bool mp3 = false;
    bool flac = false;
};

// Lets GoogleTest print a case by its name instead of by its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

struct Step {
    const char* name;
    TagEdit edit;
};

// Each step applies to the file the previous one left, in this order: set, change, clear, artwork,
// the two MP3 conversions, strip.
std::vector<Step> steps(const RoundTripCase& c) {
    std::vector<Step> out;
    TagEdit set;
    set.set = {{TagKey::title, "New title"},
               {TagKey::artist, "Ünïcode Artist 日本"},
               {TagKey::album, "The Album"},
               {TagKey::year, "2024-05-17"},
               {TagKey::genre, "Rock"},
               {TagKey::track, "3/12"},
               {TagKey::comment, "A comment\nwith two lines"}};
    set.custom = {{"MOOD", "bright"}};
    out.push_back({"set", set});
    TagEdit change;
    change.set = {{TagKey::title, "Changed title"}};
    out.push_back({"change", change});
    TagEdit clear;
    // Composer was never set, so clearing it checks that clearing an absent key does no harm.
    clear.set = {{TagKey::artist, ""}, {TagKey::comment, ""}, {TagKey::composer, ""}};
    out.push_back({"clear", clear});
    TagEdit artwork;
    artwork.artwork = ArtworkChange::replace(pngImage(20, 10), "image/png");
    out.push_back({"artwork", artwork});
    if (c.mp3) {
        TagEdit to24;
        to24.id3Version = 4;
        out.push_back({"convert to 2.4", to24});
        TagEdit to23;
        // Converting back to 2.3 right after 2.4 checks the conversion in both directions on the
        // same tag.
        to23.id3Version = 3;
        out.push_back({"convert to 2.3", to23});
    }
    TagEdit strip;
    strip.stripAll = true;
    // Strip with a title: afterwards only "Only" may remain among the three tracked keys.
    strip.set = {{TagKey::title, "Only"}};
    out.push_back({"strip", strip});
    return out;
}

// The title, artist and album the file must carry after a step.
void expectAfter(const Step& step, std::map<QString, QString>& expected) {
    // Strip-all forgets everything first, then the step's own values are applied, as the writer
    // does.
    if (step.edit.stripAll) expected.clear();
    const std::pair<TagKey, QString> keys[] = {
        {TagKey::title, "title"}, {TagKey::artist, "artist"}, {TagKey::album, "album"}};
    for (const auto& [key, name] : keys) {
        const auto it = step.edit.set.find(key);
        if (it == step.edit.set.end()) continue;
        // An empty value clears the key, so an outside reader must no longer see it.
        if (it->second.isEmpty())
            expected.erase(name);
        else
            expected[name] = it->second;
    }
}

// Hashes only the audio range, from `audioStart` for `audioLength` bytes; it gives an empty string
// when the hash fails, which the test rejects.
QString audioSHA(const QString& path) {
    const FileMetadata meta = TagReader::read(path);
    return FileBytes::sha256(path, ByteRange{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength})
        .value_or(QString());
}

// metaflac reports the MD5 stored in the FLAC stream info, which a tag-only write must leave as it
// was.
QString flacMD5(const QString& path) {
    QByteArray out;
    run("metaflac", {"--show-md5sum", path}, &out);
    return QString::fromLatin1(out.trimmed());
}

class TagRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(TagRoundTrip, EveryStepReadsBackAndEveryStateRestores) {
    const RoundTripCase& c = GetParam();
    const QString folder = testsupport::makeTempDir(QStringLiteral("roundtrip"));
    const Fixture fixture = c.make(folder);
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    const QString path = fixture.path;
    TagBackupStore store(folder + "/backups");

    const FileMetadata first = TagReader::read(path);
    ASSERT_TRUE(first.canWrite()) << first.writeBlock.value_or(QString()).toStdString();
    const QString audio = audioSHA(path);
    ASSERT_FALSE(audio.isEmpty());
    const QString md5 = c.flac ? flacMD5(path) : QString();
    // The mutagen and ffprobe checks run only when both ffprobe and python3 are present; otherwise
    // they are skipped.
    const bool oracles = haveTool("ffprobe") && haveTool("/usr/bin/python3");

    // Each backup is paired with the bytes read just before its write, which it must restore.
    std::vector<std::pair<TagBackupRecord, QByteArray>> states;  // backup, and the bytes it saved
    std::map<QString, QString> expected;
    for (const Step& step : steps(c)) {
        SCOPED_TRACE(step.name);
        const QByteArray before = readAll(path);
        TagWriteResult result;
        try {
            result = TagWriter::write(path, step.edit, "Round trip", std::nullopt, store);
        } catch (const TagWriteError& e) {
            // `FAIL()` returns from the test, so an unused result is never recorded.
            FAIL() << e.what();
        }
        states.emplace_back(result.backup, before);
        EXPECT_EQ(result.audioSHA, audio);
        EXPECT_EQ(audioSHA(path), audio) << "the audio bytes changed";
        EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());

        const FileMetadata back = TagReader::read(path);
        EXPECT_TRUE(back.canWrite());
        for (const auto& [key, wanted] : step.edit.set) {
            // These keys may be stored in a normalised form, so `readBackMatches` decides whether
            // the read-back value counts as the same; the others must match exactly.
            if (key == TagKey::year || key == TagKey::genre || key == TagKey::track || key == TagKey::comment) {
                EXPECT_TRUE(TagWriter::readBackMatches(key, wanted, back.value(key)))
                    << TagKeys::label(key).toStdString();
                continue;
            }
            EXPECT_EQ(back.value(key), wanted) << TagKeys::label(key).toStdString();
        }
        if (step.edit.artwork.kind == ArtworkChange::Kind::Replace) {
            bool found = false;
            // Picture type 3 is the front cover in the ID3 and FLAC picture type lists.
            for (const Picture& p : back.pictures) found |= p.data == step.edit.artwork.image && p.type == 3;
            EXPECT_TRUE(found) << "the new front cover is missing";
        }
        if (step.edit.stripAll) {
            EXPECT_TRUE(back.pictures.isEmpty());
        }
        if (step.edit.id3Version && c.mp3) {
            EXPECT_EQ(back.id3 ? back.id3->major : 0, *step.edit.id3Version);
            if (oracles) {
                EXPECT_EQ(mutagenID3Version(path), *step.edit.id3Version);
            }
        }

        expectAfter(step, expected);
        // The outside readers are only consulted on steps that set or strip values; the artwork
        // and version steps skip them.
        if (oracles && step.edit.set.size() + (step.edit.stripAll ? 1 : 0) > 0) {
            EXPECT_EQ(mutagenTags(path), expected) << "mutagen";
            EXPECT_EQ(ffprobeTags(path), expected) << "ffprobe";
        }
        if (c.flac) {
            // `flac -t -s` test-decodes the whole stream quietly and returns 0 only if it decodes.
            EXPECT_EQ(run("flac", {"-t", "-s", path}), 0) << "flac no longer decodes the file";
            EXPECT_EQ(flacMD5(path), md5);
        }
    }

    // Every earlier state comes back byte for byte, the newest first, then the oldest again.
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        // Newest first: each restore returns the file to the state before that step. Every restore
        // also backs up, which must not disturb the later ones.
        store.restore(it->first);
        EXPECT_EQ(readAll(path), it->second) << "restoring " << it->first.reason.toStdString();
    }
    // A jump to the newest backup's state and back to the oldest shows that restores work in any
    // order.
    store.restore(states.back().first);
    store.restore(states.front().first);
    EXPECT_EQ(readAll(path), states.front().second);
    const QString original = folder + "/original-copy";
    writeAll(original, states.front().second);
    // `cmp` compares the bytes independently of Qt.
    EXPECT_EQ(run("cmp", {"-s", original, path}), 0);
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
}

// Writing an edit to a file that already carries it changes nothing: the padding, the order
// of frames, chunks and blocks and every byte stay as the first write left them.
TEST_P(TagRoundTrip, TheSameEditWrittenTwiceGivesTheSameBytes) {
    const RoundTripCase& c = GetParam();
    const QString folder = testsupport::makeTempDir(QStringLiteral("twice"));
    const Fixture fixture = c.make(folder);
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    // The store is const here and still passes to `write`.
    const TagBackupStore store(folder + "/backups");
    for (const Step& step : steps(c)) {
        TagWriter::write(fixture.path, step.edit, "Once", std::nullopt, store);
        const QByteArray once = readAll(fixture.path);
        // The second write starts from the first one's output, so any difference comes from the
        // writer itself.
        TagWriter::write(fixture.path, step.edit, "Twice", std::nullopt, store);
        EXPECT_TRUE(readAll(fixture.path) == once) << step.name;
    }
}

// Positional fields: after the name and maker, the first flag marks MP3 and the second FLAC.
// Fixture options are positional too.
const RoundTripCase kCases[] = {
    {"mp3_untagged", [](const QString& f) { return makeMp3(f, "none.mp3", {Mp3Tag::None}); }, true},
    {"mp3_v22_v1",
     [](const QString& f) {
         return makeMp3(f, "v22.mp3", {Mp3Tag::V22, true});
     },
     true},
    {"mp3_v23", [](const QString& f) { return makeMp3(f, "v23.mp3", {Mp3Tag::V23}); }, true},
    {"mp3_v24_v1_ape",
     [](const QString& f) {
         return makeMp3(f, "v24.mp3", {Mp3Tag::V24, true, true});
     },
     true},
    {"mp3_v23_lyrics3_v1",
     [](const QString& f) {
         return makeMp3(f, "lyr.mp3", {Mp3Tag::V23, true, false, true});
     },
     true},
    {"wav_info_bext_ixml_id3", [](const QString& f) { return makeWav(f, "full.wav", {}); }},
    {"wav_plain",
     [](const QString& f) {
         return makeWav(f, "plain.wav", {false, false, false, false, false});
     }},
    {"aiff_text_chunks", [](const QString& f) { return makeAiff(f, "a.aiff", false, true, false); }},
    {"aifc_id3_chunk", [](const QString& f) { return makeAiff(f, "c.aifc", true, true, true); }},
    {"flac_comments_pictures", [](const QString& f) { return makeFlac(f, "a.flac", {}); }, false, true},
    {"flac_leading_id3",
     [](const QString& f) {
         return makeFlac(f, "id3.flac", {true, true, true});
     },
     false, true},
    {"flac_bare",
     [](const QString& f) {
         return makeFlac(f, "bare.flac", {false, false, false});
     },
     false, true},
};

// Names the instances after each case; the names use only letters, digits and underscores, as test
// names need.
INSTANTIATE_TEST_SUITE_P(Containers, TagRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

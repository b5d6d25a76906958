// Tokens resolved per song, and planning: catalogue lines, writer credits, file notes and
// the tag edits for real files.
#include "batch/batch_plan.h"

#include <gtest/gtest.h>

#include <QDate>
#include <stop_token>

#include "app/core/job_runner.h"
#include "audio/reader/tag_reader.h"
#include "batch/batch_fixture.h"
#include "batch/batch_tokens.h"
#include "platform/work_stopped.h"
#include "store/store_edit.h"

namespace batchtest {
namespace {

// A separate fixture name for token tests; store, addSong and stored come from BatchTest.
class BatchTokens : public BatchTest {};

// The cases fix the rules of resolve: tokens ignore case, unknown tokens stay as typed, text
// without braces is kept exactly, surrounding whitespace is dropped only by the cases shown, and a
// token with nothing to give resolves to empty, taking its space with it ("Cut {track}" gives
// "Cut").
TEST_F(BatchTokens, ResolvePerSong) {
    Song song = addSong("Night Drive", std::nullopt, "Mira");
    song.dateReleased = Date::fromQDateTime(QDate(2024, 5, 1).startOfDay());
    song.isrc = "us-abc-24-00001";
    song.version = "Radio Edit";
    song.genre = "House";
    song.label = "Tamsel Records";
    store->save(song);
    Release album;
    album.title = "Lights";
    store->save(album);
    store->addTrack(addSong("Opener").id, album.id);
    store->addTrack(song.id, album.id);
    // The song added second to the release, so {track} gives 2 for the song above; this one has no
    // release, so {release} and {track} give nothing.
    const Song loose = addSong("Loose");  // no dates, no release

    // A song with no release date makes {year} fall back to the current year.
    const int thisYear = QDate::currentDate().year();
    const struct {
        const char* value;
        const Song& song;
        std::optional<QString> file;
        QString expected;
    } cases[] = {
        {"  As typed, {no token  ", song, std::nullopt, "As typed, {no token"},
        {"  no braces  ", song, std::nullopt, "  no braces  "},
        {"  {title}  ", song, std::nullopt, "Night Drive"},
        {"{TITLE} by {Artist}", song, std::nullopt, "Night Drive by Mira"},
        {"© {year} {label}", song, std::nullopt, "© 2024 Tamsel Records"},
        {"© {year}", loose, std::nullopt, "© " + QString::number(thisYear)},
        {"{release} #{track}", song, std::nullopt, "Lights #2"},
        {"Cut {track}", loose, std::nullopt, "Cut"},
        {"{release}", loose, std::nullopt, ""},
        {"{isrc} {version} {genre}", song, std::nullopt, "us-abc-24-00001 Radio Edit House"},
        {"{filename}", song, "/m/take.2.final.mp3", "take.2.final"},
        {"{filename}", song, std::nullopt, ""},
        {"{unknown} {title}", song, std::nullopt, "{unknown} Night Drive"},
        {"\t{title}\u3000\n", song, std::nullopt, "Night Drive\u3000\n"},
        {"\u3000{title}\u3000", song, std::nullopt, "Night Drive"},
    };
    // The file argument feeds only {filename}, which gives the base name without its last
    // extension: "take.2.final" from "take.2.final.mp3"; without a file it is empty.
    for (const auto& c : cases)
        EXPECT_EQ(BatchEngine::resolve(QString::fromUtf8(c.value), c.song, *store, c.file), c.expected) << c.value;
    // Ten tokens in a fixed order, from {title} to {filename}.
    EXPECT_EQ(BatchEngine::tokens().size(), 10);
    EXPECT_EQ(BatchEngine::tokens().front(), "{title}");
    EXPECT_EQ(BatchEngine::tokens().back(), "{filename}");
}

class BatchPlan : public BatchTest {
protected:
    // Builds a preset with only its values and the two target switches set; every other member
    // keeps its default.
    static BatchPreset preset(std::map<QString, QString> values, bool toCatalog = true, bool toFiles = false) {
        BatchPreset p;
        p.values = std::move(values);
        p.toCatalog = toCatalog;
        p.toFiles = toFiles;
        return p;
    }
};

// Catalogue lines come in the table's field order, not the alphabetical order of the preset's map,
// and only for fields whose value changes.
TEST_F(BatchPlan, CatalogueLinesInTableOrder) {
    Song song = addSong("Tune", std::nullopt, "Mira");
    song.publisher = "Old Pub";
    song.genre = "Techno";
    store->save(song);
    const auto rows = BatchEngine::plan({stored(song.id)},
                                        preset({{"artist", "{artist} & Co"},
                                                {"publisher", "{isrc}"},  // resolves to nothing: the field is emptied
                                                {"label", "Tamsel Records"},
                                                {"copyright", "© {year} Ardenholt"},
                                                {"genre", "  "},          // spaces without a token are written as typed
                                                {"language", "English"},  // already so
                                                {"album", "Not a catalogue field"}}),
                                        *store);
    ASSERT_EQ(rows.size(), 1u);
    const BatchRow& row = rows[0];
    const QString copyright = "© " + QString::number(QDate::currentDate().year()) + " Ardenholt";
    // Language is left out because the song already has that value, and album because it is no
    // catalogue field.
    EXPECT_EQ(row.catalog, (QList<FieldChange>{{"Artist", "Mira", "Mira & Co"},
                                               {"Publisher", "Old Pub", ""},
                                               {"Label", "", "Tamsel Records"},
                                               {"© line", "", copyright},
                                               {"Genre", "Techno", "  "}}));
    EXPECT_EQ(row.newSong.artist, "Mira & Co");
    EXPECT_EQ(row.newSong.copyrightLine, copyright);
    // The row keeps the song as stored; the new values live only in newSong.
    EXPECT_EQ(row.song, stored(song.id));
    EXPECT_FALSE(row.addWriter);
    EXPECT_FALSE(row.fileNote);  // files are not asked for
    EXPECT_TRUE(row.hasChanges());
}

TEST_F(BatchPlan, WriterCreditOnlyForSongsWithoutWriters) {
    const Song lonely = addSong("Lonely");
    const Song credited = addSong("Credited");
    Credit writer;
    writer.songId = credited.id;
    writer.name = "Someone Else";
    store->save(writer);

    BatchPreset p = preset({{"composer", "  {artist}  "}});
    p.addWriterIfMissing = true;
    const auto rows = BatchEngine::plan({lonely, credited}, p, *store);
    // The composer value resolves to the song's artist and is trimmed, and it becomes a writer at
    // full share; the credited song gets no line because it already has a writer, whatever that
    // writer's name.
    EXPECT_EQ(rows[0].addWriter, "Someone");
    EXPECT_EQ(rows[0].catalog, (QList<FieldChange>{{"Writer credit", "", "Someone — 100%"}}));
    EXPECT_FALSE(rows[1].addWriter);
    EXPECT_TRUE(rows[1].catalog.isEmpty());

    p.toCatalog = false;  // no catalogue, no credit, whatever the switch
    const auto off = BatchEngine::plan({lonely}, p, *store);
    EXPECT_FALSE(off[0].addWriter);
    // With both switches off the row has no changes at all.
    EXPECT_FALSE(off[0].hasChanges());
}

// Three reasons a file gets a note and no edit: no linked path, a path missing on disk (the row
// then has no file), and a format for which the tag reader reports a writeBlock, whose text
// becomes the note.
TEST_F(BatchPlan, NotesForFilesThatCannotBeWritten) {
    const Song unlinked = addSong("Unlinked");
    const Song missing = addSong("Missing", media + "/gone.mp3");
    const QString m4a = media + "/song.m4a";
    // A short AAC m4a made with ffmpeg; the test fails if the tool does not run.
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "aac", m4a}));
    const Song readOnlyFormat = addSong("Compressed", m4a);

    const auto rows =
        BatchEngine::plan({unlinked, missing, readOnlyFormat}, preset({{"artist", "X"}}, false, true), *store);
    EXPECT_EQ(rows[0].fileNote, "No master audio linked");
    EXPECT_EQ(rows[1].fileNote, "Master file not found on disk");
    EXPECT_FALSE(rows[1].file);
    EXPECT_EQ(rows[2].file, m4a);
    const auto block = TagReader::read(m4a).writeBlock;
    ASSERT_TRUE(block);
    EXPECT_EQ(rows[2].fileNote, *block);
    // A note alone is no change, so none of these rows has any.
    for (const BatchRow& row : rows) {
        EXPECT_TRUE(row.edit.isEmpty());
        EXPECT_FALSE(row.hasChanges());
    }
}

TEST_F(BatchPlan, TagEditsLeaveOutWhatTheFileHolds) {
    const QString mp3 = makeAudio(media, "tune.mp3", Audio::mp3);
    if (mp3.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const Song song = addSong("Tune", mp3);

    // The artist tag already reads "Old Artist"; the label goes to the publisher tag when the
    // publisher is empty, the ℗ line to the copyright tag when the © line is.
    BatchPreset p = preset({{"artist", "Old Artist"},
                            {"label", "Tamsel Records"},
                            {"phonogram", "℗ 2025 Tamsel Records"},
                            {"album", "{filename}"},
                            {"comment", ""}},
                           false, true);
    // Custom tags named like standard ones would stand beside them (or be refused): left out.
    p.custom = {{"  MOOD ", "calm"}, {"EMPTY", ""}, {" ", "nameless"}, {"TITLE", "Not a title"}, {"tpe1", "Nobody"}};
    // Of the custom tags only MOOD remains, trimmed; the empty value, the blank name and the names
    // of standard tags, in either case, are dropped.
    auto rows = BatchEngine::plan({song}, p, *store);
    ASSERT_EQ(rows.size(), 1u);
    const BatchRow& row = rows[0];
    EXPECT_EQ(row.file, mp3);
    // Artist is left out because the tag already holds that value; {filename} gives "tune" for
    // album.
    EXPECT_EQ(row.edit.set, (std::map<TagKey, QString>{{TagKey::album, "tune"},
                                                       {TagKey::publisher, "Tamsel Records"},
                                                       {TagKey::copyright, "℗ 2025 Tamsel Records"}}));
    EXPECT_EQ(row.edit.custom, (std::map<QString, QString>{{"MOOD", "calm"}}));
    // One display line for each standard tag set plus one for each custom tag.
    EXPECT_EQ(row.tags.size(), 4);  // album, publisher, copyright, Custom: MOOD
    EXPECT_TRUE(row.catalog.isEmpty());

    // Everything already in the file: no edit, no lines.
    rows = BatchEngine::plan({song}, preset({{"artist", "Old Artist"}}, false, true), *store);
    EXPECT_TRUE(rows[0].edit.isEmpty());
    EXPECT_TRUE(rows[0].tags.isEmpty());
    EXPECT_FALSE(rows[0].hasChanges());
}

// With syncCodes on, tags come from the song's codes: the BPM as written, the key in short form,
// the ISRC in capitals without hyphens and the UPC as barcode.
TEST_F(BatchPlan, SyncCodesComeFromTheSong) {
    const QString flac = makeAudio(media, "codes.flac", Audio::flac);
    if (flac.isEmpty()) GTEST_SKIP() << "sox or flac is missing";
    Song song = addSong("Old Title", flac);  // the title tag already says so
    song.isrc = "us-abc-24-00001";
    song.bpm = 127.5;
    song.musicalKey = "A minor";
    song.upc = "0123456789012";
    store->save(song);
    BatchPreset p = preset({}, false, true);
    p.syncCodes = true;
    const auto rows = BatchEngine::plan({stored(song.id)}, p, *store);
    EXPECT_EQ(rows[0].edit.set, (std::map<TagKey, QString>{{TagKey::bpm, "127.5"},
                                                           {TagKey::key, "Am"},
                                                           {TagKey::isrc, "USABC2400001"},
                                                           {TagKey::barcode, "0123456789012"}}));

    // A zero BPM and an empty key or UPC add no tag, while the ISRC is still cleaned and written
    // even though it has no valid form.
    song.bpm = 0;
    song.isrc = "not-an-isrc";
    song.musicalKey.clear();
    song.upc.clear();
    store->save(song);
    const auto fewer = BatchEngine::plan({stored(song.id)}, p, *store);
    EXPECT_EQ(fewer[0].edit.set, (std::map<TagKey, QString>{{TagKey::isrc, "NOTANISRC"}}));
}

TEST_F(BatchPlan, ManyFilesComeOutInSongOrder) {
    std::vector<Song> songs;
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("song-%1.mp3").arg(i);
        const QString path = makeAudio(media, name, Audio::mp3);
        // Skips the whole test when the tools that make audio are missing.
        if (path.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
        // Songs 4 and 9 get no file, so their rows carry the note in place of a tag line.
        songs.push_back(addSong(QString("Song %1").arg(i), i % 5 == 4 ? std::optional<QString>() : path));
    }
    const auto rows = BatchEngine::plan(songs, preset({{"album", "{title}"}}, false, true), *store);
    ASSERT_EQ(rows.size(), songs.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id(), songs[i].id);
        if (i % 5 == 4)
            EXPECT_EQ(rows[i].fileNote, "No master audio linked");
        else
            EXPECT_EQ(rows[i].tags, (QList<FieldChange>{{"Album", "", songs[i].title}}));
    }
    // An empty song list plans no rows.
    EXPECT_TRUE(BatchEngine::plan({}, preset({}), *store).empty());
}

// plan runs on JobRunner's worker against a store snapshot and hands its rows to the completion
// callback; with a stop already requested it throws WorkStopped and returns no rows.
TEST_F(BatchPlan, FromASnapshotOffTheMainThreadAndStopped) {
    const Song song = addSong("Tune");
    const auto snapshot = store->snapshot();
    std::vector<BatchRow> rows;
    JobRunner runner;
    const auto job = runner.run(
        {"Planning"},
        [snapshot, song](const JobContext& work) {
            return BatchEngine::plan({song}, preset({{"artist", "{title}"}}), *snapshot, work);
        },
        [&](std::vector<BatchRow> planned) { rows = std::move(planned); });
    ASSERT_TRUE(runner.waitFor(job));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].newSong.artist, "Tune");

    std::stop_source stop;
    stop.request_stop();
    // The token is stopped before plan starts, so plan throws instead of returning rows.
    EXPECT_THROW(BatchEngine::plan({song}, preset({}), *store, Work{stop.get_token(), {}}), WorkStopped);
}

}  // namespace
}  // namespace batchtest

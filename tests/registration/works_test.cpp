// One work filled from the catalogue, and finishing an application: deposit names,
// conversions, collisions and the count check.
#include <gtest/gtest.h>

#include <QDateTime>
#include <ctime>

#include "model/text.h"
#include "registration/registration_planner.h"
#include "registration/test_catalog.h"

namespace {

namespace RP = RegistrationPlanner;

// Builds a Date from midnight at the start of the given day in the process's local zone, which
// SetUp pins to New York, so the same calendar day maps to the same instant on any machine.
Date localDay(int y, int m, int d) { return Date::fromQDateTime(QDate(y, m, d).startOfDay()); }

class WorksTest : public ::testing::Test {
protected:
    // Sets TZ before each test and calls tzset so the C library's local time follows it. The
    // year-of-completion case depends on this: 22:00 on 31 December in New York is already 1
    // January in UTC.
    void SetUp() override {
        qputenv("TZ", "America/New_York");
        tzset();
    }
    // gtest builds a fresh fixture for each test, so every test starts from an empty catalogue.
    TestCatalog catalog;
};

// The rows expect the catalogue's artist name, Ardenholt, to be added to the writers except where
// a writer already spells it (here in lower case) or the kind and scope leave it out (gramPA with
// lyrics, standardApp compositions). The contribution text depends on both the kind and the scope.
TEST_F(WorksTest, AuthorsAndContributionByKindAndScope) {
    const struct {
        RegKind kind;
        RegScope scope;
        QStringList writers;
        QString lyrics;
        QStringList authors;
        QString contribution;
    } rows[] = {
        {RegKind::gramSR,
         RegScope::both,
         {"Mia"},
         "",
         {"Mia", "Ardenholt"},
         "sound recording, performance, production"},
        {RegKind::gramSR, RegScope::both, {"ardenholt"}, "", {"ardenholt"}, "sound recording, performance, production"},
        {RegKind::gramPA, RegScope::both, {"Mia"}, "la la", {"Mia"}, "music, lyrics"},
        {RegKind::gruwPA, RegScope::both, {}, "", {"Ardenholt"}, "music"},
        {RegKind::gruwSR, RegScope::compositions, {"Mia", "Jo"}, "", {"Mia", "Jo", "Ardenholt"}, "music"},
        {RegKind::singleApp, RegScope::both, {"Mia"}, "la", {"Mia", "Ardenholt"}, "sound recording, music, lyrics"},
        {RegKind::standardApp, RegScope::recordings, {}, "", {"Ardenholt"}, "sound recording, music"},
        {RegKind::standardApp, RegScope::compositions, {"Mia"}, "", {"Mia"}, "music"},
    };
    // Each row gets its own catalogue, so songs added by earlier rows cannot change what RP::work
    // derives.
    for (const auto& r : rows) {
        TestCatalog c;
        const Song song = c.addSong("Song", {.writers = r.writers, .lyrics = r.lyrics});
        const RegWork w = RP::work(song, r.kind, c, {.scope = r.scope});
        // All rows run in one test body, so the trace names the failing row by its kind id and
        // writers.
        SCOPED_TRACE(RegKinds::id(r.kind).toStdString() + " " + r.writers.join(",").toStdString());
        EXPECT_EQ(w.authors, r.authors);
        EXPECT_EQ(w.contribution, r.contribution);
        EXPECT_EQ(w.title, "Song");
        // RP::work leaves the track unset and the deposit name empty; deposit names are assigned
        // only by RP::finish over a whole batch.
        EXPECT_FALSE(w.track.has_value());
        EXPECT_TRUE(w.depositName.isEmpty());
    }
}

TEST_F(WorksTest, YearOfCompletionAndNotes) {
    // The empty title is expected to come back as "Untitled". Both Created (2020) and Mastered
    // (2024) are set, and the expected year is the mastered one.
    Song& song = catalog.addSong("", {.mastered = localDay(2024, 1, 1)});
    song.dateCreated = localDay(2020, 6, 1);
    song.altTitles = {"Nachtfahrt", "Drive"};
    const QString id = song.id;
    catalog.addSample(id, "Funky Drummer", "J. B.");
    catalog.addSample(id, "Amen", "The Winstons");
    RegWork w = RP::work(catalog.songs()[0], RegKind::gruwSR, catalog, {});
    EXPECT_EQ(w.title, "Untitled");
    EXPECT_EQ(w.yearCompleted, "2024");
    // Two notes are expected in a fixed order: first the sample exclusion, listing the samples in
    // the order they were added, then the alternate titles.
    EXPECT_EQ(w.notes, QStringList({"Contains samples: exclude them under Limitation of Claim (“material excluded: "
                                    "sampled material from Funky Drummer by J. B.; Amen by The Winstons”).",
                                    "Alternate titles to list: Nachtfahrt, Drive"}));

    // Only a recording date, late on New Year's Eve in New York (already January in UTC): the local year.
    Song recorded = catalog.addSong("Rec", {.mastered = std::nullopt});
    // recorded is a copy, so this date reaches RP::work only through the argument. In UTC this
    // instant is already 2019-01-01 03:00, so "2018" shows the year is read in local time.
    recorded.dateRecorded = Date::fromQDateTime(QDateTime(QDate(2018, 12, 31), QTime(22, 0)));
    EXPECT_EQ(RP::work(recorded, RegKind::gruwSR, catalog, {}).yearCompleted, "2018");

    const Song undated = catalog.addSong("Undated", {.mastered = std::nullopt});
    // With no Created, Mastered or Recorded date, the year stays empty and the only note asks for
    // a date.
    w = RP::work(undated, RegKind::gruwSR, catalog, {});
    EXPECT_EQ(w.yearCompleted, "");
    EXPECT_EQ(w.notes, QStringList({"Year of completion unknown — add a Created or Mastered date."}));
}

// Each row pairs a master's name and size with the expected deposit name and note. 500,000,000
// bytes still deposits as .wav, and one byte more switches to .m4a, so the limit includes its own
// value. A .flac converts to .wav unless its size is also over the limit.
TEST_F(WorksTest, DepositExtensionAndConversionNotes) {
    const struct {
        const char* name;
        qint64 bytes;
        const char* deposit;  // expected deposit name
        const char* note;     // expected conversion note, "" for none
    } rows[] = {
        {"Master.WAV", 10'000'000, "Song.wav", ""},
        {"song.flac", 50'000'000, "Song.wav",
         "Deposit copy will be converted to .wav (.flac is not an accepted deposit type). Your master is not changed."},
        {"limit.wav", 500'000'000, "Song.wav", ""},
        {"over.wav", 500'000'001, "Song.m4a",
         "Deposit copy will be converted to .m4a (over 500 MB). Your master is not changed."},
        {"big.flac", 600'000'000, "Song.m4a",
         "Deposit copy will be converted to .m4a (.flac is not an accepted deposit type). Your master is not "
         "changed."},
        {"noextension", 1000, "Song.wav",
         "Deposit copy will be converted to .wav (. is not an accepted deposit type). Your master is not changed."},
    };
    for (const auto& r : rows) {
        TestCatalog c;
        const Song song = c.addSong("Song");
        RegWork w = RP::work(song, RegKind::singleApp, c, {});
        // The file is set on the work after RP::work, so only RP::finish sees it.
        w.file = sizedFile(r.name, r.bytes);  // not through the catalogue: a path without extension is no audio link
        if (QString(r.name).endsWith(".flac")) {
            // A damaged FLAC header: the size cannot be estimated from it, and the probe ends at once.
            QFile f(*w.file);
            // ReadWrite does not truncate, so these bytes overwrite the start of the file and it
            // keeps its r.bytes size. That is why big.flac is still judged as over 500 MB.
            f.open(QIODevice::ReadWrite);
            f.write("fLaC\xff\xff\xff\xff");
        }
        RegBatch batch{RegKind::singleApp, "Song", {w}, {}, {}};
        // finish fills in the deposit names and conversion notes in place on batch.works.
        RP::finish(batch, RegKind::singleApp);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(batch.works[0].depositName, r.deposit);
        EXPECT_EQ(batch.works[0].notes.join("|"), QString::fromUtf8(r.note));
        EXPECT_TRUE(batch.problems.isEmpty());
        EXPECT_TRUE(batch.ready());
    }
}

// A WAV header stating `dataBytes` of audio, in a sparse file of that size.
QString statedWav(const QString& name, int channels, int bits, int formatTag, quint32 dataBytes) {
    // Builds the 44-byte canonical header: RIFF, the fmt chunk, then the data chunk header. All
    // multi-byte fields are little-endian.
    QByteArray h("RIFF");
    // Appends the low n bytes of v, least significant first.
    auto put = [&](quint64 v, int n) {
        for (int i = 0; i < n; ++i) h.append(char((v >> (8 * i)) & 0xff));
    };
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the audio.
    put(36 + quint64(dataBytes), 4);
    h.append("WAVEfmt ");
    put(16, 4);
    put(quint64(formatTag), 2);
    put(quint64(channels), 2);
    put(48000, 4);
    // Byte rate is the sample rate times the block align, the bytes in one frame across all
    // channels.
    put(48000ull * quint64(channels * bits / 8), 4);
    put(quint64(channels * bits / 8), 2);
    put(quint64(bits), 2);
    h.append("data");
    put(dataBytes, 4);
    const QString path = sizedFile(name, 44 + qint64(dataBytes));
    QFile f(path);
    // ReadWrite keeps the file's full size, so the header replaces only its first 44 bytes and the
    // stated length matches the file.
    f.open(QIODevice::ReadWrite);
    f.write(h);
    return path;
}

TEST_F(WorksTest, ConversionTargetJudgedByTheOutputSize) {
    // 400 MB of 16-bit stereo become 600 MB of 24-bit WAV: past the limit, so AAC.
    const QString wide = statedWav("wide.bwf", 2, 16, 1, 400'000'000);
    // 400 MB of 32-bit float become 300 MB of 24-bit WAV: under the limit, so WAV.
    const QString narrow = statedWav("narrow.bwf", 2, 32, 3, 400'000'000);
    // Wide has 4 bytes per frame, so 400,000,000 / 4 = 100,000,000 frames; at 6 bytes per 24-bit
    // stereo frame that is 600,000,000. Narrow has 8 bytes per frame, giving 50,000,000 × 6 =
    // 300,000,000.
    EXPECT_EQ(RP::estimatedWavBytes(wide), 600'000'000u);
    EXPECT_EQ(RP::estimatedWavBytes(narrow), 300'000'000u);
    for (const auto& [path, deposit] : {std::pair{wide, "Song.m4a"}, std::pair{narrow, "Song.wav"}}) {
        TestCatalog c;
        // These masters go through the catalogue, unlike the bare file in the extension test.
        const Song song = c.addSong("Song", {.master = path});
        RegBatch batch{RegKind::standardApp, "Song", {RP::work(song, RegKind::standardApp, c, {})}, {}, {}};
        RP::finish(batch, RegKind::standardApp);
        EXPECT_EQ(batch.works[0].depositName, deposit);
    }
}

TEST_F(WorksTest, MissingMastersAndTooFewWorks) {
    RegBatch empty{RegKind::singleApp, "Nothing", {}, {}, {}};
    RP::finish(empty, RegKind::singleApp);
    // Even with no works, the count problem reads "at least 1".
    EXPECT_EQ(empty.problems, QStringList({"Needs at least 1 works."}));

    const QString gone = sizedFile("gone.wav", 10);
    // The file is made and then removed, so the catalogue links a path that no longer exists. The
    // work is then expected to carry no file.
    QFile::remove(gone);
    const Song linked = catalog.addSong("Lost", {.master = gone});
    const Song unlinked = catalog.addSong("Bare");
    RegBatch group{RegKind::gruwSR, "Unpublished · Ardenholt", {}, {}, {}};
    group.works.push_back(RP::work(linked, RegKind::gruwSR, catalog, {}));
    EXPECT_FALSE(group.works[0].file.has_value());
    RP::finish(group, RegKind::gruwSR);
    // The per-work problem comes before the count problem, and a group registration needs at least
    // two works.
    EXPECT_EQ(group.problems, QStringList({"“Lost” has no master audio linked (needed for the deposit copy).",
                                           "Needs at least 2 works."}));
    // A work without a file gets no deposit name.
    EXPECT_TRUE(group.works[0].depositName.isEmpty());
    EXPECT_FALSE(group.ready());
    group.works.push_back(RP::work(unlinked, RegKind::gruwSR, catalog, {}));
    // The id joins the kind id, the batch title and work ids with "|". With no works, the id ends
    // in the trailing bar.
    EXPECT_EQ(group.id(), "gruwSR|Unpublished · Ardenholt|" + QString(linked.id));
    EXPECT_EQ(empty.id(), "singleApp|Nothing|");
}

TEST_F(WorksTest, DepositNames) {
    // Deposit names are built from a bare work with only a title and a track, using "wav" as the
    // extension.
    const auto named = [](const QString& title, std::optional<std::int64_t> track, RegKind kind) {
        RegWork w;
        w.title = title;
        w.track = track;
        return RP::depositName(w, kind, "wav");
    };
    // Both gram kinds expect a zero-padded two-digit track prefix ("00" when none), a lower-cased
    // title with spaces and punctuation dropped and accents kept, and wider track numbers
    // unpadded. The other kinds keep case and spaces and turn "/" and ":" into "-".
    EXPECT_EQ(named("Night Drive (Live)", 3, RegKind::gramSR), "03nightdrivelive.wav");
    EXPECT_EQ(named("Café Noir", 12, RegKind::gramPA), "12cafénoir.wav");
    EXPECT_EQ(named("Intro", std::nullopt, RegKind::gramPA), "00intro.wav");
    EXPECT_EQ(named("Outro", 123, RegKind::gramSR), "123outro.wav");
    EXPECT_EQ(named("Side A/B: Live", std::nullopt, RegKind::gruwSR), "Side A-B- Live.wav");
    EXPECT_EQ(named("Side A/B: Live", std::nullopt, RegKind::singleApp), "Side A-B- Live.wav");
    // Control characters never reach a file name; a title of nothing else falls back.
    EXPECT_EQ(named(QString("Tab\there") + QChar(0) + "x\n", std::nullopt, RegKind::standardApp), "Tabherex.wav");
    EXPECT_EQ(named("\x01\x02", std::nullopt, RegKind::standardApp), "Untitled.wav");
    // Nor do bidirectional controls, and no name begins with a dot (a hidden file).
    EXPECT_EQ(named(QStringLiteral(".hidden\u202Evaw.exe"), std::nullopt, RegKind::standardApp), "hiddenvaw.exe.wav");
    // Once leading dots are removed, ".." leaves nothing, so it falls back like an all-control
    // title.
    EXPECT_EQ(named("..", std::nullopt, RegKind::gruwPA), "Untitled.wav");
}

// The stem is whole user-perceived characters and the name fits 255 bytes.
void expectSafeLongName(const QString& name, const QString& unit, const QString& tail) {
    // File systems commonly limit a name to 255 bytes, so the whole name is checked in UTF-8
    // bytes.
    EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
    // The name must fall short of 255 by less than one unit, so truncation drops no more whole
    // characters than it has to.
    EXPECT_GT(name.toUtf8().size(), 255 - unit.toUtf8().size() - tail.toUtf8().size());
    ASSERT_TRUE(name.endsWith(tail)) << name.toStdString();
    const QString stem = name.chopped(tail.size());
    // The stem must be a whole number of repetitions of the unit, with no character split.
    EXPECT_EQ(stem, QString(unit).repeated(stem.size() / unit.size()));
    // A UTF-8 round trip that changes nothing shows no UTF-16 surrogate was cut in half.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
}

TEST_F(WorksTest, LongTitlesAndCollisionsInOneBatch) {
    // One emoji grapheme made of three people joined by two zero-width joiners: 3 × 4 + 2 × 3 = 18
    // UTF-8 bytes.
    const QString family = QString::fromUtf8("👨‍👩‍👧");  // one character of 18 bytes
    const QString cjk = QString::fromUtf8("夜");
    RegBatch batch{RegKind::gruwSR, "Unpublished · Ardenholt", {}, {}, {}};
    // All six works share one master, so only the deposit names tell them apart.
    const QString master = sizedFile("m.wav", 100);
    for (const QString& title : {QString(cjk).repeated(200), QString(cjk).repeated(200), QString(family).repeated(40),
                                 QString("Intro"), QString("intro"), QString("Intro")}) {
        const Song song = catalog.addSong(title, {.master = master});
        batch.works.push_back(RP::work(song, RegKind::gruwSR, catalog, {}));
    }
    RP::finish(batch, RegKind::gruwSR);
    // 夜 is 3 bytes, so 83 copies give 249 + 4 = 253 bytes, while 84 would give 256. With "-2.wav"
    // the length is 249 + 6 = 255. The family title fits 13 copies: 234 + 4 = 238.
    expectSafeLongName(batch.works[0].depositName, cjk, ".wav");
    expectSafeLongName(batch.works[1].depositName, cjk, "-2.wav");
    expectSafeLongName(batch.works[2].depositName, family, ".wav");
    EXPECT_EQ(batch.works[3].depositName, "Intro.wav");
    // Collisions are found regardless of case, and suffixes count from 2 in batch order, so the
    // second "Intro" gets -3.
    EXPECT_EQ(batch.works[4].depositName, "intro-2.wav");
    EXPECT_EQ(batch.works[5].depositName, "Intro-3.wav");
    EXPECT_TRUE(batch.problems.isEmpty());
    EXPECT_TRUE(batch.ready());
}

TEST_F(WorksTest, ReadyByProblemsAndCounts) {
    const Song song = catalog.addSong("One");
    const RegWork w = RP::work(song, RegKind::singleApp, catalog, {});
    RegBatch single{RegKind::singleApp, "One", {w}, {}, {}};
    EXPECT_TRUE(single.ready());
    single.problems = {"Broken."};
    EXPECT_FALSE(single.ready());
    // gramSR accepts up to 20 works; gruwSR accepts up to 10, with at least 2 required by finish.
    RegBatch gram{RegKind::gramSR, "Album", QList<RegWork>(21, w), {}, {}};
    EXPECT_FALSE(gram.ready());
    gram.works.resize(20);
    EXPECT_TRUE(gram.ready());
    RegBatch gruw{RegKind::gruwSR, "G", QList<RegWork>(10, w), {}, {}};
    EXPECT_TRUE(gruw.ready());
    gruw.works.push_back(w);
    EXPECT_FALSE(gruw.ready());
}

}  // namespace

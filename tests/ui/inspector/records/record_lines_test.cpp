// What the record tabs write for a record, and the kinds new links get.
#include "ui/inspector/records/record_lines.h"

#include <gtest/gtest.h>

#include "app/core/file_linker.h"
#include "model/fmt.h"

namespace {

// Sets only the four text fields and the two owners, which default to empty; every other field
// keeps the SampleClearance defaults.
SampleClearance sample(const QString& title, const QString& artist, const QString& type, const QString& usage,
                       const QString& master = {}, const QString& publishing = {}) {
    SampleClearance s;
    s.sourceTitle = title;
    s.sourceArtist = artist;
    s.type = type;
    s.usage = usage;
    s.masterOwner = master;
    s.publishingOwner = publishing;
    return s;
}

// Each case pairs one sample with the three lines expected for it. An empty title becomes
// "Untitled source", and an artist follows after a dash. Type and usage join with a middle dot,
// and a side left empty drops out. The owners join with a slash after "Owners:", and an empty
// owner is dropped, so a publisher alone gives "Owners: Pub Co".
TEST(RecordLines, SampleRows) {
    struct Case {
        SampleClearance sample;
        const char* title;
        const char* use;
        const char* owners;
    } cases[] = {
        {sample("", "", "", ""), "Untitled source", "", ""},
        {sample("", "Orbital Choir", "Master Only", ""), "Untitled source \u2014 Orbital Choir", "Master Only", ""},
        {sample("Space Voices", "", "", "vocal chop"), "Space Voices", "vocal chop", ""},
        {sample("Loop", "", "Master Only", "2 bars", "Nebula", "Pub Co"), "Loop", "Master Only \u00B7 2 bars",
         "Owners: Nebula / Pub Co"},
        {sample("Loop", "", "", "", "", "Pub Co"), "Loop", "", "Owners: Pub Co"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordLines::sampleTitle(c.sample), c.title);
        EXPECT_EQ(RecordLines::sampleUse(c.sample), c.use);
        EXPECT_EQ(RecordLines::sampleOwners(c.sample), c.owners);
    }
}

TEST(RecordLines, SampleStatusColours) {
    // Sets only status and type, so each colour below comes from those two fields alone.
    const auto colour = [](const QString& status, const QString& type) {
        SampleClearance s;
        s.status = status;
        s.type = type;
        return RecordLines::sampleStatusColor(s);
    };
    EXPECT_EQ(colour("Cleared", "Master Only"), Theme::ok());
    EXPECT_EQ(colour("Denied", "Public Domain"), Theme::ok());  // the type makes it resolved
    EXPECT_EQ(colour("Denied", "Master Only"), Theme::danger());
    // A lower-case "denied" falls to the warning colour, so the status must match exactly, case
    // included, to count as denied.
    EXPECT_EQ(colour("denied", "Master Only"), Theme::warn());
    EXPECT_EQ(colour("Negotiating", "Master + Composition"), Theme::warn());
    SampleClearance half;
    half.royaltyShare = 12.5;
    // The share shows two decimals when it has a fraction (12.5 gives "12.50% share") and none
    // when it is whole (50 gives "50% share").
    EXPECT_EQ(RecordLines::sampleShare(half), "12.50% share");
    half.royaltyShare = 50;
    EXPECT_EQ(RecordLines::sampleShare(half), "50% share");
}

TEST(RecordLines, DealCardTexts) {
    SyncDeal deal;
    deal.project = "";
    deal.licensee = "";
    deal.territory = "Worldwide";
    deal.term = "2 years";
    deal.rights = "Sync Only";
    // Empty project and licensee texts are replaced by placeholders, while the terms line joins
    // territory, term and rights with middle dots.
    EXPECT_EQ(RecordLines::dealProject(deal), "Untitled project");
    EXPECT_EQ(RecordLines::dealLicensee(deal), "Licensee TBD");
    EXPECT_EQ(RecordLines::dealTerms(deal), "Worldwide \u00B7 2 years \u00B7 Sync Only");

    Song song;
    song.title = "Night Drive";
    // A version is added in parentheses exactly as typed, case kept; an empty title with no
    // version gives "Untitled".
    EXPECT_EQ(RecordLines::songWithVersion(song), "Night Drive");
    song.version = "Extended Mix";
    EXPECT_EQ(RecordLines::songWithVersion(song), "Night Drive (Extended Mix)");
    song.version = "original mix";
    EXPECT_EQ(RecordLines::songWithVersion(song), "Night Drive (original mix)");
    song.title = "";
    song.version = "";
    EXPECT_EQ(RecordLines::songWithVersion(song), "Untitled");
}

TEST(RecordLines, RoyaltyRows) {
    RoyaltyEntry e;
    e.source = "Streaming";
    e.payer = "";
    // An empty payer still leaves the separator and a trailing space after the source.
    EXPECT_EQ(RecordLines::royaltySource(e), "Streaming \u00B7 ");
    const QString period = Fmt::date(e.periodStart) + " \u2013 " + Fmt::date(e.periodEnd);
    e.units = 0;
    // Zero units adds nothing to the period. One unit is singular, and larger counts are formatted
    // through Fmt::number, for example 1500.
    EXPECT_EQ(RecordLines::royaltyPeriod(e), period);
    e.units = 1500;
    EXPECT_EQ(RecordLines::royaltyPeriod(e), period + " \u00B7 " + Fmt::number(1500) + " units");
    e.units = 1;
    EXPECT_EQ(RecordLines::royaltyPeriod(e), period + " \u00B7 1 unit");
}

TEST(RecordLines, FileTabTexts) {
    // The banner is singular for one missing file; two makes it plural.
    EXPECT_EQ(RecordLines::missingBanner(1),
              "1 linked file is missing \u2014 the drive may be disconnected, or the file was moved. Use Relink to "
              "point to the new location.");
    EXPECT_TRUE(RecordLines::missingBanner(2).startsWith("2 linked files are missing \u2014"));
    EXPECT_EQ(FileLinking::linkedToast(1), "Linked 1 file");
    EXPECT_EQ(FileLinking::linkedToast(3), "Linked 3 files");
    EXPECT_EQ(RecordLines::fileKindSymbol("Mix"), "waveform");
    EXPECT_EQ(RecordLines::fileKindSymbol("License"), "doc.text.fill");
    EXPECT_EQ(RecordLines::fileKindSymbol("Lyric Sheet"), "text.quote");
    // A kind without its own symbol falls back to "doc".
    EXPECT_EQ(RecordLines::fileKindSymbol("Stem Folder"), "doc");  // a kind the vocabulary does not know
}

// Each case gives a path, whether it is a folder, whether the song already has a master, the kind
// expected, and whether the guess should claim the master.
TEST(FileKinds, GuessedFromNameExtensionAndMaster) {
    struct Case {
        const char* path;
        bool folder;
        bool hasMaster;
        const char* kind;
        bool masterAfter;
    } cases[] = {
        {"/m/Song.wav", false, false, "Master Audio", true},
        {"/m/Song.WAV", false, true, "Mix", true},
        {"/m/Song STEM bass.flac", false, false, "Stems", false},
        {"/m/Stems", true, false, "Stems", false},
        {"/m/Bounce.wav", true, false, "Stems", false},  // a folder named like audio is still a folder
        {"/m/Session.logicx", true, false, "Project File", false},
        {"/m/Session.band", true, false, "Project File", false},
        {"/m/Session.als", false, false, "Project File", false},
        {"/m/Cover.PNG", false, false, "Artwork", false},
        {"/m/Cover.webp", false, false, "Artwork", false},
        {"/m/Final SPLIT sheet.pdf", false, false, "Split Sheet", false},
        {"/m/Agreement.PDF", false, false, "Contract", false},
        {"/m/Lyrics.txt", false, false, "Lyric Sheet", false},
        {"/m/Notes.docx", false, false, "Lyric Sheet", false},
        {"/m/Archive.zip", false, false, "Other", false},
        {"/m/README", false, false, "Other", false},
    };
    for (const Case& c : cases) {
        // A copy is taken because guess takes the flag by reference and may set it. The first
        // ".wav" on a song without a master becomes "Master Audio" and sets the flag. With a
        // master already there, "Song.WAV" is only a "Mix", which also shows that extensions are
        // matched without regard to case.
        bool hasMaster = c.hasMaster;
        EXPECT_EQ(FileKinds::guess(c.path, c.folder, hasMaster), c.kind) << c.path;
        // The flag must stay set if it was set, and turn on only when the case claims the master.
        EXPECT_EQ(hasMaster, c.masterAfter || c.hasMaster) << c.path;
    }
}

}  // namespace

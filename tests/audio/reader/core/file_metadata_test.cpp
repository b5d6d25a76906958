/*
 * Checks FileMetadata and the small value types around it. The tests cover which value wins when
 * several tag sources hold the same key, which fields count as custom, and which keys are filled
 * or still open for each container. They also cover the fixed texts and identities the helpers
 * build. Fields are built by hand and attached to an MP3 metadata object, so no file is read.
 */
#include "audio/reader/core/file_metadata.h"

#include <gtest/gtest.h>

#include "audio/reader/core/audio_container.h"
#include "audio/reader/core/byte_count.h"
#include "audio/reader/core/qt_printers.h"

namespace {

// Source and key are read as Latin-1. A nullopt tagKey is how the cases build a field that maps to
// no known key.
TagField field(const char* source, const char* key, const QString& value, std::optional<TagKey> tagKey) {
    TagField f;
    f.source = QString::fromLatin1(source);
    f.key = QString::fromLatin1(key);
    f.value = value;
    f.tagKey = tagKey;
    return f;
}

// Path and container stay fixed; only the field list changes from case to case.
FileMetadata mp3(QList<TagField> fields) {
    FileMetadata meta(QStringLiteral("/x.mp3"), AudioContainer::mp3);
    meta.fields = std::move(fields);
    return meta;
}

TEST(FileMetadata, ValueFollowsTheSourceRanking) {
    const QString A = QStringLiteral("A"), B = QStringLiteral("B");
    struct Case {
        const char* name;
        QList<TagField> fields;
        QString expected;
    };
    // In these cases a higher-ranked source wins only when its value is non-empty, and among equal
    // sources list order decides. A value of blanks counts as non-empty. A source name that
    // differs even in case, such as id3v2.3, is never consulted, and neither is BWF bext.
    const Case cases[] = {
        {"v2.3 over v1", {field("ID3v1", "Title", A, TagKey::title), field("ID3v2.3", "TIT2", B, TagKey::title)}, B},
        {"empty v2.3 does not hide v1",
         {field("ID3v1", "Title", A, TagKey::title), field("ID3v2.3", "TIT2", {}, TagKey::title)},
         A},
        {"first non-empty in list order",
         {field("ID3v2.3", "TPE1", {}, TagKey::title), field("ID3v2.3", "TPE1", A, TagKey::title),
          field("ID3v2.3", "TPE1", B, TagKey::title)},
         A},
        {"v2.4 over Vorbis over RIFF INFO",
         {field("RIFF INFO", "INAM", A, TagKey::title), field("Vorbis", "TITLE", B, TagKey::title),
          field("ID3v2.4", "TIT2", QStringLiteral("C"), TagKey::title)},
         QStringLiteral("C")},
        {"bext never consulted", {field("BWF bext", "Description", A, TagKey::title)}, {}},
        {"source compared exactly", {field("id3v2.3", "TIT2", A, TagKey::title)}, {}},
        {"blanks count as a value",
         {field("ID3v2.3", "TIT2", QStringLiteral(" "), TagKey::title), field("ID3v1", "Title", A, TagKey::title)},
         QStringLiteral(" ")},
        {"other keys ignored", {field("ID3v2.3", "TPE1", A, TagKey::artist)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(mp3(c.fields).value(TagKey::title), c.expected) << c.name;
}

TEST(FileMetadata, CustomFields) {
    // Only fields without a tagKey can be custom, and TIT3, METADATA_BLOCK_PICTURE and ISFT are
    // still left out. That leaves values 2 and 5, in list order.
    const FileMetadata meta = mp3({
        field("ID3v2.3", "TXXX", QStringLiteral("1"), TagKey::barcode),
        field("ID3v2.3", "TXXX", QStringLiteral("2"), std::nullopt),
        field("ID3v2.4", "TIT3", QStringLiteral("3"), std::nullopt),
        field("Vorbis", "METADATA_BLOCK_PICTURE", QStringLiteral("4"), std::nullopt),
        field("Vorbis", "MOOD", QStringLiteral("5"), std::nullopt),
        field("Vorbis", "TITLE", QStringLiteral("6"), TagKey::title),
        field("RIFF INFO", "ISFT", QStringLiteral("7"), std::nullopt),
    });
    QStringList values;
    for (const TagField& f : meta.customFields()) values.append(f.value);
    EXPECT_EQ(values, QStringList({QStringLiteral("2"), QStringLiteral("5")}));
}

TEST(FileMetadata, FilledAndAvailableEmpty) {
    // For containers that cannot be written, such as m4a, availableEmpty is empty even though
    // filled still lists the keys.
    for (AudioContainer container : {AudioContainer::mp3, AudioContainer::wav, AudioContainer::aiff,
                                     AudioContainer::flac, AudioContainer::m4a, AudioContainer::other}) {
        FileMetadata meta(QStringLiteral("/x"), container);
        meta.fields = {field("MP4", "\u00A9nam", QStringLiteral("T"), TagKey::title),
                       field("ID3v1", "Genre", QStringLiteral("Pop"), TagKey::genre)};
        EXPECT_EQ(meta.filled(), QList<TagKey>({TagKey::title, TagKey::genre}));
        if (AudioContainers::canWrite(container)) {
            // For a writable container, filled and open keys together come to 21, and artist heads
            // the open keys once title is filled.
            EXPECT_EQ(meta.filled().size() + meta.availableEmpty().size(), 21);
            EXPECT_FALSE(meta.availableEmpty().contains(TagKey::title));
            EXPECT_EQ(meta.availableEmpty().front(), TagKey::artist);
        } else {
            EXPECT_TRUE(meta.availableEmpty().isEmpty());
        }
    }
}

// Only the first reason given to blockWriting is kept; later calls leave writing blocked but do
// not replace it.
TEST(FileMetadata, WriteBlockKeepsTheFirstReason) {
    FileMetadata meta;
    EXPECT_TRUE(meta.canWrite());
    meta.blockWriting(QStringLiteral("first"));
    meta.blockWriting(QStringLiteral("second"));
    EXPECT_FALSE(meta.canWrite());
    EXPECT_EQ(meta.writeBlock, QStringLiteral("first"));
}

TEST(MetadataParts, IdentitiesAndNames) {
    TagField f = field("ID3v2.3", "TXXX", {}, std::nullopt);
    f.index = 4;
    // The id joins source, key, descriptor and index with bars and leaves an empty slot when there
    // is no descriptor, so two TXXX fields are told apart by descriptor or index.
    EXPECT_EQ(f.id(), QStringLiteral("ID3v2.3|TXXX||4"));
    f.descriptor = QStringLiteral("MOOD");
    EXPECT_EQ(f.id(), QStringLiteral("ID3v2.3|TXXX|MOOD|4"));
    // A chunk id puts the second value, 12, before a hyphen and the name, and keeps the name's
    // trailing space.
    EXPECT_EQ((ChunkInfo{QStringLiteral("fmt "), 12, 16, {}}.id()), QStringLiteral("12-fmt "));
    EXPECT_EQ(Picture::typeName(3), QStringLiteral("Front cover"));
    EXPECT_EQ(Picture::typeName(17), QStringLiteral("A bright coloured fish"));
    EXPECT_EQ(Picture::typeName(20), QStringLiteral("Publisher logo"));
    // Picture type numbers past the named ones fall back to "Type" followed by the number.
    EXPECT_EQ(Picture::typeName(21), QStringLiteral("Type 21"));
    EXPECT_EQ(Picture().type, 3);
    const std::pair<int, const char16_t*> channels[] = {
        {0, u"\u2014"}, {1, u"Mono"}, {2, u"Stereo"}, {6, u"6 channels"}};
    for (const auto& [count, text] : channels) {
        TechInfo tech;
        tech.channels = count;
        EXPECT_EQ(tech.channelText(), QString::fromUtf16(text));
    }
    // 255 is also the value ID3Genres::index returns for a name it does not know.
    EXPECT_EQ(ID3v1Tag().genre, 255);
    EXPECT_EQ(ID3Tag().major, 3);
}

TEST(AudioContainer, RawValues) {
    EXPECT_EQ(AudioContainers::fromRawValue(QStringLiteral("AIFF")), AudioContainer::aiff);
    // Raw values must match in case exactly.
    EXPECT_EQ(AudioContainers::fromRawValue(QStringLiteral("aiff")), std::nullopt);
    EXPECT_EQ(AudioContainers::rawValue(AudioContainer::other), QStringLiteral("Other"));
    EXPECT_FALSE(AudioContainers::canWrite(AudioContainer::m4a));
    EXPECT_TRUE(AudioContainers::canWrite(AudioContainer::flac));
}

TEST(ByteCount, FileStyleUsesDecimalUnits) {
    // Units step by 1000, not 1024. Rounding can carry into the next unit, so 999,500 bytes gives
    // 1.0 MB rather than 1000 kB, while 999,499 stays at 999 kB.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 bytes"},      {1, "1 byte"},           {999, "999 bytes"},
        {1000, "1 kB"},      {34'400, "34 kB"},       {999'499, "999 kB"},
        {999'500, "1.0 MB"}, {12'345'678, "12.3 MB"}, {1'250'000'000, "1.25 GB"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(ByteCount::fileStyle(count), QString::fromLatin1(text));
}

}  // namespace

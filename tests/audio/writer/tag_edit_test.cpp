/*
 * Checks when a `TagEdit` counts as empty, how edits and artwork changes compare, and the text
 * each kind of `TagWriteError` gives. Each not-empty case makes exactly one request, several of
 * them with an empty value, so emptiness must come from a request being present, not from its
 * value. Equality must ignore the order in which keys were set but tell an unset option from one
 * set explicitly.
 */
#include "audio/writer/tag_edit.h"

#include <gtest/gtest.h>

#include "audio/writer/tag_write_error.h"

namespace {

TEST(TagEdit, EmptinessCountsEveryRequest) {
    EXPECT_TRUE(TagEdit().isEmpty());
    const std::vector<std::pair<const char*, TagEdit>> notEmpty = {
        {"cleared key",
         [] {
             TagEdit e;
             // A key set to a null string is a request to clear it, so the edit is not empty.
             e.set[TagKey::title] = QString();
             return e;
         }()},
        {"artwork removed",
         [] {
             TagEdit e;
             e.artwork = ArtworkChange::remove();
             return e;
         }()},
        {"strip all",
         [] {
             TagEdit e;
             e.stripAll = true;
             return e;
         }()},
        {"version 4",
         [] {
             TagEdit e;
             // Only set here, so a chosen ID3 version alone is a request.
             e.id3Version = 4;
             return e;
         }()},
        {"no ID3v1",
         [] {
             TagEdit e;
             // The default leaves this unset, so an explicit false is a request even though it
             // asks for no tag.
             e.writeID3v1 = false;
             return e;
         }()},
        {"custom",
         [] {
             TagEdit e;
             // An empty custom value still asks for something and counts.
             e.custom[QStringLiteral("MOOD")] = QString();
             return e;
         }()},
        {"bext",
         [] {
             TagEdit e;
             e.bext[QStringLiteral("Description")] = QStringLiteral("x");
             return e;
         }()},
    };
    for (const auto& [name, edit] : notEmpty) EXPECT_FALSE(edit.isEmpty()) << name;
}

// Keys set in a different order must give equal edits.
TEST(TagEdit, EqualityIsByValueNotInsertionOrder) {
    TagEdit a;
    a.set[TagKey::title] = QStringLiteral("T");
    a.set[TagKey::artist] = QStringLiteral("A");
    TagEdit b;
    b.set[TagKey::artist] = QStringLiteral("A");
    b.set[TagKey::title] = QStringLiteral("T");
    EXPECT_EQ(a, b);

    TagEdit absent;
    TagEdit no;
    no.writeID3v1 = false;
    // Unset and explicitly false are different requests, so the edits differ.
    EXPECT_FALSE(absent == no);

    EXPECT_EQ(ArtworkChange::replace("png", QStringLiteral("image/png")),
              ArtworkChange::replace("png", QStringLiteral("image/png")));
    EXPECT_FALSE(ArtworkChange::replace("png", QStringLiteral("image/png")) ==
                 ArtworkChange::replace("png", QStringLiteral("image/jpeg")));
    EXPECT_FALSE(ArtworkChange::keep() == ArtworkChange::remove());
}

TEST(TagWriteError, DescriptionIsPrefixAndTextWithNothingBetween) {
    const QString text = QStringLiteral("the file could not be read.");
    EXPECT_EQ(TagWriteError::io(text).errorDescription(), QStringLiteral("Could not write the file: ") + text);
    EXPECT_EQ(TagWriteError::blocked(text).errorDescription(), QStringLiteral("Not written: ") + text);
    EXPECT_EQ(TagWriteError::verify(text).errorDescription(),
              QStringLiteral("Safety check failed, the original file was left untouched: ") + text);
    // `what()` carries the same prefixed text as `errorDescription()`.
    EXPECT_STREQ(TagWriteError::io(text).what(), ("Could not write the file: " + text.toStdString()).c_str());
}

}  // namespace

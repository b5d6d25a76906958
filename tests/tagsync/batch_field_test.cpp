// The values a batch sets: their names, texts and where each goes.
#include "tagsync/batch_field.h"

#include <gtest/gtest.h>

namespace {

// Each field must survive rawValue then fromRawValue unchanged and have a non-empty label and
// destination text.
TEST(BatchFields, RawValuesAndTexts) {
    // The count pins the list at 11 fields, so adding one means updating this test.
    ASSERT_EQ(kAllBatchFields.size(), 11u);
    for (BatchField field : kAllBatchFields) {
        EXPECT_EQ(BatchFields::fromRawValue(BatchFields::rawValue(field)), field);
        EXPECT_FALSE(BatchFields::label(field).isEmpty());
        EXPECT_FALSE(BatchFields::where(field).isEmpty());
    }
    EXPECT_EQ(BatchFields::rawValue(BatchField::phonogram), "phonogram");
    // A capitalised name and an empty string map to no field.
    EXPECT_EQ(BatchFields::fromRawValue("Artist"), std::nullopt);
    EXPECT_EQ(BatchFields::fromRawValue(""), std::nullopt);
    EXPECT_EQ(BatchFields::label(BatchField::copyright), "Copyright (©)");
    EXPECT_EQ(BatchFields::placeholder(BatchField::phonogram), "℗ {year} Tamsel Records");
    EXPECT_EQ(BatchFields::placeholder(BatchField::artist), BatchFields::exampleArtist());
    EXPECT_EQ(BatchFields::where(BatchField::label), "Catalog label (+ file Publisher tag when Publisher is empty)");
}

}  // namespace

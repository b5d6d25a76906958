/*
 * Maps each batch field to its fixed texts through one table that is indexed by the enum's value:
 * its raw name (identity and preset key), box label, placeholder and where-it-goes note. Every
 * lookup goes through textsOf, and fromRawValue walks kAllBatchFields to go from a name back to a
 * field.
 */
#include "tagsync/batch_field.h"

namespace {

struct FieldTexts {
    const char16_t* name;
    const char16_t* label;
    const char16_t* placeholder;  // null: the example artist
    const char16_t* where;
};

// One row per field, in declaration order.
constexpr FieldTexts kTexts[] = {
    {u"artist", u"Artist", nullptr, u"Catalog artist + file Artist tag"},
    {u"composer", u"Composer / songwriter", u"Ardenholt",
     u"File Composer tag (and a 100% writer credit if you tick the box)"},
    {u"publisher", u"Publisher", u"Publishing company or designee", u"Catalog publisher + file Publisher tag"},
    {u"label", u"Label", u"Tamsel Records", u"Catalog label (+ file Publisher tag when Publisher is empty)"},
    {u"copyright", u"Copyright (©)", u"© {year} Ardenholt", u"Catalog © line + file Copyright tag"},
    {u"phonogram", u"Phonogram (℗)", u"℗ {year} Tamsel Records",
     u"Catalog ℗ line (+ file Copyright tag when © is empty)"},
    {u"year", u"Year", u"{year} or 2025", u"File Year/Date tag"},
    {u"genre", u"Genre", u"House", u"Catalog genre + file Genre tag"},
    {u"album", u"Album", u"{release}", u"File Album tag"},
    {u"comment", u"Comment", u"Comment written into the file", u"File Comment tag"},
    {u"language", u"Language", u"English", u"Catalog language + file Language tag"},
};
// Catches a row added or dropped against kAllBatchFields; the order of the rows is kept only by
// hand.
static_assert(std::size(kTexts) == kAllBatchFields.size());

// BatchField::label has value 3, so it reads the fourth row, named "label"; a row out of order
// would give a field another field's texts.
const FieldTexts& textsOf(BatchField field) { return kTexts[static_cast<size_t>(field)]; }

}  // namespace

namespace BatchFields {

QString rawValue(BatchField field) { return QString::fromUtf16(textsOf(field).name); }

std::optional<BatchField> fromRawValue(const QString& text) {
    for (BatchField field : kAllBatchFields)
        if (text == QStringView(textsOf(field).name)) return field;
    return std::nullopt;
}

QString label(BatchField field) { return QString::fromUtf16(textsOf(field).label); }

QString placeholder(BatchField field) {
    const char16_t* text = textsOf(field).placeholder;
    // The artist row's null placeholder falls back to exampleArtist().
    return text ? QString::fromUtf16(text) : exampleArtist();
}

QString where(BatchField field) { return QString::fromUtf16(textsOf(field).where); }

QString exampleArtist() { return QStringLiteral("DJ Testwave"); }

}  // namespace BatchFields

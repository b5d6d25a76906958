#pragma once

#include <QString>
#include <iterator>

#include "model/song.h"
#include "tagsync/batch_field.h"

// The catalogue field each batch field sets, with the label of its change line, in the order
// the lines are listed; composer, year, album and comment set none. Planning fills these
// fields and applying copies exactly these onto the song as stored.
struct BatchCatalogTarget {
    BatchField field;
    CompactText Song::*member;
    const char16_t* label;
};

inline constexpr BatchCatalogTarget kBatchCatalogTargets[] = {
    {BatchField::artist, &Song::artist, u"Artist"},
    {BatchField::publisher, &Song::publisher, u"Publisher"},
    {BatchField::label, &Song::label, u"Label"},
    {BatchField::copyright, &Song::copyrightLine, u"© line"},
    {BatchField::phonogram, &Song::phonogramLine, u"℗ line"},
    {BatchField::genre, &Song::genre, u"Genre"},
    {BatchField::language, &Song::language, u"Language"},
};

/*
 * Turns master tag text into song values: the tempo falls back to 0, and the year tries a full day
 * before a bare year.
 */
#include "tagsync/master_tags.h"

#include "model/fmt.h"
#include "model/number_text.h"
#include "model/text.h"

namespace MasterTagText {

double tempo(const QString& text) { return NumberText::decimal(Text::trimSpacesTabs(text)).value_or(0); }

std::optional<Date> yearOf(const QString& text) {
    if (auto date = Fmt::parseDate(text.left(10))) return date;
    return Fmt::parseDate(text.left(4));
}

}  // namespace MasterTagText

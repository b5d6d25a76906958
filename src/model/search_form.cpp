#include "model/search_form.h"

#include "model/text.h"

namespace Text {

QString searchForm(const QString& text) { return canonical(text.toLower()); }

}  // namespace Text

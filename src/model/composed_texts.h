#pragma once

#include <QStringList>
#include <algorithm>
#include <string_view>
#include <type_traits>
#include <variant>

#include "model/record.h"
#include "model/text.h"

namespace RecordFields {

// Whether a field holds a file's path ("path", "artworkPath"): spelled as the disk spells it.
inline bool isPathField(std::string_view name) { return name == "path" || name.ends_with("Path"); }

// Puts every text of the record in the canonical form (NFC), as texts from outside are
// stored: a name written with combining marks becomes the composed one. Ids (which other
// records name as they are) and file paths (which name files byte for byte) stay as given;
// texts already composed are left as they are.
template <class R>
void composeTexts(R& r) {
    const auto composed = [](const CompactText& text) { return CompactText(Text::canonical(text.toQString())); };
    for (const auto& f : R::fields()) {
        if (isPathField(f.name)) continue;
        std::visit(
            [&](auto member) {
                auto& x = r.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, CompactText>) {
                    if (!Text::isTriviallyNormalized(x)) x = composed(x);
                } else if constexpr (std::is_same_v<T, CompactTextList>) {
                    if (std::all_of(x.begin(), x.end(),
                                    [](const CompactText& t) { return Text::isTriviallyNormalized(t); }))
                        return;
                    QStringList texts;
                    for (const CompactText& text : x) texts.append(Text::canonical(text.toQString()));
                    x = texts;
                }
            },
            f.member);
    }
}

}  // namespace RecordFields

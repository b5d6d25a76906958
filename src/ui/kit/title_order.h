#pragma once

#include <QCollator>
#include <QString>
#include <vector>

// The title order the release and rights screens share: the user's locale, letter case
// ignored, and stable, so titles that compare equal keep the catalogue's order. The raw
// title is compared, so an untitled record comes first.
namespace ScreenSort {

// The comparison of that order, for placing one title among titles already in it.
QCollator collator();

// The positions of `titles` in that order.
std::vector<int> byTitle(const std::vector<QString>& titles);

}  // namespace ScreenSort

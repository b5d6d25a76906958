#pragma once

#include <QString>

#include "platform/date.h"

// A moment relative to now in words, with named days and full unit names: "now",
// "5 minutes ago", "3 hours ago", "yesterday", "4 days ago", "last week", "2 months
// ago", "last year"; a moment ahead reads "in 5 minutes", "tomorrow", "next week".
namespace RelativeTime {

QString text(const Date& moment, const Date& now);

}  // namespace RelativeTime

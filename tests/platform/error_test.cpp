/*
 * Checks that an AppError's text, non-ASCII characters included, reaches a caller holding only
 * std::exception through errorText and through what() as UTF-8, and that errorText uses what() for
 * other exceptions.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AppError, TextReachesCallersThroughTheBaseAndWhat) {
    const AppError error(AppError::Domain::file, QStringLiteral("Could not read “Straße.csv”."));
    const std::exception& base = error;
    EXPECT_EQ(errorText(base), QStringLiteral("Could not read “Straße.csv”."));
    EXPECT_EQ(QString::fromUtf8(base.what()), error.text());
    EXPECT_EQ(error.domain(), AppError::Domain::file);
}

TEST(AppError, OtherExceptionsGiveTheirWhatText) {
    EXPECT_EQ(errorText(std::runtime_error("disk full")), QStringLiteral("disk full"));
}

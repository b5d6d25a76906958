/*
 * Checks Sha256's one-shot hex digest against fixed values for empty and three-byte input, and
 * that two piecewise updates match hashing the whole input.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

TEST(Sha256, KnownDigestsAndIncrementalUpdates) {
    EXPECT_EQ(Sha256::hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 pieces;
    pieces.update("a", 1);
    pieces.update("bc", 2);
    EXPECT_EQ(pieces.finalHex(), Sha256::hex("abc", 3));
}

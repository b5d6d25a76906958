/*
 * Tests `TagWriter::assemble`, which writes FilePieces into a target file in list order. Each
 * piece is either literal bytes or an offset-and-length range of a source file. The cases check
 * order, empty pieces, one range of over 10 MiB copied whole, and that failures surface as
 * TagWriteError of kind Io with set texts.
 */
#include "audio/writer/file_assembly.h"

#include <gtest/gtest.h>

#include "audio/writer/tag_write_error.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using writertest::readAll;
using writertest::writeAll;

namespace {

TEST(FileAssembly, ConcatenatesBytesAndRangesInOrder) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("assemble"));
    const QString from = dir + "/old.bin";
    const QString to = dir + "/new.bin";
    // In "WXYZ rest", range(0, 4) is "WXYZ" and range(5, 4) is "rest".
    ASSERT_TRUE(writeAll(from, "WXYZ rest"));
    struct Case {
        const char* name;
        FilePieces pieces;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"empty list", {}, {}},
        {"bytes around a range", {FilePiece::bytes("A"), FilePiece::range(0, 4), FilePiece::bytes("B")}, "AWXYZB"},
        {"empty range needs no read", {FilePiece::range(100, 0), FilePiece::bytes("x")}, "x"},
        {"range at the end", {FilePiece::range(5, 4)}, "rest"},
    };
    for (const Case& c : cases) {
        // Every case writes the same target, so each result must fully replace the previous case's
        // file.
        TagWriter::assemble(c.pieces, from, to);
        EXPECT_EQ(readAll(to), c.expected) << c.name;
    }
}

TEST(FileAssembly, LargeRangesAreCopiedWhole) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("assemble"));
    QByteArray big(10 * 1024 * 1024 + 7, '\0');
    // The byte pattern changes with both i and i / 4099, and the size is not a round multiple, so
    // a lost, repeated or shifted block would show as a mismatch.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 4099);
    ASSERT_TRUE(writeAll(dir + "/old", big));
    TagWriter::assemble({FilePiece::range(3, static_cast<std::uint64_t>(big.size()) - 3)}, dir + "/old", dir + "/new");
    EXPECT_EQ(readAll(dir + "/new"), big.mid(3));
}

TEST(FileAssembly, FailuresAreIoErrorsWithTheirTexts) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("assemble"));
    ASSERT_TRUE(writeAll(dir + "/old", "1234"));
    try {
        // 2 + 3 = 5 bytes are asked of a 4-byte source.
        TagWriter::assemble({FilePiece::range(2, 3)}, dir + "/old", dir + "/new");
        FAIL() << "a range past the end must fail";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::io(QStringLiteral("the original file ended early.")));
    }
    try {
        // Even an empty piece list fails for a missing source, with the temporary-file text.
        TagWriter::assemble({}, dir + "/missing", dir + "/new");
        FAIL() << "a missing source must fail";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::io(QStringLiteral("could not create the temporary file.")));
    }
    try {
        // Only the kind is checked here.
        TagWriter::assemble({}, dir + "/old", dir + "/no/such/folder/new");
        FAIL() << "an impossible target must fail";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e.kind(), TagWriteError::Kind::Io);
    }
}

}  // namespace

// A write or restore that fails at any step leaves the original file as it was and no
// temporary file behind; the failures are made real where the file system allows
// (a folder in the way, a vanished file, a file changed under the writer).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/riff/iff_tag_builder.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

struct Fault {
    const char* name;
    WriteStage stage;
    TagWriteError::Kind kind;
    bool backupSaved;  // whether the failing step comes after the backup was saved
    // Does the damage at the stage; `backups` is the store's folder.
    std::function<void(const QString& newFile, const QString& original, const QString& backups)> act;
};

// A folder where the new file is to be created; the test removes it again afterwards, so that
// only what the writer left behind is left.
void removeObstacles(const QString& folder) {
    for (const QString& name : leftoverTemporaryFiles(folder))
        if (QFileInfo(folder + "/" + name).isDir()) QDir(folder + "/" + name).removeRecursively();
}

const Fault kFaults[] = {
    {"write fails", WriteStage::Assemble, TagWriteError::Kind::Io, false,
     [](const QString& newFile, const QString&, const QString&) { QDir().mkpath(newFile); }},
    {"verify fails", WriteStage::Verify, TagWriteError::Kind::Verify, false,
     [](const QString& newFile, const QString&, const QString&) {
         // One byte in the middle of the new file's audio changes.
         const FileMetadata meta = TagReader::read(newFile);
         ASSERT_TRUE(flipBits(newFile, static_cast<qint64>(meta.tech.audioStart + meta.tech.audioLength / 2), 0x55));
     }},
    {"backup fails", WriteStage::Backup, TagWriteError::Kind::Io, false,
     [](const QString&, const QString&, const QString& backups) {
         QDir(backups).removeRecursively();
         writeAll(backups, "a file where the folder was");
     }},
    {"file changed under the writer", WriteStage::Replace, TagWriteError::Kind::Io, true,
     [](const QString&, const QString& original, const QString&) {
         QFile f(original);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write("x");
     }},
    {"rename fails", WriteStage::Replace, TagWriteError::Kind::Io, true,
     [](const QString& newFile, const QString&, const QString&) { QFile::remove(newFile); }},
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

// Writes a title that is never to arrive: the error the write was refused with (a write that
// went through fails the test).
std::optional<TagWriteError> refusal(const QString& path, const TagBackupStore& store,
                                     const WriteCheckpoints& checkpoints) {
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("Never written");
    try {
        TagWriter::write(path, edit, "Test", std::nullopt, store, &checkpoints);
    } catch (const TagWriteError& e) {
        return e;
    }
    ADD_FAILURE() << "the write succeeded";
    return std::nullopt;
}

class TagWriteFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(TagWriteFaults, OriginalUntouchedAndNothingLeft) {
    const Fault& fault = GetParam();
    for (const char* kind : {"mp3", "wav", "flac"}) {
        SCOPED_TRACE(kind);
        const QString folder = testsupport::makeTempDir(QStringLiteral("faults"));
        const QString backups = folder + "/backups";
        const Fixture fixture = QString(kind) == "mp3"   ? makeMp3(folder, "a.mp3", {})
                                : QString(kind) == "wav" ? makeWav(folder, "a.wav", {})
                                                         : makeFlac(folder, "a.flac", {});
        if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
        TagBackupStore store(backups);
        const QByteArray before = readAll(fixture.path);

        WriteCheckpoints checkpoints;
        checkpoints.reached = [&](WriteStage stage, const QString& newFile) {
            if (stage == fault.stage) fault.act(newFile, fixture.path, backups);
        };
        if (const auto error = refusal(fixture.path, store, checkpoints)) {
            EXPECT_EQ(error->kind(), fault.kind) << error->what();
        }
        if (fault.stage == WriteStage::Replace && QString(fault.name).startsWith("file changed")) {
            EXPECT_EQ(readAll(fixture.path), before + "x");
        } else {
            EXPECT_EQ(readAll(fixture.path), before);
        }
        removeObstacles(folder);
        EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
        if (QFileInfo(backups).isDir()) {
            EXPECT_EQ(store.all().size(), fault.backupSaved ? 1 : 0);
        }
    }
}

TEST_P(TagWriteFaults, RestoreLeavesTheFileAsItWas) {
    const Fault& fault = GetParam();
    const QString folder = testsupport::makeTempDir(QStringLiteral("restorefaults"));
    const QString backups = folder + "/backups";
    const Fixture fixture = makeMp3(folder, "a.mp3", {});
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    TagBackupStore store(backups);
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("Written");
    const TagWriteResult written = TagWriter::write(fixture.path, edit, "Test", std::nullopt, store);
    const QByteArray before = readAll(fixture.path);

    WriteCheckpoints checkpoints;
    checkpoints.reached = [&](WriteStage stage, const QString& newFile) {
        if (stage == fault.stage) fault.act(newFile, fixture.path, backups);
    };
    EXPECT_THROW(store.restore(written.backup, std::nullopt, "Before restoring older tags", &checkpoints),
                 TagWriteError);
    if (QString(fault.name).startsWith("file changed"))
        EXPECT_EQ(readAll(fixture.path), before + "x");
    else
        EXPECT_EQ(readAll(fixture.path), before);
    removeObstacles(folder);
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Steps, TagWriteFaults, ::testing::ValuesIn(kFaults), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

// A large file is copied and checked in parts on several threads: one changed byte of the new
// file's audio, in its first, a middle or its last part, is caught and nothing is written.
TEST(TagWriteFaults, AChangedByteAnywhereInALargeFileIsCaught) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("largefaults"));
    const Fixture fixture = makeWav(folder, "large.wav", {.seconds = 70.0});  // about 12 MB
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    const QByteArray before = readAll(fixture.path);
    const FileMetadata meta = TagReader::read(fixture.path);
    ASSERT_GT(meta.tech.audioLength, 9u * 1024 * 1024);
    TagBackupStore store(folder + "/backups");
    for (const std::uint64_t at : {std::uint64_t(0), meta.tech.audioLength / 2, meta.tech.audioLength - 1}) {
        SCOPED_TRACE(at);
        WriteCheckpoints checkpoints;
        checkpoints.reached = [&](WriteStage stage, const QString& newFile) {
            if (stage != WriteStage::Verify) return;
            const FileMetadata rebuilt = TagReader::read(newFile);
            ASSERT_TRUE(flipBits(newFile, static_cast<qint64>(rebuilt.tech.audioStart + at), 0x01));
        };
        EXPECT_EQ(refusal(fixture.path, store, checkpoints),
                  TagWriteError::verify(QStringLiteral("the audio bytes are not identical.")));
        EXPECT_EQ(readAll(fixture.path), before);
    }
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
}

// A large file is hashed while it is copied. An original that shrinks, grows or goes just as
// the copy begins (whatever the hashing has read of it by then) is not replaced, gets no
// backup and is left as the other program made it.
TEST(TagWriteFaults, ALargeOriginalChangedAsItIsCopied) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("largechanged"));
    const Fixture fixture = makeWav(folder, "made.wav", {.seconds = 70.0});  // about 12 MB
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    const QByteArray made = readAll(fixture.path);
    ASSERT_GT(made.size(), 9 * 1024 * 1024);
    struct Change {
        const char* name;
        std::function<void(const QString& path)> make;
        std::optional<QByteArray> after;  // the original's bytes afterwards; absent: gone
        TagWriteError error;
    };
    const Change changes[] = {
        {"shrinks", [&](const QString& path) { ASSERT_TRUE(QFile::resize(path, made.size() / 2)); },
         made.left(made.size() / 2), TagWriteError::io(QStringLiteral("the original file ended early."))},
        {"grows",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("x");
         },
         made + "x",
         TagWriteError::io(
             QStringLiteral("the file changed on disk while it was being written, so it was left as it is."))},
        {"goes", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, std::nullopt,
         TagWriteError::io(QStringLiteral("the file was moved or deleted while it was being written."))},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QString path = folder + "/large.wav";
        QFile::remove(path);
        ASSERT_TRUE(writeAll(path, made));
        TagBackupStore store(folder + "/backups");
        WriteCheckpoints checkpoints;
        checkpoints.reached = [&](WriteStage stage, const QString&) {
            if (stage == WriteStage::Assemble) change.make(path);
        };
        EXPECT_EQ(refusal(path, store, checkpoints), change.error);
        if (change.after) {
            EXPECT_EQ(readAll(path), *change.after);
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        EXPECT_TRUE(store.all().isEmpty());
        EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
    }
}

TEST(TagWriteRefusals, ReadOnlyFormatsAndMissingAudio) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("refusals"));
    TagBackupStore store(folder + "/backups");
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("x");
    const QString m4a = folder + "/a.m4a";
    if (run("ffmpeg",
            {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "aac", m4a}) == 0) {
        const QByteArray before = readAll(m4a);
        try {
            TagWriter::write(m4a, edit, "Test", std::nullopt, store);
            ADD_FAILURE() << "an M4A file was written";
        } catch (const TagWriteError& e) {
            EXPECT_TRUE(e.errorDescription().startsWith("Not written: "));
        }
        EXPECT_EQ(readAll(m4a), before);
    }
    // A WAV whose data chunk is empty has no audio to verify.
    QByteArray fmt;
    for (int v : {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0}) fmt.append(static_cast<char>(v));
    const QByteArray body = TagWriter::chunk("fmt ", fmt, false) + TagWriter::chunk("data", {}, false);
    QByteArray wav("RIFF");
    const auto size = static_cast<std::uint32_t>(body.size() + 4);
    for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((size >> (8 * i)) & 0xFF));
    wav += "WAVE" + body;
    const QString empty = folder + "/empty.wav";
    writeAll(empty, wav);
    try {
        TagWriter::write(empty, edit, "Test", std::nullopt, store);
        ADD_FAILURE() << "a file without audio was written";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::blocked("no audio data was found in the file."));
    }
    // A FLAC custom field whose name cannot be a comment name blocks the write.
    const Fixture flac = makeFlac(folder, "a.flac", {});
    if (flac.skipReason.isEmpty()) {
        TagEdit bad;
        bad.custom[QStringLiteral("A=B")] = QStringLiteral("v");
        EXPECT_THROW(TagWriter::write(flac.path, bad, "Test", std::nullopt, store), TagWriteError);
    }
    EXPECT_TRUE(store.all().isEmpty());
}

TEST(TagWriteRefusals, SymlinkTargetIsRewrittenAndPermissionsKept) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("links"));
    const Fixture fixture = makeMp3(folder, "real.mp3", {});
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    QFile::setPermissions(fixture.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // What a file manager keeps beside the bytes (a desktop tag, a comment) stays with the file.
    const QByteArray path = QFile::encodeName(fixture.path);
    const bool attributes = ::setxattr(path.constData(), "user.xdg.comment", "kept", 4, 0) == 0;
    const QString link = folder + "/link.mp3";
    ASSERT_TRUE(QFile::link(fixture.path, link));
    TagBackupStore store(folder + "/backups");
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("Through the link");
    const TagWriteResult result = TagWriter::write(link, edit, "Test", std::nullopt, store);
    EXPECT_EQ(result.url, link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fixture.path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(path.constData(), "user.xdg.comment", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(result.backup.path, link);
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
}

}  // namespace

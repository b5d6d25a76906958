// Saves through symbolic links: the file replaced is the one the system opens at the path,
// every link stays a link pointing where it did, and the replaced file keeps its
// permissions and extended attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/safe_save.h"
#include "platform/saved_files.h"
#include "support/temp_env.h"

namespace safe_save_links_test {
namespace {

const QByteArray kNewBytes = "new bytes";

// One entry of a shape: a folder, a file with bytes, a symbolic link with its target as
// written, or another name (hard link) of a file made before.
struct Entry {
    enum class Kind { folder, file, link, hardLink } kind;
    const char* path;
    const char* content = "";  // a file's bytes, a link's target, the file of another name
};

Entry folder(const char* path) { return {Entry::Kind::folder, path}; }
Entry file(const char* path, const char* bytes) { return {Entry::Kind::file, path, bytes}; }
Entry link(const char* path, const char* target) { return {Entry::Kind::link, path, target}; }
Entry secondName(const char* path, const char* of) { return {Entry::Kind::hardLink, path, of}; }

struct LinkShape {
    const char* name;
    std::vector<Entry> entries;
    const char* saved;       // the path saved to, from the root
    const char* changed;     // the file that takes the new bytes; null when the save must fail
    bool existed = true;     // whether `changed` was there before
    const char* absolute{};  // a link made with the root's absolute path before this target
    // Why a save that must fail fails, in the user's words.
    const char* cause = "Its links lead round in a circle, or through too many others.";
};

void PrintTo(const LinkShape& shape, std::ostream* out) { *out << shape.name; }

using saved_files::bytesOrMissing;
using saved_files::native;

bool isLink(const QString& path) {
    struct stat status {};
    return ::lstat(native(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QByteArray linkTarget(const QString& path) {
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(native(path).constData(), target.data(), size_t(target.size()));
    return size < 0 ? QByteArray() : target.left(size);
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::stat(native(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every name under `folder`, hidden ones too, links as links.
QStringList everyName(const QString& folder) {
    QStringList names;
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(filters, QDir::Name)) {
        names.append(entry.fileName());
        if (entry.isDir() && !entry.isSymLink())
            for (const QString& inner : everyName(entry.filePath())) names.append(entry.fileName() + u'/' + inner);
    }
    return names;
}

class SaveThroughLinks : public ::testing::TestWithParam<LinkShape> {};

TEST_P(SaveThroughLinks, ReplacesTheFileTheSystemOpensAndKeepsEveryLink) {
    const LinkShape& shape = GetParam();
    const QString root = testsupport::makeTempDir(QStringLiteral("links"));
    const auto at = [&root](const char* path) { return root + u'/' + QString::fromUtf8(path); };
    for (const Entry& entry : shape.entries) {
        const QString path = at(entry.path);
        QByteArray target = entry.content;
        if (shape.absolute && std::strcmp(entry.path, shape.absolute) == 0) target = native(root) + '/' + target;
        switch (entry.kind) {
            case Entry::Kind::folder:
                ASSERT_TRUE(QDir().mkpath(path));
                break;
            case Entry::Kind::file: {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(entry.content);
                break;
            }
            case Entry::Kind::link:
                ASSERT_EQ(::symlink(target.constData(), native(path).constData()), 0) << entry.path;
                break;
            case Entry::Kind::hardLink:
                ASSERT_EQ(::link(native(at(entry.content)).constData(), native(path).constData()), 0) << entry.path;
                break;
        }
    }
    bool attributes = false;
    if (shape.changed && shape.existed) {
        ASSERT_EQ(::chmod(native(at(shape.changed)).constData(), 0640), 0);
        attributes = saved_files::giveKeptAttribute(at(shape.changed));
    }
    std::vector<QByteArray> linkTargets;
    std::vector<QByteArray> bytes;
    for (const Entry& entry : shape.entries) {
        linkTargets.push_back(linkTarget(at(entry.path)));
        bytes.push_back(entry.kind == Entry::Kind::folder ? QByteArray() : bytesOrMissing(at(entry.path)));
    }
    const QStringList namesBefore = everyName(root);

    const mode_t mask = ::umask(022);
    bool failed = false;
    try {
        SafeSave::write(at(shape.saved), kNewBytes);
    } catch (const SaveError& error) {
        failed = true;
        EXPECT_FALSE(shape.changed) << error.text().toStdString();
        EXPECT_EQ(error.text().toStdString(),
                  QStringLiteral("“%1” couldn't be saved. %2 Nothing was written.")
                      .arg(QFileInfo(at(shape.saved)).fileName(), QString::fromUtf8(shape.cause))
                      .toStdString());
    }
    ::umask(mask);
    EXPECT_EQ(failed, !shape.changed);

    // The file the system opens took the new bytes; every other file, and every link, is as it was.
    if (shape.changed) {
        EXPECT_EQ(bytesOrMissing(at(shape.saved)), kNewBytes);
        EXPECT_EQ(bytesOrMissing(at(shape.changed)), kNewBytes) << shape.changed;
        EXPECT_FALSE(isLink(at(shape.changed)));
        EXPECT_EQ(modeOf(at(shape.changed)), shape.existed ? 0640u : 0644u);
        if (attributes) {
            EXPECT_EQ(saved_files::keptAttributeOf(at(shape.changed)), QByteArray("kept"));
        }
    }
    for (size_t i = 0; i < shape.entries.size(); ++i) {
        const Entry& entry = shape.entries[i];
        if (entry.kind == Entry::Kind::link) {
            EXPECT_TRUE(isLink(at(entry.path))) << entry.path << " is no longer a link";
            EXPECT_EQ(linkTarget(at(entry.path)), linkTargets[i]) << entry.path;
        } else if (entry.kind != Entry::Kind::folder &&
                   !(shape.changed && std::strcmp(entry.path, shape.changed) == 0)) {
            EXPECT_EQ(bytesOrMissing(at(entry.path)), bytes[i]) << entry.path << " changed";
        }
    }
    QStringList namesAfter = namesBefore;
    if (shape.changed && !shape.existed) namesAfter.append(QString::fromUtf8(shape.changed));
    namesAfter.sort();
    EXPECT_EQ(everyName(root), namesAfter);
    if (shape.changed && shape.existed && !attributes)
        GTEST_SKIP() << "user.* extended attributes are not supported in " << root.toStdString()
                     << ", so their keeping was not checked";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SaveThroughLinks,
    ::testing::Values(LinkShape{"plain_file", {file("plain.txt", "old")}, "plain.txt", "plain.txt"},
                      // d/l is deep/real/l, which leads to deep/target, not to ./target beside d.
                      LinkShape{"relative_link_in_a_linked_folder",
                                {folder("deep/real"), link("d", "deep/real"), link("deep/real/l", "../target"),
                                 file("deep/target", "old"), file("target", "unrelated")},
                                "d/l",
                                "deep/target"},
                      LinkShape{"chain_of_links", {link("a", "b"), link("b", "c"), file("c", "old")}, "a", "c"},
                      LinkShape{"absolute_link",
                                {folder("real"), file("real/file.txt", "old"), link("abs", "real/file.txt"),
                                 file("file.txt", "unrelated")},
                                "abs",
                                "real/file.txt",
                                true,
                                "abs"},
                      // A last link that leads nowhere yet names the file from its own folder.
                      LinkShape{"dangling_link",
                                {folder("sub"), link("sub/link", "made.txt"), file("made.txt", "unrelated")},
                                "sub/link",
                                "sub/made.txt",
                                false},
                      LinkShape{"dangling_link_through_a_linked_folder",
                                {folder("deep/real"), link("d", "deep/real"), link("deep/real/l", "../next"),
                                 link("deep/next", "made.txt"), file("made.txt", "unrelated")},
                                "d/l",
                                "deep/made.txt",
                                false},
                      LinkShape{"link_loop", {link("a", "b"), link("b", "a")}, "a", nullptr},
                      LinkShape{"dangling_link_into_a_loop",
                                {folder("sub"), link("sub/l", "../x"), link("x", "y"), link("y", "sub/l")},
                                "sub/l",
                                nullptr},
                      // No file is there to replace, nor one made beside what is.
                      LinkShape{"link_to_a_folder",
                                {folder("real"), file("real/inside.txt", "old"), link("l", "real")},
                                "l",
                                nullptr,
                                true,
                                nullptr,
                                "It is a link to a folder."},
                      LinkShape{"folder", {folder("real")}, "real", nullptr, true, nullptr, "It is a folder."},
                      // A file of several names: the one saved to becomes a file of its own.
                      LinkShape{"hard_linked_file",
                                {file("first.txt", "old"), secondName("second.txt", "first.txt")},
                                "first.txt",
                                "first.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The hidden file holds the new bytes for this user alone until the commit gives it the
// target's permissions.
TEST(SafeSaveFile, TheHiddenFileIsPrivateUntilCommitted) {
    const QString path = testsupport::makeTempDir(QStringLiteral("private")) + QStringLiteral("/shared.txt");
    SafeSave::write(path, "old");
    ASSERT_EQ(::chmod(native(path).constData(), 0644), 0);
    SafeSaveFile save(path);
    save.write(kNewBytes);
    EXPECT_EQ(modeOf(save.temporaryPath()), 0600u);
    save.commit();
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(bytesOrMissing(path), kNewBytes);
}

}  // namespace
}  // namespace safe_save_links_test

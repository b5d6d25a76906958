// Where a link that leads to nothing leads: what the catalogue's opening names when its file
// is such a link (a drive not mounted, a synced folder still downloading).
#include "platform/link_target.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <ostream>
#include <utility>
#include <vector>

#include "support/temp_env.h"

namespace link_target_test {
namespace {

// One case: the links to make, each target kept as written and so relative to the link's folder,
// the empty files to create, the path asked about, and the expected answer relative to the
// temporary root.
struct Nowhere {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // path, target as written
    std::vector<const char*> files;
    const char* asked;
    const char* leadsTo;  // from the root; null: not a link that leads nowhere
};

void PrintTo(const Nowhere& c, std::ostream* out) { *out << c.name; }

class LeadingNowhereTest : public ::testing::TestWithParam<Nowhere> {};

}  // namespace

TEST_P(LeadingNowhereTest, NamesWhereTheLinkLeads) {
    const Nowhere& c = GetParam();
    // canonicalPath resolves any link in the temporary directory's own path, so the expected paths
    // built from root are in resolved form.
    const QString root = QDir(testsupport::makeTempDir(QStringLiteral("links"))).canonicalPath();
    QDir().mkpath(root + "/here");
    for (const char* file : c.files) {
        QFile made(root + "/" + file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    for (const auto& [path, target] : c.links) ASSERT_TRUE(QFile::link(target, root + "/" + path));
    const std::optional<QString> found = LinkTarget::leadingNowhere(root + "/" + c.asked);
    // A null leadsTo means no answer is expected; the streamed value is only evaluated when the
    // expectation fails, that is when found holds a value.
    if (!c.leadsTo) {
        EXPECT_FALSE(found) << found->toStdString();
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, root + "/" + c.leadsTo);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LeadingNowhereTest,
    ::testing::Values(
        Nowhere{"AFile", {}, {"here/file"}, "here/file", nullptr},
        Nowhere{"NothingThere", {}, {}, "here/file", nullptr},
        Nowhere{"ALinkToAFile", {{"here/link", "file"}}, {"here/file"}, "here/link", nullptr},
        Nowhere{"ALinkToAFolder", {{"here/link", "."}}, {}, "here/link", nullptr},
        Nowhere{"ALinkToAMissingFile", {{"here/link", "gone"}}, {}, "here/link", "here/gone"},
        Nowhere{"ALinkIntoAMissingFolder", {{"here/link", "../drive/file"}}, {}, "here/link", "here/../drive/file"},
        Nowhere{"AChainEndingInAMissingFolder",
                {{"here/first", "second"}, {"here/second", "../drive/file"}},
                {},
                "here/first",
                "here/../drive/file"},
        Nowhere{"AChainEndingInAMissingFile",
                {{"here/first", "second"}, {"here/second", "gone"}},
                {},
                "here/first",
                "here/gone"}),
    [](const ::testing::TestParamInfo<Nowhere>& info) { return std::string(info.param.name); });

}  // namespace link_target_test

/*
 * Checks the help entry that HealthGuide::entry gives for each kind listed by allHealthKinds.
 * Every entry must have non-empty texts and at least one fix step. The automatic fix and jump must
 * be set for exactly the kinds listed in the test, and their names must round-trip through the
 * name and from-name helpers. Some exact texts, including non-ASCII characters, are pinned too,
 * along with the auto-fix button labels.
 */
#include "checks/guide/health_guide.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Turns a kind into its name for failure messages.
QString kindName(HealthKind kind) { return healthKindName(kind); }

}  // namespace

// Every kind has a complete entry; every fix and jump it names is a real one.
TEST(HealthGuide, EveryKindHasACompleteEntry) {
    for (HealthKind kind : allHealthKinds()) {
        const HealthGuideEntry e = HealthGuide::entry(kind);
        // Labels each failure with the kind it occurred on.
        SCOPED_TRACE(kindName(kind).toStdString());
        EXPECT_FALSE(e.title.isEmpty());
        EXPECT_FALSE(e.symbol.isEmpty());
        EXPECT_FALSE(e.meaning.isEmpty());
        EXPECT_FALSE(e.why.isEmpty());
        // An ASSERT here ends the whole test on the first entry with no fix steps, so later kinds
        // go unchecked until it passes.
        ASSERT_FALSE(e.fix.isEmpty());
        for (const QString& step : e.fix) EXPECT_FALSE(step.isEmpty());
        if (e.autoFix) {
            // A fix name must map back to the same fix, so the guide's fixes stay reachable by
            // name.
            EXPECT_EQ(healthAutoFixFromName(healthAutoFixName(*e.autoFix)), e.autoFix);
        }
        if (e.jump) {
            // The same round trip for the section an entry jumps to, through its title.
            EXPECT_EQ(appSectionFromTitle(appSectionTitle(*e.jump)), e.jump);
        }
    }
}

TEST(HealthGuide, AutomaticFixesAndJumps) {
    // Kinds missing from this map must have no automatic fix. readTags is shared by three kinds
    // and recheckFiles by two.
    const std::map<HealthKind, HealthAutoFix> fixes = {
        {HealthKind::missingISRC, HealthAutoFix::assignISRC},
        {HealthKind::missingBPM, HealthAutoFix::readTags},
        {HealthKind::missingKey, HealthAutoFix::readTags},
        {HealthKind::missingGenre, HealthAutoFix::readTags},
        {HealthKind::missingDuration, HealthAutoFix::fillDuration},
        {HealthKind::missingCopyright, HealthAutoFix::fillCopyright},
        {HealthKind::missingPhonogram, HealthAutoFix::fillPhonogram},
        {HealthKind::filesMissing, HealthAutoFix::recheckFiles},
        {HealthKind::artworkMissing, HealthAutoFix::recheckFiles},
    };
    const std::map<HealthKind, AppSection> jumps = {{HealthKind::recordingNotRegistered, AppSection::registration},
                                                    {HealthKind::notOnRelease, AppSection::releases}};
    std::set<HealthAutoFix> used;
    for (HealthKind kind : allHealthKinds()) {
        const HealthGuideEntry e = HealthGuide::entry(kind);
        const auto fix = fixes.find(kind);
        // A missing entry is compared as nullopt, so an unexpected fix on an unlisted kind fails
        // too.
        EXPECT_EQ(e.autoFix, fix == fixes.end() ? std::nullopt : std::optional(fix->second))
            << kindName(kind).toStdString();
        const auto jump = jumps.find(kind);
        EXPECT_EQ(e.jump, jump == jumps.end() ? std::nullopt : std::optional(jump->second))
            << kindName(kind).toStdString();
        if (e.autoFix) used.insert(*e.autoFix);
    }
    // used holds distinct fixes drawn from kAllHealthAutoFixes, so equal sizes mean every
    // automatic fix is offered by at least one kind.
    EXPECT_EQ(used.size(), kAllHealthAutoFixes.size());
}

TEST(HealthGuide, SharedTextsAndExactCharacters) {
    // checkSR and checkPA share their "why" text and a single fix step.
    const auto sr = HealthGuide::entry(HealthKind::checkSR), pa = HealthGuide::entry(HealthKind::checkPA);
    EXPECT_EQ(sr.why, pa.why);
    EXPECT_EQ(sr.fix, pa.fix);
    EXPECT_EQ(sr.fix.size(), 1);
    // Both IPI kinds use the same symbol.
    EXPECT_EQ(HealthGuide::entry(HealthKind::writerNoIPI).symbol, HealthGuide::entry(HealthKind::writerBadIPI).symbol);
    // Curly quotes, the path separator and the en dash are kept as written.
    EXPECT_EQ(HealthGuide::entry(HealthKind::missingBPM).fix.value(1),
              QString::fromUtf8("Or click \u201CRead from File Tags\u201D to copy it from the master file."));
    EXPECT_EQ(
        HealthGuide::entry(HealthKind::missingISRC).fix.value(1),
        QString::fromUtf8("Type it in Overview \u25B8 Codes & distribution \u25B8 ISRC (format CC-XXX-YY-NNNNN)."));
    EXPECT_TRUE(HealthGuide::entry(HealthKind::writerNoIPI).meaning.contains(QString::fromUtf8("9\u201311 digit")));
    EXPECT_EQ(HealthGuide::entry(HealthKind::splitsNot100).title, QString::fromUtf8("Writer splits don't total 100%"));
}

TEST(HealthAutoFix, NamesAndButtons) {
    // Every automatic fix must round-trip through its name.
    for (HealthAutoFix fix : kAllHealthAutoFixes) EXPECT_EQ(healthAutoFixFromName(healthAutoFixName(fix)), fix);
    // Names are matched case-sensitively, so a capitalised name is rejected, and an empty name
    // yields nothing.
    EXPECT_EQ(healthAutoFixFromName("AssignISRC"), std::nullopt);
    EXPECT_EQ(healthAutoFixFromName(""), std::nullopt);
    EXPECT_EQ(healthAutoFixButton(HealthAutoFix::assignISRC), QString::fromUtf8("Assign Next ISRCs\u2026"));
    EXPECT_EQ(healthAutoFixButton(HealthAutoFix::fillPhonogram), QString::fromUtf8("Fill \u2117 Lines"));
    EXPECT_EQ(healthAutoFixButton(HealthAutoFix::recheckFiles), "Check Drives Again");
}

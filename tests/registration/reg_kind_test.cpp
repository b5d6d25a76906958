// The vocabulary of the planner: kinds with limits and fees, modes, scopes, settings.
#include "registration/reg_kind.h"

#include <gtest/gtest.h>

#include "registration/reg_mode.h"
#include "registration/reg_settings.h"

namespace {

// Rows must follow the order of `allCases()`; fees are whole dollars, now and after the change.
TEST(RegKindTest, TableOfLimitsAndFees) {
    const struct {
        RegKind kind;
        const char* id;
        int limit, minimum, feeNow, feeNew;
        bool group;
    } rows[] = {
        {RegKind::gramSR, "gramSR", 20, 2, 65, 130, true},
        {RegKind::gramPA, "gramPA", 20, 2, 65, 85, true},
        {RegKind::gruwSR, "gruwSR", 10, 2, 85, 130, true},
        {RegKind::gruwPA, "gruwPA", 10, 2, 85, 130, true},
        {RegKind::singleApp, "singleApp", 1, 1, 45, 55, false},
        {RegKind::standardApp, "standardApp", 1, 1, 65, 85, false},
    };
    // Checked first, so the loop cannot index past either list.
    ASSERT_EQ(RegKinds::allCases().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        // Tags every failure in the loop with the kind's id.
        SCOPED_TRACE(r.id);
        EXPECT_EQ(RegKinds::allCases()[i], r.kind);
        EXPECT_EQ(RegKinds::id(r.kind), r.id);
        EXPECT_EQ(RegKinds::fromId(r.id), r.kind);
        EXPECT_EQ(RegKinds::limit(r.kind), r.limit);
        EXPECT_EQ(RegKinds::minimum(r.kind), r.minimum);
        EXPECT_EQ(RegKinds::feeNow(r.kind), r.feeNow);
        EXPECT_EQ(RegKinds::feeNew(r.kind), r.feeNew);
        EXPECT_EQ(RegKinds::isGroup(r.kind), r.group);
    }
    // `fromId` matches whole ids exactly, with case: neither a prefix nor an uppercased id is a
    // kind.
    EXPECT_EQ(RegKinds::fromId("gram"), std::nullopt);
    EXPECT_EQ(RegKinds::fromId("GRAMSR"), std::nullopt);
    EXPECT_EQ(RegKinds::title(RegKind::gruwSR), "GRUW — Unpublished sound recordings (and their music)");
    EXPECT_EQ(RegKinds::ecoName(RegKind::gramPA), "eCO ▸ Register a Group of Works ▸ “Musical Works from an Album”");
}

TEST(RegKindTest, NewFeesStartAtMidnightInNewYork) {
    // The same instant is used below as the first second of the new fees.
    EXPECT_EQ(RegKinds::newFeeDate().secondsSince1970, 1794373200);  // 2026-11-11 05:00:00 UTC
    const Date before{1794373199};
    // `Date` built straight from seconds since 1970; `before` is the last second under the current
    // fees.
    const Date at{1794373200};
    EXPECT_FALSE(RegKinds::newFeesApply(before));
    EXPECT_EQ(RegKinds::fee(RegKind::gramSR, before), 65);
    EXPECT_TRUE(RegKinds::newFeesApply(at));
    EXPECT_EQ(RegKinds::fee(RegKind::gramSR, at), 130);
    EXPECT_EQ(RegKinds::fee(RegKind::gramPA, at), 85);
    // Three printed forms of the same day, checked so they stay in step with `newFeeDate()`.
    EXPECT_EQ(RegKinds::newFeeDayShort(), "Nov 11, 2026");
    EXPECT_EQ(RegKinds::newFeeDayLong(), "November 11, 2026");
    EXPECT_EQ(RegKinds::newFeeDayISO(), "2026-11-11");
}

TEST(RegModeTest, CardsAndKinds) {
    // Mode ids are the full card labels; a shorter form such as "Recommended" is rejected.
    EXPECT_EQ(RegModes::fromId("GRAM (SR + PA)"), RegMode::gram);
    EXPECT_EQ(RegModes::fromId("Recommended"), std::nullopt);
    EXPECT_EQ(RegModes::id(RegModes::allCases().front()), "Recommended mix");
    // The fee texts come from the fee table: the fee now and the new one while the change is
    // ahead, the fee in force from its first second on.
    const Date before{1'794'373'199};
    const Date at{1'794'373'200};
    // Before the change each text shows both fees; from `at` on, only the fee in force. GRAM shows
    // SR and PA separately.
    const struct {
        RegMode mode;
        const char* before;
        const char* at;
    } fees[] = {
        {RegMode::automatic, "Fee depends on the mix", "Fee depends on the mix"},
        {RegMode::single, "$45 now · $55 from Nov 11, 2026", "$55"},
        {RegMode::standard, "$65 now · $85 from Nov 11, 2026", "$85"},
        {RegMode::gruw, "$85 now · $130 from Nov 11, 2026", "$130"},
        {RegMode::gram, "SR $65 → $130 · PA $65 → $85 (from Nov 11, 2026)", "SR $130 · PA $85"},
    };
    for (const auto& f : fees) {
        EXPECT_EQ(RegModes::feeText(f.mode, before), QString::fromUtf8(f.before));
        EXPECT_EQ(RegModes::feeText(f.mode, at), QString::fromUtf8(f.at));
    }
    // An arrow from old to new fee before the change, a single amount from it on.
    EXPECT_EQ(RegKinds::feeStep(RegKind::gramPA, before), "$65 → $85");
    EXPECT_EQ(RegKinds::feeStep(RegKind::gramPA, at), "$85");
    // Automatic mode takes all six kinds.
    EXPECT_EQ(RegModes::kinds(RegMode::automatic).size(), 6u);
    EXPECT_TRUE(RegModes::takes(RegMode::gruw, RegKind::gruwPA));
    EXPECT_FALSE(RegModes::takes(RegMode::gram, RegKind::singleApp));
}

// The sentence depends on the pair, not just the planned kind: `singleApp` gives a different
// reason under Standard, GRAM and GRUW.
TEST(RegModeTest, WhyNot) {
    const struct {
        RegMode mode;
        RegKind planned;
        const char* sentence;
    } rows[] = {
        {RegMode::single, RegKind::gramSR, "Released on an album — fits GRAM, not Single."},
        {RegMode::standard, RegKind::gruwPA,
         "Unreleased and grouped with others by the same writers — fits GRUW, not Standard."},
        {RegMode::gruw, RegKind::singleApp, "Only one unreleased song by these writers — a group needs at least 2."},
        {RegMode::standard, RegKind::singleApp, "Fits the Single Application, not Standard."},
        {RegMode::gram, RegKind::singleApp, "Fits the Single Application, not GRAM (SR + PA)."},
        {RegMode::single, RegKind::standardApp,
         "Co-written, or the claimant is not the only author — the Single Application can't be used."},
        {RegMode::gruw, RegKind::standardApp, "Needs its own Standard Application, not GRUW."},
    };
    for (const auto& r : rows) EXPECT_EQ(RegModes::whyNot(r.mode, r.planned), QString::fromUtf8(r.sentence));
}

TEST(RegSettingsTest, DefaultsAndScopes) {
    const RegSettings settings;
    // The claimant and the recordings author share one default name, the scope covers both, and
    // registered songs are left out unless asked.
    EXPECT_EQ(settings.claimant, "Ardenholt");
    EXPECT_EQ(settings.authorForRecordings, "Ardenholt");
    EXPECT_EQ(settings.nation, "United States");
    EXPECT_EQ(settings.scope, RegScope::both);
    EXPECT_FALSE(settings.includeRegistered);
    EXPECT_EQ(RegScopes::fromId("Sound recordings only"), RegScope::recordings);
    EXPECT_TRUE(RegScopes::coversRecordings(RegScope::both));
    EXPECT_FALSE(RegScopes::coversRecordings(RegScope::compositions));
    EXPECT_FALSE(RegScopes::coversCompositions(RegScope::recordings));
}

}  // namespace

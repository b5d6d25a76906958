// The royalty ledger's columns for a width and a zoom: the song gets its wanted width before
// the source and payer keep room they could give, columns go in order when it cannot, and the
// shown columns never need more than the width while the three kept ones fit.
#include "ui/royalties/ledger_columns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Plan = LedgerColumnPlan;
using Model = RoyaltyLedgerModel;

double taken(const Plan& plan) {
    double sum = 0;
    for (int c = 0; c < Model::columnTotal; ++c) sum += plan.width(Model::Column(c));
    return sum;
}

std::string shown(const Plan& plan) {
    std::string out;
    const char* names[] = {"date", "song", "source", "payer", "units", "amount"};
    for (int c = 0; c < Model::columnTotal; ++c)
        if (plan.shows(Model::Column(c))) out += std::string(out.empty() ? "" : " ") + names[c];
    return out;
}

TEST(LedgerColumns, TheSongHasItsWidthBeforeTheSourceAndPayerKeepRoomTheyCouldGive) {
    struct Case {
        double width, zoom;
        const char* shown;
        double words;  // the source's and payer's width; 0 when neither shows
    };
    // At zoom 1 the kept columns take 190, units 80, source and payer 130 each (90 at the
    // least), and the song wants 160.
    const Case cases[] = {
        {1000, 1, "date song source payer units amount", 130},
        {690, 1, "date song source payer units amount", 130},  // all at their widths, exactly
        {660, 1, "date song source payer units amount", 115},  // both give 15
        {610, 1, "date song source payer units amount", 90},   // both at their least
        {609, 1, "date song source payer amount", 129},        // units go first
        {530, 1, "date song source payer amount", 90},
        {529, 1, "date song source amount", 130},  // then the payer
        {440, 1, "date song source amount", 90},
        {439, 1, "date song amount", 0},  // then the source
        {200, 1, "date song amount", 0},
        {1380, 2, "date song source payer units amount", 260},
        {880, 2, "date song source amount", 180},
        {780, 2, "date song amount", 0},  // a laptop's ledger at zoom 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at zoom " << c.zoom);
        const Plan plan = Plan::make(c.width, c.zoom);
        const double z = c.zoom;
        // The shown columns, in the order they go.
        const bool payer = plan.shows(Model::payer), source = plan.shows(Model::source);
        EXPECT_TRUE(plan.shows(Model::periodEnd) && plan.shows(Model::song) && plan.shows(Model::amount));
        EXPECT_TRUE(!plan.shows(Model::units) || payer);
        EXPECT_TRUE(!payer || source);
        // Dates and figures at their widths.
        EXPECT_EQ(plan.width(Model::periodEnd), Plan::dateWidth * z);
        EXPECT_EQ(plan.width(Model::amount), Plan::amountWidth * z);
        if (plan.shows(Model::units)) {
            EXPECT_EQ(plan.width(Model::units), Plan::unitsWidth * z);
        }
        // Source and payer as wide as each other, between their least and design widths.
        if (payer) {
            EXPECT_EQ(plan.width(Model::payer), plan.width(Model::source));
        }
        if (source) {
            EXPECT_LE(plan.width(Model::source), Plan::wordsWidth * z);
            EXPECT_GE(plan.width(Model::source), Plan::wordsLeast * z);
        }
        // The song has its wanted width whenever a word column shows; a word column narrower
        // than its design leaves the song no more than it wants.
        if (source) {
            EXPECT_GE(plan.width(Model::song), Plan::songWanted * z);
        }
        if (source && plan.width(Model::source) < Plan::wordsWidth * z) {
            EXPECT_NEAR(plan.width(Model::song), Plan::songWanted * z, 2);
        }
        // Never more than the width, while the kept three fit.
        if (c.width >= (Plan::dateWidth + Plan::amountWidth) * z) {
            EXPECT_LE(taken(plan), c.width);
        }
        EXPECT_EQ(shown(plan), c.shown);
        EXPECT_EQ(plan.width(Model::source), c.words);
    }
}

}  // namespace

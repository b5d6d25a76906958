/*
 * Supplies each planning mode's card texts, fee line, kept application kinds and refusal reasons.
 * A private table holds the id, symbol, headline and limits of each mode; the accessors find a
 * mode's row and turn its UTF-16 literal into a QString. Fee texts read the RegKinds fee table and
 * change form once newFeesApply(today) holds. kinds() and takes() say which planned kinds a mode
 * keeps, and whyNot() words why a song planned as another kind falls outside the chosen mode.
 */
#include "registration/reg_mode.h"

#include <algorithm>

namespace RegModes {

namespace {

// One card's texts as UTF-16 string literals, so the table is a constexpr array of pointers to
// static text.
struct ModeRow {
    RegMode mode;
    const char16_t* id;
    const char16_t* symbol;
    const char16_t* headline;
    const char16_t* limits;
};

constexpr ModeRow kModes[] = {
    {RegMode::automatic, u"Recommended mix", u"wand.and.stars",
     u"Let Cadenzo pick the cheapest valid mix of applications for the songs you choose.",
     u"Uses GRAM for released albums, GRUW for unreleased songs, and Single or Standard for the rest."},
    {RegMode::single, u"Single", u"person", u"One work, made entirely by you.",
     u"1 work · one author who is the only owner, performer and producer · not made for hire · no co-writers, "
     u"guests or licensed beats."},
    {RegMode::standard, u"Standard", u"doc.text", u"One work per application, any situation.",
     u"1 work (or a recording plus its music, same owner) · co-writes, labels and licensed material allowed."},
    {RegMode::gruw, u"GRUW", u"tray.full", u"Group of Unpublished Works — unreleased songs in batches.",
     u"2–10 works · all unpublished · same type · same author(s), who must also be the claimant(s) · one file per "
     u"work named with its exact title."},
    {RegMode::gram, u"GRAM (SR + PA)", u"opticaldisc",
     u"Group of Works on an Album — two applications per released album: recordings (SR) and songs (PA).",
     u"2–20 works per application · first published on the same album, same date, same country · a common author · "
     u"same claimant · files named track number + title."},
};

// Linear search over the five rows; a value with no row falls back to the first row (automatic)
// instead of failing.
const ModeRow& modeRow(RegMode mode) {
    for (const ModeRow& r : kModes)
        if (r.mode == mode) return r;
    return kModes[0];
}

QString modeText(const char16_t* s) { return QString::fromUtf16(s); }

// "$45 now · $55 from Nov 11, 2026" while the change is ahead, "$55" from that day on.
QString feeAt(RegKind kind, const Date& today) {
    // Once the new fees apply, only the new fee is shown; before that, both fees are shown, and
    // the date text comes from newFeeDayShort().
    if (RegKinds::newFeesApply(today)) return RegKinds::dollars(RegKinds::feeNew(kind));
    return RegKinds::dollars(RegKinds::feeNow(kind)) + QStringLiteral(" now · ") +
           RegKinds::dollars(RegKinds::feeNew(kind)) + QStringLiteral(" from ") + RegKinds::newFeeDayShort();
}

}  // namespace

// The same order as the rows of kModes, but fromId() walks kModes, not this array.
const std::array<RegMode, 5>& allCases() {
    static const std::array<RegMode, 5> cases = {RegMode::automatic, RegMode::single, RegMode::standard, RegMode::gruw,
                                                 RegMode::gram};
    return cases;
}

// Exact, case-sensitive match on the display name, so "GRAM (SR + PA)" matches and "gram" or
// "Gram" do not.
std::optional<RegMode> fromId(const QString& id) {
    for (const ModeRow& r : kModes)
        if (id == QStringView(r.id)) return r.mode;
    return std::nullopt;
}

QString id(RegMode mode) { return modeText(modeRow(mode).id); }
QString symbol(RegMode mode) { return modeText(modeRow(mode).symbol); }
QString headline(RegMode mode) { return modeText(modeRow(mode).headline); }
QString limits(RegMode mode) { return modeText(modeRow(mode).limits); }

QString feeText(RegMode mode, const Date& today) {
    switch (mode) {
        case RegMode::automatic:
            return QStringLiteral("Fee depends on the mix");
        case RegMode::single:
            return feeAt(RegKind::singleApp, today);
        case RegMode::standard:
            return feeAt(RegKind::standardApp, today);
        case RegMode::gruw:
            // The GRUW card quotes the gruwSR fee alone.
            return feeAt(RegKind::gruwSR, today);
        // An album gets one SR and one PA application, so both fees are shown. Before the new-fee
        // day feeStep() gives the arrow form and the "(from …)" suffix is added; from that day on
        // each part is the single fee in force.
        case RegMode::gram: {
            const QString both = QStringLiteral("SR ") + RegKinds::feeStep(RegKind::gramSR, today) +
                                 QStringLiteral(" · PA ") + RegKinds::feeStep(RegKind::gramPA, today);
            if (RegKinds::newFeesApply(today)) return both;
            return both + QStringLiteral(" (from ") + RegKinds::newFeeDayShort() + u')';
        }
    }
    // Reached only for a value outside the enum; yields an empty text.
    return {};
}

std::vector<RegKind> kinds(RegMode mode) {
    switch (mode) {
        case RegMode::automatic:
            // The recommended mix keeps all six kinds, in the RegKinds table order.
            return {RegKinds::allCases().begin(), RegKinds::allCases().end()};
        case RegMode::single:
            return {RegKind::singleApp};
        case RegMode::standard:
            return {RegKind::standardApp};
        case RegMode::gruw:
            return {RegKind::gruwSR, RegKind::gruwPA};
        case RegMode::gram:
            return {RegKind::gramSR, RegKind::gramPA};
    }
    return {};
}

bool takes(RegMode mode, RegKind kind) {
    // Rebuilds the kind list on every call; at most six entries are scanned.
    const std::vector<RegKind> all = kinds(mode);
    return std::find(all.begin(), all.end(), kind) != all.end();
}

// The reason depends on the kind the song was planned as; the mode's display name ends most texts.
// Example: mode single with planned gramSR gives "Released on an album — fits GRAM, not Single."
QString whyNot(RegMode mode, RegKind planned) {
    const QString name = id(mode);
    switch (planned) {
        case RegKind::gramSR:
        case RegKind::gramPA:
            return QStringLiteral("Released on an album — fits GRAM, not ") + name + u'.';
        case RegKind::gruwSR:
        case RegKind::gruwPA:
            return QStringLiteral("Unreleased and grouped with others by the same writers — fits GRUW, not ") + name +
                   u'.';
        case RegKind::singleApp:
            // Under GRUW, a song planned as a Single Application was one unreleased song alone in
            // its writers' group, which cannot form a group of fewer than 2.
            if (mode == RegMode::gruw)
                return QStringLiteral("Only one unreleased song by these writers — a group needs at least 2.");
            return QStringLiteral("Fits the Single Application, not ") + name + u'.';
        case RegKind::standardApp:
            // Under the Single mode, a Standard Application means two or more writers, or a sole
            // writer who is not the claimant.
            if (mode == RegMode::single)
                return QStringLiteral(
                    "Co-written, or the claimant is not the only author — the Single Application can't be used.");
            return QStringLiteral("Needs its own Standard Application, not ") + name + u'.';
    }
    return {};
}

}  // namespace RegModes

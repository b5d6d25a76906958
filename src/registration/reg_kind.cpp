/*
 * Keeps every application kind's id, titles, work limits, fees and help texts in one table, and
 * answers each question about a kind by looking up its row. Fees are picked by comparing a moment
 * with the fee change, which is midnight starting the change day in a named time zone. When the
 * zone database lacks that zone, a fixed offset is used instead. feeStep, fee and the formatted
 * day strings all derive from that one moment and day.
 */
#include "registration/reg_kind.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace RegKinds {

namespace {

// limit and minimum bound the number of works in one application. feeNow applies before the change
// and feeNew from it on, both in whole dollars.
struct KindRow {
    RegKind kind;
    const char16_t* id;
    const char16_t* title;
    int limit;
    int minimum;
    int feeNow;
    int feeNew;
    bool isGroup;
    const char16_t* ecoName;
    const char16_t* plain;
};

// The fee and limit table. Fees change once, on the day below; nothing else in the
// program knows a fee, a limit or that day.
constexpr KindRow kKinds[] = {
    {RegKind::gramSR, u"gramSR", u"GRAM — Sound recordings from an album", 20, 2, 65, 130, true,
     u"eCO ▸ Register a Group of Works ▸ “Sound Recordings from an Album”",
     u"The recordings (masters) on one released album or EP. One application covers up to 20 tracks plus the "
     u"album artwork and liner notes."},
    {RegKind::gramPA, u"gramPA", u"GRAM — Musical works from an album", 20, 2, 65, 85, true,
     u"eCO ▸ Register a Group of Works ▸ “Musical Works from an Album”",
     u"The songs (music and lyrics) on one released album or EP, filed separately from the recordings. Up to 20 "
     u"songs that share at least one writer."},
    {RegKind::gruwSR, u"gruwSR", u"GRUW — Unpublished sound recordings (and their music)", 10, 2, 85, 130, true,
     u"eCO ▸ Register a Group of Works ▸ “Group of Unpublished Works”",
     u"Up to 10 unreleased recordings by the same author(s). It can also cover the music and lyrics in each "
     u"recording when the claimant is the same."},
    {RegKind::gruwPA, u"gruwPA", u"GRUW — Unpublished musical works", 10, 2, 85, 130, true,
     u"eCO ▸ Register a Group of Works ▸ “Group of Unpublished Works”",
     u"Up to 10 unreleased songs (music and lyrics) by the same writer(s)."},
    {RegKind::singleApp, u"singleApp", u"Single Application", 1, 1, 45, 55, false,
     u"eCO ▸ Register One Work by One Author ▸ Single Application",
     u"One song or recording you made completely alone: you wrote it, you are the only performer and producer, "
     u"and you own it. No co-writers, featured guests or licensed beats."},
    {RegKind::standardApp, u"standardApp", u"Standard Application", 1, 1, 65, 85, false, u"eCO ▸ Standard Application",
     u"One work (or one recording plus its music) when the Single Application doesn't fit: co-writers, a label or "
     u"company as owner, licensed beats or samples."},
};

// The calendar day of the fee change and the zone whose midnight starts it.
struct FeeChange {
    int year;
    int month;
    int day;
    const char* timeZone;
    qint64 utcOffsetSeconds;  // of that zone on that day, used when the zone database lacks it
};
// The offset is read only when QTimeZone cannot find the named zone.
constexpr FeeChange kFeeChange = {2026, 11, 11, "America/New_York", -5 * 3600};

// Linear scan of the table. A value missing from the table falls back to the first row, so no
// accessor ever fails.
const KindRow& row(RegKind kind) {
    for (const KindRow& r : kKinds)
        if (r.kind == kind) return r;
    return kKinds[0];
}

// Turns a table string into a QString.
QString text(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace

// Built once, in table order. The array's fixed size of six must match the number of table rows.
const std::array<RegKind, 6>& allCases() {
    static const std::array<RegKind, 6> cases = [] {
        std::array<RegKind, 6> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = kKinds[i].kind;
        return out;
    }();
    return cases;
}

// Exact, case-sensitive match against the table ids. An unknown id yields none.
std::optional<RegKind> fromId(const QString& id) {
    for (const KindRow& r : kKinds)
        if (id == QStringView(r.id)) return r.kind;
    return std::nullopt;
}

QString id(RegKind kind) { return text(row(kind).id); }
QString title(RegKind kind) { return text(row(kind).title); }
QString ecoName(RegKind kind) { return text(row(kind).ecoName); }
QString plain(RegKind kind) { return text(row(kind).plain); }
int limit(RegKind kind) { return row(kind).limit; }
int minimum(RegKind kind) { return row(kind).minimum; }
bool isGroup(RegKind kind) { return row(kind).isGroup; }
int feeNow(RegKind kind) { return row(kind).feeNow; }
int feeNew(RegKind kind) { return row(kind).feeNew; }

// The day alone, with no time or zone, for display.
QDate newFeeDay() { return QDate(kFeeChange.year, kFeeChange.month, kFeeChange.day); }

// Computed once, on the first call: midnight at the start of the change day in the named zone, or
// at the fixed offset without it.
Date newFeeDate() {
    static const Date date = [] {
        const QTimeZone zone(kFeeChange.timeZone);
        const QDateTime start =
            zone.isValid() ? QDateTime(newFeeDay(), QTime(0, 0), zone)
                           : QDateTime(newFeeDay(), QTime(0, 0), Qt::OffsetFromUTC, int(kFeeChange.utcOffsetSeconds));
        return Date::fromQDateTime(start);
    }();
    return date;
}

// Inclusive, so the instant of that midnight already takes the new fees.
bool newFeesApply(const Date& date) { return date >= newFeeDate(); }

// For example, gramPA costs 65 before the change and 85 from it on.
int fee(RegKind kind, const Date& date) { return newFeesApply(date) ? feeNew(kind) : feeNow(kind); }

// Whole dollars only, so 130 gives "$130".
QString dollars(int amount) { return u'$' + QString::number(amount); }

// Before the change it shows both fees with an arrow, for example "$65 → $130" for gramSR. From
// the change on, only "$130" is shown.
QString feeStep(RegKind kind, const Date& today) {
    if (newFeesApply(today)) return dollars(feeNew(kind));
    return dollars(feeNow(kind)) + QStringLiteral(" \u2192 ") + dollars(feeNew(kind));
}

// The C locale keeps month names in English whatever the user's locale is.
QString newFeeDayShort() { return QLocale::c().toString(newFeeDay(), QStringLiteral("MMM d, yyyy")); }
QString newFeeDayLong() { return QLocale::c().toString(newFeeDay(), QStringLiteral("MMMM d, yyyy")); }
QString newFeeDayISO() { return QLocale::c().toString(newFeeDay(), QStringLiteral("yyyy-MM-dd")); }

}  // namespace RegKinds

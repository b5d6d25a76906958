#pragma once

// Internal to the sample catalogue: the calendar of one build and the builders of the
// records that hang off the songs.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/date.h"
#include "store/deleted_bundle.h"

namespace SampleData {

inline constexpr double kDay = 86400;

// The people and companies every sample record names.
inline const QString kArtist = QStringLiteral("Selwyn Marr");
inline const QString kLabel = QStringLiteral("Neon Avenue Records");
inline const QString kPublisher = QStringLiteral("Mesa Sound Publishing");

// The calendar helpers of one build: fixed dates are local midnights, "n days" are
// n × 86400 seconds, calendar months and days are steps of the local calendar.
class Calendar {
public:
    explicit Calendar(const Date& now) : now_(now) {
        const QDate today = now.toQDateTime().date();
        const QDateTime first = QDate(today.year(), today.month(), 1).startOfDay();
        thisMonth_ = first.isValid() ? Date::fromQDateTime(first) : now;
    }

    Date now() const { return now_; }
    Date thisMonth() const { return thisMonth_; }

    Date fixed(const QDate& day) const {
        const QDateTime start = day.startOfDay();
        return start.isValid() ? Date::fromQDateTime(start) : now_;
    }
    Date fixed(int y, int m, int d) const { return fixed(QDate(y, m, d)); }

    static Date plusDays(const Date& date, double days) { return date.addingSeconds(days * kDay); }

    static std::optional<Date> plusMonths(const Date& date, int months) {
        const QDateTime moved = date.toQDateTime().addMonths(months);
        if (!moved.isValid()) return std::nullopt;
        return Date::fromQDateTime(moved);
    }
    static std::optional<Date> plusCalendarDays(const Date& date, int days) {
        const QDateTime moved = date.toQDateTime().addDays(days);
        if (!moved.isValid()) return std::nullopt;
        return Date::fromQDateTime(moved);
    }
    static int year(const Date& date) { return date.toQDateTime().date().year(); }

private:
    Date now_;
    Date thisMonth_;
};

// Appends the releases with their tracks, the sample clearances, the sync deals and
// the royalty lines; `ids` are the song ids in seed order.
void addReleases(DeletedBundle& bundle, const QStringList& ids, const Calendar& cal);
void addSamplesAndDeals(DeletedBundle& bundle, const QStringList& ids, const Calendar& cal);
void addRoyalties(DeletedBundle& bundle, const QStringList& ids, const Calendar& cal);

}  // namespace SampleData

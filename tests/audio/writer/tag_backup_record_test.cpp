/*
 * Checks backup records: ids made from a creation time, the JSON encoding and its round trip, and
 * decode's refusal of malformed or inconsistent text. sample() gives one record with every
 * required member set, which the tests encode as is or alter.
 */
#include "audio/writer/tag_backup_record.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

// The creation time carries a fraction of .75 second so that its loss on encode can be checked.
// audioStart + audioLength = 1044 lies inside originalSize 1100.
TagBackupRecord sample() {
    TagBackupRecord r;
    r.createdAt = Date::fromSeconds(1700000000.75);
    r.id = TagBackupRecords::makeID(r.createdAt);
    r.path = QStringLiteral("/music/ä song.wav");
    r.fileName = QStringLiteral("ä song.wav");
    r.reason = QStringLiteral("Batch: Tidy");
    r.batchID = QStringLiteral("B1");
    r.container = QStringLiteral("WAV");
    r.originalFileSHA = QString(64, QLatin1Char('a'));
    r.audioSHA = QString(64, QLatin1Char('b'));
    r.audioStart = 44;
    r.audioLength = 1000;
    r.originalSize = 1100;
    return r;
}

TEST(TagBackupRecord, IdsTakeTheirDigitsInUTC) {
    // Setting TZ to a zone away from UTC and calling tzset would make an id built from local time
    // show different digits.
    qputenv("TZ", "America/New_York");
    tzset();
    const Date at = Date::fromQDateTime(QDateTime(QDate(2024, 3, 10), QTime(7, 30, 0, 123), QTimeZone::utc()));
    const QString id = TagBackupRecords::makeID(at);
    // 20 characters of UTC date, time and milliseconds joined by dashes, then an 8-character
    // suffix, make 28 in all.
    EXPECT_EQ(id.size(), 28);
    EXPECT_TRUE(id.startsWith(QStringLiteral("20240310-073000-123-"))) << id.toStdString();
    EXPECT_TRUE(TagBackupRecords::isValidID(id));
    // TZ is unset again so later tests run in the default zone.
    qunsetenv("TZ");
    tzset();
    // These are rejected: a path, a lowercase suffix, a suffix one character short, and the empty
    // string.
    for (const char* bad : {"../../etc/passwd", "20240310-073000-123-abcdef12", "20240310-073000-123-ABCDEF1", ""})
        EXPECT_FALSE(TagBackupRecords::isValidID(QString::fromLatin1(bad))) << bad;
}

TEST(TagBackupRecord, JsonHasSortedMembersWholeSecondsAndRoundTrips) {
    TagBackupRecord r = sample();
    const QByteArray json = TagBackupRecords::encode(r);
    const QList<QByteArray> order = {"audioLength",     "audioSHA",     "audioStart", "batchID",
                                     "container",       "createdAt",    "fileName",   "id",
                                     "originalFileSHA", "originalSize", "path",       "reason"};
    // Each member must appear after the one before it, so the members are written in sorted order.
    qsizetype last = -1;
    for (const QByteArray& name : order) {
        const qsizetype at = json.indexOf("\"" + name + "\"");
        ASSERT_GT(at, last) << name.constData();
        last = at;
    }
    // An unset restoredAt is left out of the JSON.
    EXPECT_FALSE(json.contains("restoredAt"));
    // The .75 second is dropped and the time is written in UTC, ending in Z.
    EXPECT_TRUE(json.contains("\"2023-11-14T22:13:20Z\""));
    EXPECT_TRUE(json.contains('\n'));
    const auto back = TagBackupRecords::decode(json);
    ASSERT_TRUE(back);
    // The expected record is cut to whole seconds to match what the JSON holds.
    r.createdAt = Date::fromSeconds(1700000000);  // the file keeps whole seconds
    EXPECT_EQ(*back, r);

    // An absent batchID and a set restoredAt also survive the round trip.
    r.batchID.reset();
    r.restoredAt = Date::fromSeconds(1700000100);
    const auto again = TagBackupRecords::decode(TagBackupRecords::encode(r));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, r);
}

TEST(TagBackupRecord, UnreadableFilesAreRejected) {
    const std::string good = TagBackupRecords::encode(sample()).toStdString();
    // Replaces the first match in the good JSON. Checking that the match was found keeps each case
    // testing what its name says.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return QByteArray::fromStdString(s);
    };
    // In the range case, 44 + 1000 = 1044 bytes of audio no longer fit in an original of 1000.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"fractional seconds", replaced("22:13:20Z", "22:13:20.5Z")},
        {"local time", replaced("22:13:20Z", "22:13:20+01:00")},
        {"size as text", replaced("\"audioStart\": 44", "\"audioStart\": \"44\"")},
        {"boolean size", replaced("\"audioStart\": 44", "\"audioStart\": true")},
        {"negative size", replaced("\"audioStart\": 44", "\"audioStart\": -1")},
        {"fractional size", replaced("\"audioStart\": 44", "\"audioStart\": 44.5")},
        {"id not of the id form", replaced("\"id\": \"", "\"id\": \"../")},
        {"missing member", replaced("\"reason\"", "\"reasons\"")},
        {"range outside the file", replaced("\"originalSize\": 1100", "\"originalSize\": 1000")},
        {"not JSON", "{"},
    };
    // decode gives an empty result for every case.
    for (const auto& [name, json] : cases) EXPECT_FALSE(TagBackupRecords::decode(json)) << name;
}

}  // namespace

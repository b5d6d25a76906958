/*
 * Runs seven tag groups from a fixed table, each pairing a fixture file name, a failure label and
 * a body. For each group, run writes a fresh copy of its fixture into the scratch folder and calls
 * the body with one Context shared by all groups, so every group's writes go to the same backup
 * store. An exception inside a group becomes a single failed check under that group's label. The
 * checksum helpers give a group its baseline or throw, so a group without a baseline stops instead
 * of comparing against nothing.
 */
#include "selftest/tag_round_trip.h"

#include <functional>

#include "platform/error.h"
#include "selftest/evidence.h"
#include "selftest/scratch_folder.h"
#include "selftest/tag_round_trip_parts.h"

namespace TagSelfTest {

namespace RoundTrip {

QString initialAudioChecksum(const QString& path) {
    if (std::optional<QString> sum = Evidence::audioChecksum(path)) return *sum;
    throw AppError(AppError::Domain::file, QStringLiteral("The audio of “%1” couldn't be checksummed.").arg(path));
}

QString initialFileChecksum(const QString& path) {
    if (std::optional<QString> sum = Evidence::fileChecksum(path)) return *sum;
    throw AppError(AppError::Domain::file, QStringLiteral("“%1” couldn't be checksummed.").arg(path));
}

}  // namespace RoundTrip

namespace {

using namespace RoundTrip;

// One entry of the table: the fixture's file name, both the key looked up in the fixtures and the
// name the copy gets, and the label of the failed check reported when the body throws.
struct Group {
    const char* fixture;
    const char* failureLabel;
    std::function<void(Context&, const QString& path, const Fixture&)> body;
};

const std::vector<Group>& groups() {
    // Built once on first use; its order is the run order. Only the truncated group reads the
    // fixture, taking its byte count to compare the file size afterwards.
    static const std::vector<Group> table{
        {"Master Test.wav", "WAV tag tests", [](Context& c, const QString& p, const Fixture&) { wavGroup(c, p); }},
        {"Song.mp3", "MP3 tag tests", [](Context& c, const QString& p, const Fixture&) { mp3Group(c, p); }},
        {"Unsync.mp3", "ID3 unsync test", [](Context& c, const QString& p, const Fixture&) { unsyncGroup(c, p); }},
        {"Song.aiff", "AIFF tests", [](Context& c, const QString& p, const Fixture&) { aiffGroup(c, p); }},
        {"Song.flac", "FLAC tests", [](Context& c, const QString& p, const Fixture&) { flacGroup(c, p); }},
        {"Broken.wav", "read-only test",
         [](Context& c, const QString& p, const Fixture& f) { truncatedGroup(c, p, f.bytes.size()); }},
        {"Tone.wav", "Loudness test", [](Context& c, const QString& p, const Fixture&) { loudnessGroup(c, p); }},
    };
    return table;
}

// Linear search by name; the first match wins and nullptr means none.
const Fixture* find(const std::vector<Fixture>& fixtures, const QString& name) {
    for (const Fixture& fixture : fixtures)
        if (fixture.name == name) return &fixture;
    return nullptr;
}

}  // namespace

void run(const SelfTestCheck& check, std::stop_token stop) { run(check, tagFixtures(), std::move(stop)); }

void run(const SelfTestCheck& check, const std::vector<Fixture>& fixtures, std::stop_token stop) {
    ScratchFolder folder(QStringLiteral("CadenzoTagTest-"));
    TagBackupStore backups(folder.file(QStringLiteral("Tag Backups")));
    Context context{check, backups, png()};
    for (const Group& group : groups()) {
        // A stop is seen only between groups; a group already started runs to its end.
        if (stop.stop_requested()) return;
        const QString name = QString::fromUtf8(group.fixture);
        const QString path = folder.file(name);
        try {
            const Fixture* fixture = find(fixtures, name);
            if (!fixture)
                throw AppError(AppError::Domain::file, QStringLiteral("The test file “%1” is missing.").arg(name));
            // Each group works on a new copy of its fixture bytes, so earlier groups cannot change
            // what it starts from.
            writeFixture(path, fixture->bytes);
            group.body(context, path, *fixture);
        } catch (const std::exception& error) {
            check(QString::fromUtf8(group.failureLabel), false, errorText(error));
        }
    }
}

}  // namespace TagSelfTest

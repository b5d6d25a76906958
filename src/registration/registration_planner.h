#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/record_id.h"
#include "model/song.h"
#include "registration/reg_batch.h"
#include "registration/reg_kind.h"
#include "registration/reg_mode.h"
#include "registration/reg_settings.h"
#include "store/catalog_reader.h"

// Plans US copyright registrations: groups chosen songs into applications of the kinds
// the agency offers, with their problems, notes and deposit files. It only reads the
// catalogue (and looks at the master files' existence, size and header); it never
// changes anything, never fails and keeps no state, so callers plan again whenever the
// songs, the settings or the catalogue change.
namespace RegistrationPlanner {

// ---- Planning ----

// Whether the song counts as published: status exactly "Released", or a release date.
bool isPublished(const Song& song);

// The fixed rules: album groups (GRAM), single-work applications for the other
// released songs, unpublished groups by writers (GRUW); songs that need or can get no
// application come back in `skipped` with the reason. Batches are ordered by kind id,
// then by label.
RegPlan plan(const std::vector<Song>& songs, const CatalogReader& catalog, const RegSettings& settings);

// The plan for one mode: the fixed rules as they are (recommended mix), only the
// applications of the mode's kinds with a reason for every song left over, or one
// Standard Application per plannable song.
RegPlan plan(const std::vector<Song>& songs, RegMode mode, const CatalogReader& catalog, const RegSettings& settings);

// The same for the catalogue's songs whose ids are picked, taken in the catalogue's order;
// ids of songs that are not there are ignored. Reads each song in place, where the other
// forms take copies.
RegPlan plan(const QSet<QString>& picked, RegMode mode, const CatalogReader& catalog, const RegSettings& settings);

// What a plan leaves for the next one: the application of every song it (or a plan it took
// over from) planned alone (a released song on no album), which depends on nothing but
// that song, the catalogue and the settings. A plan of the same catalogue revision and settings takes those
// applications over instead of making them again, as long as the look at the masters'
// files they hold is younger than the file checks' own answers (FileStatus::ttl).
struct PlanMemo {
    qint64 revision = -1;  // of the catalogue planned
    RegSettings settings;
    std::chrono::steady_clock::time_point madeAt;  // when its oldest look at the files was
    QHash<RecordId, RegBatch> alone;               // by song id
};

// The same, taking over what `previous` (the memo of the last plan, or none) still holds
// good for, and leaving this plan's memo in `next`. The plan equals one made afresh.
RegPlan plan(const QSet<QString>& picked, RegMode mode, const CatalogReader& catalog, const RegSettings& settings,
             const PlanMemo* previous, PlanMemo& next);

// ---- Works and deposit files ----

// The audio types the agency accepts as deposits, lower case ("flac" is not one).
const QSet<QString>& acceptedExtensions();
// The largest file deposited unconverted, and the upload limit of one deposit file.
inline constexpr std::uint64_t maxDepositBytes = 500'000'000;

// One work of an application of `kind`, filled from the song and the catalogue.
RegWork work(const Song& song, RegKind kind, const CatalogReader& catalog, const RegSettings& settings);

// What work() looks up for a song in the catalogue's other records, looked up once for a
// song the rules look at several times.
struct WorkSources {
    QStringList writers;            // the names of the song's writers, in credit order
    std::optional<QString> master;  // the path of its master audio, when the file is there
};
WorkSources sourcesOf(const Song& song, const CatalogReader& catalog);
// The sources of many songs: the masters' files are looked at side by side on the pool.
std::vector<WorkSources> sourcesOf(const std::vector<const Song*>& songs, const CatalogReader& catalog);
RegWork work(const Song& song, const WorkSources& sources, RegKind kind, const CatalogReader& catalog,
             const RegSettings& settings);

// The year of the date in the local calendar, in decimal digits; empty without a date.
QString year(const std::optional<Date>& date);

// The first publication date of a published song: its own release date, else the
// earliest date of a release that carries it; none when neither is known.
std::optional<Date> publicationDate(const Song& song, const CatalogReader& catalog);

// Completes an application once its works are final: names every work's deposit copy
// (distinct within the batch), notes the conversions it needs, and adds the problems
// of missing masters and of too few works. Looks at file sizes and, for masters that
// must be converted, at their headers; never at the audio.
void finish(RegBatch& batch, RegKind kind);

// The deposit file name of a work: for album groups the track number (two digits at
// least) and the title's letters and digits in lower case; for the other kinds the
// title with "/" and ":" made "-". Always one safe path component.
QString depositName(const RegWork& work, RegKind kind, const QString& ext);

// The size of a 24-bit WAV copy of the audio file at `path`, from its header; none when
// the header gives no length.
std::optional<std::uint64_t> estimatedWavBytes(const QString& path);

// ---- Title list ----

// Every work of every application, one row each, with the application and its fee at
// `today`, and the new fee beside it while the new-fee day is ahead: every field quoted,
// lines ending with a line feed.
QString titleListCSV(const std::vector<RegBatch>& batches, const Date& today);

}  // namespace RegistrationPlanner

// Filling one work from the catalogue, and finishing an application: deposit names,
// conversions and the count check.
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <array>

#include "model/audio_formats.h"
#include "model/file_status.h"
#include "model/text.h"
#include "platform/media/audio_decoder.h"
#include "platform/media/media_error.h"
#include "registration/file_names.h"
#include "registration/planner_text.h"
#include "registration/registration_planner.h"

namespace RegistrationPlanner {

namespace {

// Bytes of a 24-bit integer sample in the WAV deposit copy.
constexpr std::uint64_t kWavBytesPerSample = 3;

// The wording of the authors' contribution. The few wordings there are exist once: a plan
// of many works shares them.
const QString& contributionFor(RegKind kind, bool coversRecordings, bool withLyrics) {
    // These function-local statics are built on the first call and returned by reference, so every
    // work of a plan shares one string per wording.
    static const QString music = QStringLiteral("music");
    static const QString musicAndLyrics = QStringLiteral("music, lyrics");
    static const QString recordingAndMusic = QStringLiteral("sound recording, music");
    static const QString recordingMusicAndLyrics = QStringLiteral("sound recording, music, lyrics");
    static const QString production = QStringLiteral("sound recording, performance, production");
    // Album sound recordings always get the production wording. The two PA kinds never mention the
    // recording. The other kinds add it only when the scope covers recordings. Lyrics add "lyrics"
    // for every kind except gramSR.
    switch (kind) {
        case RegKind::gramSR:
            return production;
        case RegKind::gramPA:
        case RegKind::gruwPA:
            break;
        case RegKind::gruwSR:
        case RegKind::singleApp:
        case RegKind::standardApp:
            if (coversRecordings) return withLyrics ? recordingMusicAndLyrics : recordingAndMusic;
            break;
    }
    return withLyrics ? musicAndLyrics : music;
}

// Decides whether settings.authorForRecordings joins the writers. It always does for the SR kinds,
// never for the PA kinds, and for single and standard applications it depends on the scope. The
// last return only covers a value outside the listed enumerators.
bool addsRecordingAuthor(RegKind kind, RegScope scope) {
    switch (kind) {
        case RegKind::gramSR:
        case RegKind::gruwSR:
            return true;
        case RegKind::gramPA:
        case RegKind::gruwPA:
            return false;
        case RegKind::singleApp:
        case RegKind::standardApp:
            return RegScopes::coversRecordings(scope);
    }
    return false;
}

// A missing file counts as 0 bytes. A negative size is clamped to 0 before the unsigned conversion
// so that it cannot wrap.
std::uint64_t fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? std::uint64_t(std::max<qint64>(info.size(), 0)) : 0;
}

// The extension the deposit copy of `path` gets: its own when the agency accepts it
// and it fits the upload limit; otherwise a conversion, to 24-bit WAV unless that
// copy would itself pass the limit, then to AAC.
QString depositExtension(const QString& path, const QString& ext) {
    // `ext` comes in lower-case from finish(). An accepted type within maxDepositBytes keeps its
    // own extension, and an accepted type over the limit goes straight to "m4a". A type that is
    // not accepted goes to "wav" unless the estimated WAV size passes the limit. When no estimate
    // can be made, the source's own size is used instead.
    const bool accepted = acceptedExtensions().contains(ext);
    const std::uint64_t size = fileSize(path);
    if (accepted && size <= maxDepositBytes) return ext;
    if (accepted) return QStringLiteral("m4a");
    const std::optional<std::uint64_t> wavBytes = estimatedWavBytes(path);
    const std::uint64_t outputSize = wavBytes ? *wavBytes : size;
    return outputSize > maxDepositBytes ? QStringLiteral("m4a") : QStringLiteral("wav");
}

}  // namespace

const QSet<QString>& acceptedExtensions() {
    // Entries are lower-case without the dot, and finish() lowercases the master's extension
    // before it looks one up here.
    static const QSet<QString> extensions = {"aif", "aiff", "au", "mp3", "wav", "wma", "mp4", "m4a", "m4p"};
    return extensions;
}

// Gives empty text for no date or one whose QDateTime is invalid; otherwise gives the calendar
// year of that QDateTime.
QString year(const std::optional<Date>& date) {
    if (!date) return {};
    const QDateTime local = date->toQDateTime();
    if (!local.isValid()) return {};
    // The years a catalogue holds are a few: each is written once and shared.
    constexpr int kFirst = 1900, kCount = 300;
    // The table covers 1900 to 2199. Years outside it, such as 1899 or 2200, are formatted again
    // on each call. C++ builds the static once, even across threads.
    static const std::array<QString, kCount> common = [] {
        std::array<QString, kCount> texts;
        for (int i = 0; i < kCount; ++i) texts[size_t(i)] = QString::number(kFirst + i);
        return texts;
    }();
    const int value = local.date().year();
    if (value >= kFirst && value < kFirst + kCount) return common[size_t(value - kFirst)];
    return QString::number(value);
}

// The song's own release date wins. Otherwise the earliest dated release that contains the song is
// used, releases without a date are ignored, and with no dated release the result is nullopt.
std::optional<Date> publicationDate(const Song& song, const CatalogReader& catalog) {
    if (song.dateReleased) return song.dateReleased;
    std::optional<Date> earliest;
    for (const Release& release : catalog.releasesContaining(song.id))
        if (release.releaseDate && (!earliest || *release.releaseDate < *earliest)) earliest = release.releaseDate;
    return earliest;
}

namespace {

// The names of the song's writers in credit order, read in place. With `texts`, each name
// is made a QString once for all the songs that share it.
QStringList writerNames(const Song& song, const CatalogReader& catalog, QHash<CompactText, QString>* texts = nullptr) {
    // Positions come from the catalogue index in credit order. Credits that are not writers are
    // skipped, so the reserve can exceed the final count.
    const RecordList<Credit>& credits = catalog.credits();
    const auto& positions = catalog.index().positionsOf<Credit>(song.id);
    QStringList names;
    names.reserve(qsizetype(positions.size()));
    for (const RecordSlot slot : positions) {
        const Credit& credit = credits[slot];
        if (!credit.isWriter()) continue;
        if (!texts) {
            names.append(credit.name);
            continue;
        }
        // The first song with a given name converts it to a QString; later songs with the same
        // name reuse that string.
        auto it = texts->find(credit.name);
        if (it == texts->end()) it = texts->insert(credit.name, credit.name.toQString());
        names.append(*it);
    }
    return names;
}

// The path of the song's master audio, whether or not the file is there.
std::optional<QString> masterPath(const Song& song, const CatalogReader& catalog) {
    const std::optional<FileLink> master = catalog.masterAudio(song.id);
    return master ? std::optional<QString>(master->path) : std::nullopt;
}

}  // namespace

// If the master's path does not exist on disk, the path is dropped, so the work counts as having
// no master audio.
WorkSources sourcesOf(const Song& song, const CatalogReader& catalog) {
    WorkSources sources{writerNames(song, catalog), masterPath(song, catalog)};
    if (sources.master && !FileStatus::shared().exists(*sources.master)) sources.master.reset();
    return sources;
}

// Gives the same result per song as the single-song form, in input order. The difference is that
// writer names share one cache, and file existence is asked once through existsAll.
std::vector<WorkSources> sourcesOf(const std::vector<const Song*>& songs, const CatalogReader& catalog) {
    std::vector<WorkSources> sources;
    sources.reserve(songs.size());
    QStringList masters;
    masters.reserve(qsizetype(songs.size()));
    QHash<CompactText, QString> names;
    for (const Song* song : songs) {
        sources.push_back({writerNames(*song, catalog, &names), masterPath(*song, catalog)});
        // A song without a master link adds an empty path, so `masters` stays index-aligned with
        // `sources` for the reset loop below.
        masters.append(sources.back().master.value_or(QString()));
    }
    // Missing masters are the rule in a large catalogue: ask about them all at once.
    const std::vector<char> there = FileStatus::shared().existsAll(masters);
    // This loop depends on existsAll giving one entry per path, in the same order.
    for (size_t i = 0; i < sources.size(); ++i)
        if (!there[i]) sources[i].master.reset();
    return sources;
}

// Gathers this one song's sources, then builds the work from them.
RegWork work(const Song& song, RegKind kind, const CatalogReader& catalog, const RegSettings& settings) {
    return work(song, sourcesOf(song, catalog), kind, catalog, settings);
}

RegWork work(const Song& song, const WorkSources& sources, RegKind kind, const CatalogReader& catalog,
             const RegSettings& settings) {
    RegWork work;
    work.song = song;
    work.title = song.displayTitle();

    // The recordings author is added at most once; the check ignores case and compares NFC forms.
    // Writers {"Ana"} with author "ana" stay {"Ana"}.
    QStringList authors = sources.writers;
    if (addsRecordingAuthor(kind, settings.scope)) {
        const bool listed = std::any_of(authors.begin(), authors.end(), [&](const QString& name) {
            return planner_text::sameIgnoringCase(name, settings.authorForRecordings);
        });
        if (!listed) authors.append(settings.authorForRecordings);
    }
    // Kinds that do not add the recordings author still fall back to it when the song has no
    // writers, so the list always has an entry.
    if (authors.isEmpty()) authors.append(settings.authorForRecordings);
    work.authors = authors;
    work.contribution = contributionFor(kind, RegScopes::coversRecordings(settings.scope), !song.lyrics.isEmpty());

    // The completion year comes from the first date present among mastered, created and recorded.
    std::optional<Date> completed = song.dateMastered;
    if (!completed) completed = song.dateCreated;
    if (!completed) completed = song.dateRecorded;
    work.yearCompleted = year(completed);
    // Only the song's own release date is taken here; publicationDate() also looks through the
    // releases.
    work.publicationDate = song.dateReleased;

    work.file = sources.master;

    // An empty year from year() is what triggers this note.
    if (work.yearCompleted.isEmpty())
        work.notes.append(QStringLiteral("Year of completion unknown — add a Created or Mastered date."));
    const QList<SampleClearance> samples = catalog.samplesFor(song.id);
    if (!samples.isEmpty()) {
        // This local `sources` shadows the parameter of the same name until the end of the block.
        QStringList sources;
        for (const SampleClearance& sample : samples)
            sources.append(sample.sourceTitle + QStringLiteral(" by ") + sample.sourceArtist);
        work.notes.append(
            QStringLiteral("Contains samples: exclude them under Limitation of Claim (“material excluded: sampled "
                           "material from ") +
            sources.join(QStringLiteral("; ")) + QStringLiteral("”)."));
    }
    if (!song.altTitles.isEmpty())
        work.notes.append(QStringLiteral("Alternate titles to list: ") + song.altTitles.join(QStringLiteral(", ")));
    return work;
}

// Album kinds get the track number padded to two digits, followed by only the letters and digits
// of the lowercased title. Track 3 "Blue Sky!" gives "03bluesky", and a work with no track number
// starts with "00".
QString depositName(const RegWork& work, RegKind kind, const QString& ext) {
    if (kind == RegKind::gramSR || kind == RegKind::gramPA) {
        QString stem = QStringLiteral("%1").arg(work.track.value_or(0), 2, 10, QLatin1Char('0'));
        for (const char32_t c : work.title.toLower().toUcs4()) {
            if (!QChar::isLetterOrNumber(c)) continue;
            stem += QString::fromUcs4(&c, 1);
        }
        return FileNames::component(stem, ext, QStringLiteral("00"));
    }
    // Other kinds keep the title readable, with slashes and colons turned into hyphens: "A/B: C"
    // becomes "A-B- C" before cleanComponent.
    QString stem = work.title;
    stem.replace(u'/', u'-').replace(u':', u'-');
    return FileNames::component(stem, ext, QStringLiteral("Untitled"));
}

// The size is frames × channels × 3 bytes: 10,000,000 stereo frames give 60,000,000. The result is
// nullopt when decoding fails, the frame count is negative or there are no channels.
std::optional<std::uint64_t> estimatedWavBytes(const QString& path) {
    try {
        const AudioDecoder decoder(path);
        const AudioDecoder::Format& format = decoder.format();
        if (format.estimatedFrames < 0 || format.channels <= 0) return std::nullopt;
        return std::uint64_t(format.estimatedFrames) * std::uint64_t(format.channels) * kWavBytesPerSample;
    } catch (const MediaError&) {
        return std::nullopt;
    }
}

// Works are handled in order. A work with no master gets a batch problem and no deposit name. The
// others get a deposit extension, a name and, when converted, a note. An empty batch reports only
// the too-few problem.
void finish(RegBatch& batch, RegKind kind) {
    const auto tooFew = [kind] {
        return QStringLiteral("Needs at least ") + QString::number(RegKinds::minimum(kind)) + QStringLiteral(" works.");
    };
    if (batch.works.empty()) {
        batch.problems.append(tooFew());
        return;
    }
    QSet<QString> taken;  // deposit names of the batch; one work alone takes any
    for (RegWork& work : batch.works) {
        if (!work.file) {
            batch.problems.append(QStringLiteral("“") + work.title +
                                  QStringLiteral("” has no master audio linked (needed for the deposit copy)."));
            continue;
        }
        const QString ext = AudioFormats::pathExtension(*work.file).toLower();
        const QString depositExt = depositExtension(*work.file, ext);
        // With two or more works, names are made unique within the batch ignoring case: two works
        // titled "Intro" give "Intro.wav" and "Intro-2.wav".
        work.depositName = batch.works.size() == 1 ? depositName(work, kind, depositExt)
                                                   : FileNames::unique(depositName(work, kind, depositExt), taken);
        if (depositExt != ext) {
            // The reason mirrors depositExtension: an accepted type is converted only because of
            // its size, and any other type because it is not accepted.
            const QString reason = acceptedExtensions().contains(ext)
                                       ? QStringLiteral("over 500 MB")
                                       : u'.' + ext + QStringLiteral(" is not an accepted deposit type");
            work.notes.append(QStringLiteral("Deposit copy will be converted to .") + depositExt +
                              QStringLiteral(" (") + reason + QStringLiteral("). Your master is not changed."));
        }
    }
    // The count is checked after naming, so a batch that is too small still has deposit names and
    // notes for its works.
    if (batch.works.size() < RegKinds::minimum(kind)) batch.problems.append(tooFew());
}

}  // namespace RegistrationPlanner

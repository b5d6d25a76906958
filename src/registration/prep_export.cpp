// The dated prep folder: room asked for first, the checklist written first as "not
// complete", deposit copies made side by side, worksheets, plan and the caller's documents,
// then the checklist again, naming whatever could not be made.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "exchange/csv.h"
#include "model/audio_formats.h"
#include "platform/error.h"
#include "platform/free_space.h"
#include "platform/media/audio_decoder.h"
#include "platform/parallel.h"
#include "platform/safe_save.h"
#include "platform/system_error_text.h"
#include "registration/file_names.h"
#include "registration/registration_export.h"

namespace RegistrationExport {

namespace {

const QString kChecklistName = QStringLiteral("00 START HERE - Checklist.txt");
const QString kPlanName = QStringLiteral("Registration Plan.pdf");
const QString kWorksheetName = QStringLiteral("Worksheet.csv");

// One work of the plan and what became of its deposit copy.
struct DepositJob {
    const RegWork* work = nullptr;
    size_t batch = 0;
    QString place;                        // "01 Single - X/x.wav" in the dated folder; empty: no deposit
    QString destination;                  // the whole path, once the batch folder is made
    QString refusal;                      // set when the name cannot be used as given
    std::optional<DepositResult> result;  // none: not made (no master, or never started)
    QString error;
};

// Exports in one minute that a folder name tells apart: " (2)" up to this.
constexpr int kMaxSameMinute = 999;
// What a converted copy in AAC takes per second of audio (256 kb/s).
constexpr double kAacBytesPerSecond = 256'000.0 / 8;
// Bytes of a 24-bit sample in a converted WAV copy.
constexpr std::int64_t kWavBytesPerSample = 3;
// The documents' share per work, generously: its worksheet row, its lines in the checklist
// and the plan document, and the caller's title list.
constexpr std::int64_t kDocumentBytesPerWork = 2'000;

std::filesystem::path fsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Why a file or folder could not be made, in the user's words.
QString causeOf(const std::error_code& error) { return SystemErrorText::causeOrDescription(error.value()); }
QString causeOf(const std::exception& error) {
    if (const auto* save = dynamic_cast<const SaveError*>(&error)) return save->cause();
    return errorText(error);
}

// Creates the folder with any missing parents; why it could not, else none.
std::optional<QString> makeFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(fsPath(path), error);
    if (!error) return std::nullopt;
    return causeOf(error);
}

// A new folder for this export in `parent` (made when missing): the dated name, or that
// name with " (2)", " (3)", … when an earlier export has it, so nothing earlier is ever
// written into. Making a folder fails for a name that exists, so two exports never share
// one. Sets `path` to the folder made (or the one tried) and returns why none could be made.
std::optional<QString> makeNewFolder(const QString& parent, const Date& now, QString& path) {
    const QString base = datedFolderName(now);
    path = QDir(parent).filePath(base);
    if (const auto error = makeFolder(parent)) return error;
    for (int n = 1; n <= kMaxSameMinute; ++n) {
        path = QDir(parent).filePath(n == 1 ? base : base + QStringLiteral(" (") + QString::number(n) + u')');
        std::error_code error;
        if (std::filesystem::create_directory(fsPath(path), error)) return std::nullopt;
        if (error) return causeOf(error);
    }
    return QStringLiteral("There are too many exports in this minute.");
}

// A name made by finishing the batch is one safe component; one handed in otherwise
// must not lead outside the batch folder.
bool isPlainFileName(const QString& name) {
    return FileNames::component(name, {}, {}) == name && name != u"." && name != u"..";
}

// The deposits of every work, placed in their batch folders by name.
std::vector<DepositJob> depositJobs(const std::vector<RegBatch>& batches, const QStringList& folderNames) {
    std::vector<DepositJob> jobs;
    for (size_t b = 0; b < batches.size(); ++b) {
        QSet<QString> taken;
        for (const RegWork& w : batches[b].works) {
            DepositJob job;
            job.work = &w;
            job.batch = b;
            if (w.file && !w.depositName.isEmpty()) {
                job.place = folderNames[qsizetype(b)] + u'/' + w.depositName;
                if (!isPlainFileName(w.depositName))
                    job.refusal = QStringLiteral("“%1” is not a plain file name.").arg(w.depositName);
                else if (taken.contains(FileNames::foldedKey(w.depositName)))
                    job.refusal = QStringLiteral("another work of this application already uses the name “%1”.")
                                      .arg(w.depositName);
                taken.insert(FileNames::foldedKey(w.depositName));
            }
            jobs.push_back(std::move(job));
        }
    }
    return jobs;
}

// About how many bytes the deposit copy of `source` named `place` takes: a plain copy the
// master's size; a conversion what the master's header says the audio lasts, as 24-bit
// WAV or as AAC; the master's size when the header tells no length.
std::int64_t depositBytes(const QString& source, const QString& place) {
    const std::int64_t size = std::max<qint64>(QFileInfo(source).size(), 0);
    const QString to = AudioFormats::pathExtension(place).toLower();
    if (AudioFormats::pathExtension(source).toLower() == to) return size;
    try {
        const AudioDecoder decoder(source);
        const AudioDecoder::Format& format = decoder.format();
        if (format.estimatedFrames < 0 || format.channels <= 0 || format.sampleRate <= 0) return size;
        if (to == u"m4a") return std::int64_t(double(format.estimatedFrames) / format.sampleRate * kAacBytesPerSecond);
        return format.estimatedFrames * format.channels * kWavBytesPerSample;
    } catch (const std::exception&) {
        return size;  // the copy itself will say what is wrong with the master
    }
}

void makeDepositOf(DepositJob& job, std::stop_token stop) {
    if (job.destination.isEmpty() || stop.stop_requested()) return;
    try {
        job.result = makeDeposit(*job.work->file, job.destination, stop);
    } catch (const std::exception& e) {
        job.error = errorText(e);
    }
}

}  // namespace

Summary exportPlan(const std::vector<RegBatch>& batches, const std::vector<RegSkip>& skipped,
                   const RegSettings& settings, const QString& parentFolder, const Work& work, const Progress& progress,
                   const Date& now, const std::vector<Document>& documents) {
    Summary summary;
    QStringList folderNames;
    for (size_t b = 0; b < batches.size(); ++b) folderNames.append(batchFolderName(int(b + 1), batches[b]));
    std::vector<DepositJob> jobs = depositJobs(batches, folderNames);
    const QByteArray firstChecklist = checklist(batches, settings, skipped, now, {.finished = false}).toUtf8();

    // What killed exports left beside this one goes first: it may be the room this one needs.
    removeLeftovers(parentFolder);

    // Room first: an export that would fill the disk halfway makes nothing.
    std::int64_t needed = 2 * firstChecklist.size() + std::int64_t(jobs.size()) * kDocumentBytesPerWork;
    for (const DepositJob& job : jobs) {
        if (work.stopped()) {
            summary.cancelled = true;
            return summary;
        }
        if (!job.place.isEmpty() && job.refusal.isEmpty()) needed += depositBytes(*job.work->file, job.place);
    }
    try {
        FreeSpace::require(parentFolder, needed, QStringLiteral("The Copyright Prep folder"));
    } catch (const FreeSpace::NotEnoughSpace& e) {
        summary.folder = QDir(parentFolder).filePath(datedFolderName(now));
        summary.error = errorText(e);
        return summary;
    }

    // A folder that cannot be made is reported once, with the reason, not on every work in it.
    if (const auto error = makeNewFolder(parentFolder, now, summary.folder)) {
        summary.error =
            QStringLiteral("The folder “%1” couldn't be created. ").arg(QFileInfo(summary.folder).fileName()) + *error;
        return summary;
    }
    const QDir folder(summary.folder);
    // The checklist's first word: the folder is not complete until it is written again at
    // the end.
    try {
        SafeSave::write(folder.filePath(kChecklistName), firstChecklist);
    } catch (const std::exception& e) {
        summary.error = errorText(e);
        folder.rmdir(summary.folder);  // still empty
        return summary;
    }
    summary.markedIncomplete = true;

    QStringList missing;  // for the checklist's last word
    std::vector<bool> folderMade(batches.size(), true);
    for (size_t b = 0; b < batches.size(); ++b) {
        const QString& name = folderNames[qsizetype(b)];
        if (const auto error = makeFolder(folder.filePath(name))) {
            summary.failed.append(name + QStringLiteral(": the folder couldn't be created. ") + *error);
            missing.append(name + QStringLiteral("/: the folder couldn't be created. ") + *error);
            folderMade[b] = false;
        }
    }
    for (DepositJob& job : jobs)
        if (!job.place.isEmpty() && job.refusal.isEmpty() && folderMade[job.batch])
            job.destination = folder.filePath(job.place);

    const int total = int(jobs.size());
    const auto report = [&](int done, const QString& text) {
        work.report(size_t(done), size_t(total));
        if (progress) progress(done, total, text);
    };
    if (total > 0) report(0, jobs.front().work->title);
    // Conversions are bounded by the pool; the results are taken in plan order.
    Parallel::ordered(
        jobs.size(), Parallel::poolSize(), [&](size_t i) { makeDepositOf(jobs[i], work.stop); },
        [&](size_t i) {
            if (i + 1 < jobs.size()) report(int(i + 1), jobs[i + 1].work->title);
        },
        work.stop);

    // Every copy that is under its upload name counts, also one finished after a stop. The
    // works of a folder that could not be made were not tried: the folder's line says so.
    for (const DepositJob& job : jobs) {
        if (!folderMade[job.batch]) continue;
        const QString& title = job.work->title;
        QString reason;
        if (!job.refusal.isEmpty())
            reason = job.refusal;
        else if (!job.error.isEmpty())
            reason = job.error;
        else if (job.result == DepositResult::cancelled)
            reason = QStringLiteral("the copy was stopped before it was complete.");
        if (!reason.isEmpty()) {
            summary.failed.append(title + QStringLiteral(": ") + reason);
            missing.append(job.place + QStringLiteral(": ") + reason);
        } else if (job.result) {
            ++summary.deposits;
            if (*job.result == DepositResult::converted) ++summary.converted;
        }
    }
    if (work.stopped()) {
        summary.cancelled = true;
        return summary;
    }

    const auto save = [&](const QString& name, const std::function<QByteArray()>& bytes) {
        try {
            SafeSave::write(folder.filePath(name), bytes());
        } catch (const std::exception& e) {
            const QString line = name + QStringLiteral(": ") + causeOf(e);
            summary.notWritten.append(line);
            missing.append(line);
        }
    };
    for (size_t b = 0; b < batches.size(); ++b) {
        if (!folderMade[b]) continue;
        save(folderNames[qsizetype(b)] + u'/' + kWorksheetName, [&] {
            QList<QStringList> rows;
            for (QStringList& row : worksheetRows(batches[b], settings)) rows.append(std::move(row));
            return CSV::write(worksheetHeader(), rows).toUtf8();
        });
    }
    save(kPlanName, [&] { return planPDF(batches, settings, now); });
    for (const Document& document : documents) save(document.name, document.bytes);

    // The last word: the whole checklist, with what is missing. When even this cannot be
    // written, the first one stays and still says the folder is not complete.
    try {
        SafeSave::write(folder.filePath(kChecklistName),
                        checklist(batches, settings, skipped, now, {.finished = true, .missing = missing}).toUtf8());
        summary.markedIncomplete = false;
    } catch (const std::exception& e) {
        summary.notWritten.append(kChecklistName + QStringLiteral(": ") + causeOf(e));
    }
    report(total, QStringLiteral("Done"));
    return summary;
}

}  // namespace RegistrationExport

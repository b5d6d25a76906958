// The dated prep folder: deposit copies made side by side, worksheets, checklist and plan.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>
#include <optional>

#include "exchange/csv.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "registration/file_names.h"
#include "registration/registration_export.h"

namespace RegistrationExport {

namespace {

// One work of the plan and what became of its deposit copy.
struct DepositJob {
    const RegWork* work = nullptr;
    QString destination;                  // empty: no deposit for this work
    QString refusal;                      // set when the name cannot be used as given
    std::optional<DepositResult> result;  // none: not made (no master, or never started)
    QString error;
};

// Exports in one minute that a folder name tells apart: " (2)" up to this.
constexpr int kMaxSameMinute = 999;

std::filesystem::path fsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString reasonOf(const std::error_code& error) { return QString::fromLocal8Bit(error.message().c_str()); }

// Creates the folder with any missing parents; why it could not, else none.
std::optional<QString> makeFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(fsPath(path), error);
    if (!error) return std::nullopt;
    return reasonOf(error);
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
        if (error) return reasonOf(error);
    }
    return QStringLiteral("too many exports in this minute");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A name made by finishing the batch is one safe component; one handed in otherwise
// must not lead outside the batch folder.
bool isPlainFileName(const QString& name) {
    return FileNames::component(name, {}, {}) == name && name != u"." && name != u"..";
}

// The deposits of every work; none into a folder that could not be made (an empty name).
std::vector<DepositJob> depositJobs(const std::vector<RegBatch>& batches, const QStringList& folders) {
    std::vector<DepositJob> jobs;
    for (size_t b = 0; b < batches.size(); ++b) {
        QSet<QString> taken;
        for (const RegWork& w : batches[b].works) {
            DepositJob job;
            job.work = &w;
            if (w.file && !w.depositName.isEmpty() && !folders[qsizetype(b)].isEmpty()) {
                if (!isPlainFileName(w.depositName))
                    job.refusal = QStringLiteral("“%1” is not a plain file name.").arg(w.depositName);
                else if (taken.contains(FileNames::foldedKey(w.depositName)))
                    job.refusal = QStringLiteral("another work of this application already uses the name “%1”.")
                                      .arg(w.depositName);
                else
                    job.destination = folders[qsizetype(b)] + u'/' + w.depositName;
                taken.insert(FileNames::foldedKey(w.depositName));
            }
            jobs.push_back(std::move(job));
        }
    }
    return jobs;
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
                   const Date& now) {
    Summary summary;
    // A folder that cannot be made is reported once, with the reason, not on every work in it.
    if (const auto error = makeNewFolder(parentFolder, now, summary.folder)) {
        summary.error =
            QStringLiteral("Couldn't create the folder “%1”: %2.").arg(QFileInfo(summary.folder).fileName(), *error);
        return summary;
    }
    QStringList folders;
    for (size_t b = 0; b < batches.size(); ++b) {
        const QString name = batchFolderName(int(b + 1), batches[b]);
        folders.append(QDir(summary.folder).filePath(name));
        if (const auto error = makeFolder(folders.back())) {
            summary.failed.append(name + QStringLiteral(": the folder couldn't be created (") + *error + u')');
            folders.back().clear();
        }
    }

    std::vector<DepositJob> jobs = depositJobs(batches, folders);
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

    // Every copy that is under its upload name counts, also one finished after a stop.
    for (const DepositJob& job : jobs) {
        const QString& title = job.work->title;
        if (!job.refusal.isEmpty()) {
            summary.failed.append(title + QStringLiteral(": ") + job.refusal);
        } else if (!job.error.isEmpty()) {
            summary.failed.append(title + QStringLiteral(": ") + job.error);
        } else if (job.result == DepositResult::cancelled) {
            summary.failed.append(title + QStringLiteral(": the copy was stopped before it was complete."));
        } else if (job.result) {
            ++summary.deposits;
            if (*job.result == DepositResult::converted) ++summary.converted;
        }
    }
    if (work.stopped()) {
        summary.cancelled = true;
        return summary;
    }

    for (size_t b = 0; b < batches.size(); ++b) {
        if (folders[qsizetype(b)].isEmpty()) continue;
        QList<QStringList> rows;
        for (QStringList& row : worksheetRows(batches[b], settings)) rows.append(std::move(row));
        writeFile(QDir(folders[qsizetype(b)]).filePath(QStringLiteral("Worksheet.csv")),
                  CSV::write(worksheetHeader(), rows).toUtf8());
    }
    const QDir folder(summary.folder);
    writeFile(folder.filePath(QStringLiteral("00 START HERE - Checklist.txt")),
              checklist(batches, settings, skipped, now).toUtf8());
    writeFile(folder.filePath(QStringLiteral("Registration Plan.pdf")), planPDF(batches, settings, now));
    report(total, QStringLiteral("Done"));
    return summary;
}

}  // namespace RegistrationExport

#include "random_services.h"

#include <QFileInfo>

#include "action_log.h"
#include "random_files.h"

namespace {

// How often a panel is cancelled rather than answered.
constexpr double kCancelled = 0.15;

QString clipped(const QString& text) { return text.size() > 60 ? text.left(59) + QChar(0x2026) : text; }

void heard(const QString& what) { ActionLog::note(QStringLiteral("    … ") + what); }

QString answered(const std::optional<QString>& path) {
    return path ? QStringLiteral("“") + QFileInfo(*path).fileName() + QStringLiteral("”") : QStringLiteral("cancelled");
}

}  // namespace

bool RandomServices::confirm(const Alert& alert) {
    // A one-button notice has only the one answer; what destroys data is agreed to less often,
    // so that a run goes on over a catalogue for a while after it was offered.
    const bool yes = alert.cancelText.isEmpty() || chance(alert.destructive ? 0.3 : 0.5);
    heard(QStringLiteral("question “") + clipped(alert.message) + QStringLiteral("” answered ") +
          (yes ? QStringLiteral("“") + alert.acceptText + QStringLiteral("”") : QStringLiteral("Cancel")));
    if (yes && accepted) accepted(alert);
    return yes;
}

std::optional<QString> RandomServices::openFile(const OpenSpec& spec) {
    const std::optional<QString> path = !files_ || chance(kCancelled) ? std::nullopt : fileFor(spec);
    heard(QStringLiteral("open panel “") + clipped(spec.message) + QStringLiteral("” answered ") + answered(path));
    return path;
}

QStringList RandomServices::openFiles(const QString& message) {
    QStringList chosen;
    if (files_ && !chance(kCancelled)) {
        if (chance(0.2)) chosen << files_->mastersFolder;
        for (int n = std::uniform_int_distribution<int>(1, 3)(random_); n > 0; --n) chosen << oneOf(files_->masters);
        chosen.removeDuplicates();
    }
    QStringList names;
    for (const QString& path : chosen) names << QFileInfo(path).fileName();
    heard(QStringLiteral("open panel “") + clipped(message) + QStringLiteral("” answered ") +
          (chosen.isEmpty() ? QStringLiteral("cancelled") : names.join(QStringLiteral(", "))));
    return chosen;
}

std::optional<QString> RandomServices::saveFile(const SaveSpec& spec) {
    const std::optional<QString> path =
        !files_ || chance(kCancelled) ? std::nullopt : std::optional<QString>(files_->savePath(spec.name));
    heard(QStringLiteral("save panel “") + spec.name + QStringLiteral("” answered ") + answered(path));
    return path;
}

std::optional<QString> RandomServices::fileFor(const OpenSpec& spec) {
    if (spec.folders) {
        // A folder to read masters from, or one to write into.
        return spec.message.contains(QStringLiteral("audio"), Qt::CaseInsensitive) ? files_->mastersFolder
                                                                                   : files_->newOutputFolder();
    }
    if (spec.anyItem) return chance(0.8) ? oneOf(files_->masters) : files_->mastersFolder;
    // Mostly the file the panel means; now and then the other sheet, as users pick the wrong one.
    const bool royalties = spec.message.contains(QStringLiteral("royalt"), Qt::CaseInsensitive);
    const bool wrongSheet = chance(0.1);
    QStringList candidates = {files_->backup, files_->catalogue, files_->artworkPng, files_->artworkJpeg};
    candidates << (royalties != wrongSheet ? files_->statement : files_->songsSheet) << files_->masters;
    QStringList fitting;
    for (const QString& path : candidates)
        if (FileTypes::accepts(spec.types, path)) fitting << path;
    if (fitting.isEmpty()) return std::nullopt;
    return oneOf(fitting);
}

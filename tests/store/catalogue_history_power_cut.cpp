// The power going during a step of the program: what the disk then holds (PowerCut's strict
// disk: every write since a file's last flush lost or torn, a folder's names as its last flush
// found them) against what the program made sure of before it went.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "catalogue_history.h"
#include "platform/parallel.h"

namespace catalogue_history {

namespace {

QByteArray heldBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of the catalogue file and its journal (its index, made anew by any open, aside).
std::map<QString, QByteArray> catalogueBytes(const QString& database) {
    std::map<QString, QByteArray> bytes = catalogue_files::read(database);
    std::erase_if(bytes, [](const auto& file) { return file.first.endsWith(QStringLiteral("-shm")); });
    return bytes;
}

}  // namespace

void History::cutDuring(Step kind, void (History::*run)()) {
    const Model before = model_;
    const QString catalogueBefore = catalogue_;
    const std::map<QString, QByteArray> filesBefore =
        model_.place == Place::unmounted ? std::map<QString, QByteArray>() : catalogueBytes(file());
    // Before the step, everything was on the disk: what may be lost is the step's.
    const std::size_t durable = model_.uncertain ? model_.mayHoldFrom : std::max<std::size_t>(model_.held_.size(), 1) - 1;
    const int resets = historyResets_;
    const bool ownBefore = model_.running && !model_.temporary;
    // Where the power goes: after any of the calls the step makes (half the time), after one of
    // its first flushes of a folder, where a wrong order of flushes shows (a quarter), or just
    // after it was done (a quarter).
    switch (random_() % 4) {
        case 0:
            break;
        case 1:
            layer_->cutAfter(1 + random_() % 4, PowerCut::Event::Kind::flushFolder);
            break;
        default:
            layer_->cutAfter(1 + random_() % std::max<std::size_t>(mostCalls_[std::size_t(kind)], 8));
            break;
    }
    (this->*run)();
    const bool reported = !layer_->isCut();
    const bool ownDuring = ownBefore || (model_.running && !model_.temporary) || kind == Step::restoreIntoOwn;
    const bool damagedUnderIt = model_.damagedWhileRunning;
    layer_->cut();
    // The program ends with the power; what its close writes goes nowhere.
    store_.reset();
    Parallel::drain();
    layer_->restoreDurable();
    model_.running = false;
    model_.temporary = false;
    model_.judging = false;
    model_.damagedWhileRunning = false;
    watchingUnchanged_ = false;
    checkedBackups_.clear();
    ledger_.pruneMayBeUndone();

    // What the step reported done is on the disk.
    if (reported) {
        for (const Promise& promise : promises_) {
            EXPECT_EQ(heldBytes(promise.path), promise.bytes)
                << promise.what << ", reported done, was lost at the power cut: " << promise.path.toStdString()
                << (QFileInfo(promise.path).exists() ? " (other bytes there)"
                                                     : QFileInfo(promise.path).dir().exists() ? " (not there)"
                                                                                              : " (nor its folder)");
        }
    }
    // A backup is named only once its bytes are on the disk; one reported made is there.
    for (const QString& path : std::as_const(notedBackups_)) {
        if (!QFileInfo(path).isFile()) {
            EXPECT_FALSE(reported && reportedBackups_.contains(path))
                << "a backup reported made was lost at the power cut: " << path.toStdString();
            ledger_.forget(path);
            continue;
        }
        EXPECT_TRUE(ledger_.holdsItsBytes(path))
            << "a backup under its name lost bytes at the power cut: " << path.toStdString();
    }

    if (before.place == Place::unmounted || !ownDuring) {
        // The user's catalogue was not written: as it was.
        model_ = before;
        model_.running = model_.temporary = model_.judging = model_.damagedWhileRunning = false;
        catalogue_ = catalogueBefore;
        if (before.place != Place::unmounted) {
            EXPECT_TRUE(catalogueBytes(file()) == filesBefore)
                << "the user's catalogue changed by a step that did not open it";
        }
        return;
    }
    if (!QFileInfo::exists(file())) {
        EXPECT_TRUE(madeNewCatalogue_) << "the catalogue's file was lost at the power cut";
        setHeld(Held::missing);
        return;
    }
    const auto fileBefore = filesBefore.find(file());
    if (kind == Step::restoreIntoOwn && fileBefore != filesBefore.end() && heldBytes(file()) == fileBefore->second) {
        // The restore's new file never took the catalogue's name.
        EXPECT_FALSE(reported && promisedFrom_) << "a restore reported done was lost at the power cut";
        model_ = before;
        model_.running = model_.temporary = model_.judging = model_.damagedWhileRunning = false;
        catalogue_ = catalogueBefore;
        return;
    }
    // Written: the journal may hold the newest songs, and which of them are on the disk is the
    // disk's to say, from those the program last made sure of.
    const bool replaced = kind == Step::restoreIntoOwn;
    if (model_.held != Held::damaged || replaced) model_.held = Held::killed;
    if (damagedUnderIt) setHeld(Held::damaged);
    if (replaced) model_.shortened = model_.keyFlipped = false;
    model_.uncertain = true;
    model_.fileNeedsJournal = true;
    model_.mayHoldFrom = resets == historyResets_ && !replaced ? durable : 0;
    if (replaced) model_.mayHoldFrom = std::max<std::size_t>(model_.held_.size(), 1) - 1;
    if (reported && promisedFrom_) model_.mayHoldFrom = std::max(model_.mayHoldFrom, *promisedFrom_);
    // Whether the note of a new catalogue, or of its dismissal, reached the disk.
    if (madeNewCatalogue_ || kind == Step::restore || replaced) model_.newNotice = Notice::unknown;
}

}  // namespace catalogue_history

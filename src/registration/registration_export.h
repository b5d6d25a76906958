#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

#include "platform/date.h"
#include "platform/work.h"
#include "registration/reg_batch.h"
#include "registration/reg_settings.h"

// Writes a registration plan to disk as a dated "Copyright Prep" folder: one folder per
// application with its deposit copies and worksheet, the checklist and the plan
// document. Nothing is filed or sent anywhere; masters are only read.
namespace RegistrationExport {

// What one export did.
struct Summary {
    QString folder;          // the dated folder
    int deposits = 0;        // deposit copies written under their upload names
    int converted = 0;       // how many of them are conversions
    QStringList failed;      // "title: reason", one line per deposit that was not made
    bool cancelled = false;  // the export was stopped before it ended
    // Why nothing could be exported (no room for it, or the dated folder or its first
    // checklist could not be made); empty otherwise.
    QString error;
    // "name: reason" for each document of the folder that could not be written (a
    // worksheet by its batch folder, "01 Single - X/Worksheet.csv").
    QStringList notWritten;
    // Whether the checklist in the folder still says the folder is incomplete: the export
    // was stopped, or its last word could not be written.
    bool markedIncomplete = false;

    // Everything the plan asked for is in the folder.
    bool complete() const { return error.isEmpty() && !cancelled && failed.isEmpty() && notWritten.isEmpty(); }
};

// A document the caller adds to the dated folder (the screen's title list): its name, and
// its bytes made on the exporting thread.
struct Document {
    QString name;
    std::function<QByteArray()> bytes;
};

// Called on the exporting thread: works done, works in all, the title being made
// (then "Done").
using Progress = std::function<void(int done, int total, const QString& text)>;

// Makes the dated folder "Copyright Prep yyyy-MM-dd HH.mm" inside `parentFolder` (with
// " (2)", " (3)", … after the name when an earlier export has it, so nothing earlier is
// written into) and fills it.
//
// First it removes what exports killed half-way left beside it (removeLeftovers), then asks
// the disk for room for the deposit copies (the masters' sizes, or what a conversion makes
// of them) and the documents; without it nothing is made and `error` gives the figures. The checklist is written first, saying the folder is not complete
// yet, so a folder left by a stop, a crash or a kill says so where the user starts
// reading; it is written again last, whole, and then names whatever could not be made.
//
// Deposit copies are made side by side (a bounded number at once) and written under a
// temporary name, renamed only when complete; a copy that fails or is stopped leaves
// nothing under its upload name and is reported on its work. When the stop token fires,
// no further copy is started, copies under way are abandoned, and the export returns with
// `cancelled` set, without the other documents. A dated folder that cannot be made ends
// the export with `error` (`folder` naming the one tried); an application's folder that
// cannot be made is one line of `failed`, and its works are not tried. The worksheets,
// the plan document and the caller's `documents` are written after the copies, each
// through the checked save; one that cannot be written is a line of `notWritten`.
Summary exportPlan(const std::vector<RegBatch>& batches, const std::vector<RegSkip>& skipped,
                   const RegSettings& settings, const QString& parentFolder, const Work& work = {},
                   const Progress& progress = {}, const Date& now = Date::now(),
                   const std::vector<Document>& documents = {});

// Removes what exports killed half-way left hidden in the dated folders inside `parentFolder`
// and in their application folders: partial deposit copies and documents, each only under the
// checked save's own temporary name and only from before this process
// (SafeSave::removeLeftovers). exportPlan() does this first, so a folder's leftovers go when
// an export is next made beside it. Returns how many went; a folder listing per folder, so
// off the main thread.
int removeLeftovers(const QString& parentFolder);

// ---- Deposit copies ----

enum class DepositResult { copied, converted, cancelled };

// Makes one deposit copy at `destination`: a plain copy when the extensions agree
// (ignoring case), else a conversion: ".m4a" becomes AAC at 256 kb/s (at most 48 kHz),
// any other extension 24-bit WAV at the source's rate. An existing file at the
// destination is removed first. The copy is made under a hidden name beside the
// destination (SafeSaveFile), every write checked, a conversion read back, and renamed
// when complete and on disk. Throws AppError (MediaError when the audio cannot be read or
// encoded, SaveError when the copy cannot be saved, a full disk among the causes) and
// leaves no file at the destination on failure or stop.
// `stop` is checked between blocks of audio or bytes.
DepositResult makeDeposit(const QString& source, const QString& destination, std::stop_token stop = {});

// ---- Names and worksheets ----

// "GRAM-SR", "GRAM-PA", "GRUW-SR", "GRUW-PA", "Single", "Standard".
QString shortName(RegKind kind);

// "01 GRAM-SR - Night Drive": the position from 1, the short name and the label with
// "/" and ":" made "-", cut to 120 characters; a safe path component.
QString batchFolderName(int position, const RegBatch& batch);

// "Copyright Prep 2026-10-23 14.05" for that local time.
QString datedFolderName(const Date& time);
// Whether `name` is one datedFolderName() gives, " (2)", " (3)", … included.
bool isDatedFolderName(const QString& name);

const QStringList& worksheetHeader();
// One row per work of the batch, in order.
std::vector<QStringList> worksheetRows(const RegBatch& batch, const RegSettings& settings);

// ---- Documents ----

// What the checklist says of the folder it lies in: still being made (the first word,
// written before anything else), or finished, with the files that could not be made
// ("01 Single - X/01x.wav: reason").
struct FolderState {
    bool finished = true;
    QStringList missing;
};

// The plain-text checklist "00 START HERE - Checklist.txt", made on `today`.
QString checklist(const std::vector<RegBatch>& batches, const RegSettings& settings,
                  const std::vector<RegSkip>& skipped, const Date& today = Date::now(), const FolderState& folder = {});

// The plan document "Registration Plan.pdf", prepared on `today`.
QByteArray planPDF(const std::vector<RegBatch>& batches, const RegSettings& settings, const Date& today = Date::now());

}  // namespace RegistrationExport

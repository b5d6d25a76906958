// The CSV sheet reader and the songs and royalty imports on damaged files: the file is read
// as an import reads it, a block at a time (the first byte picks the block's size, so that
// blocks end inside characters, quoted cells and line breaks), and again whole. Both readings
// may refuse the file (no UTF-8 text, a quote never closed), but only together: rows, refusals
// or plans that differ between them are a finding. The plans' texts are then composed as the
// import stores them, and composing them again must change nothing.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "exchange/csv.h"
#include "exchange/exchange_files.h"
#include "exchange/list_catalog.h"
#include "exchange/royalty_import.h"
#include "exchange/songs_import.h"
#include "model/composed_texts.h"
#include "platform/error.h"

namespace {

[[noreturn]] void finding(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "fuzz_csv_import: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// The bytes as a file the import opens by name, without touching the disk.
QString fileOf(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("sheet", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        finding("the sheet could not be held in memory");
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// Songs the rows can match by id, ISRC and title (one written with a combining accent), one
// of them with a writer already.
const ListCatalog& catalog() {
    static const ListCatalog* const made = [] {
        auto* c = new ListCatalog;
        Song night;
        night.id = RecordId(QStringLiteral("NIGHT"));
        night.title = QStringLiteral("Night Drive");
        night.isrc = QStringLiteral("USABC2500001");
        Song cafe;
        cafe.id = RecordId(QStringLiteral("CAFE"));
        cafe.title = QStringLiteral("Cafe\u0301 Noir");
        cafe.version = QStringLiteral("Radio Edit");
        c->songList = {night, cafe};
        Credit writer;
        writer.songId = night.id;
        writer.name = QStringLiteral("Existing Writer");
        c->creditList.push_back(writer);
        return c;
    }();
    return *made;
}

const Importer::SongsOptions kSongOptions{QStringLiteral("Default Artist"), Date{1'800'000'000}};
const Importer::RoyaltyOptions kRoyaltyOptions{QStringLiteral("GBP"), Date{1'800'000'000}};

struct Reading {
    QList<CSV::Row> rows;
    std::optional<int> unclosedQuoteLine;
};

Reading rowsOf(const QStringList& pieces, QChar separator) {
    CSV::Parser parser(separator);
    Reading reading;
    const auto take = [&] {
        while (std::optional<CSV::Row> row = parser.takeRow()) reading.rows.append(std::move(*row));
    };
    for (const QString& piece : pieces) {
        parser.feed(piece);
        take();
    }
    parser.finish();
    take();
    reading.unclosedQuoteLine = parser.unclosedQuoteLine();
    return reading;
}

void compareRows(const Reading& blocks, const Reading& whole) {
    if (blocks.unclosedQuoteLine != whole.unclosedQuoteLine)
        finding("the unclosed quote's line differs between blocks and whole:",
                QStringLiteral("%1 against %2")
                    .arg(blocks.unclosedQuoteLine.value_or(0))
                    .arg(whole.unclosedQuoteLine.value_or(0)));
    if (blocks.rows.size() != whole.rows.size())
        finding("the row count differs between blocks and whole:",
                QStringLiteral("%1 against %2").arg(blocks.rows.size()).arg(whole.rows.size()));
    for (qsizetype i = 0; i < whole.rows.size(); ++i) {
        if (blocks.rows[i].line != whole.rows[i].line)
            finding("a row's line differs between blocks and whole:",
                    QStringLiteral("%1 against %2").arg(blocks.rows[i].line).arg(whole.rows[i].line));
        if (blocks.rows[i].cells != whole.rows[i].cells)
            finding("a row's cells differ between blocks and whole:",
                    blocks.rows[i].cells.join(u'|') + QStringLiteral(" against ") + whole.rows[i].cells.join(u'|'));
    }
}

// The plan with what every new record takes afresh (its id, a new song's time of addition)
// cleared, so that two plans of one sheet compare.
DeletedBundle withoutFreshValues(DeletedBundle bundle) {
    for (Song& song : bundle.songs) {
        if (song.id.isUuid()) song.id = RecordId();
        song.addedAt = Date{0};
    }
    for (Credit& credit : bundle.credits) {
        credit.id = RecordId();
        if (credit.songId.isUuid()) credit.songId = RecordId();
    }
    for (RoyaltyEntry& line : bundle.royalties) line.id = RecordId();
    return bundle;
}

// Composing is what the import does before writing; a second pass finding anything left to
// compose would mean stored texts and searched texts could still differ in form.
void composeTwice(DeletedBundle& bundle) {
    forEachRecordType([&]<class R>() {
        for (R& record : bundle.list<R>()) {
            RecordFields::composeTexts(record);
            R again = record;
            RecordFields::composeTexts(again);
            if (!(again == record)) finding("composing the texts twice changed a record of", R::table);
        }
    });
}

// Plans the sheet read in blocks and read whole; both refuse it, or both make one plan.
template <class Plan>
void comparePlans(const char* what, const std::function<Plan(CSVSheet)>& plan, const QString& path,
                  qsizetype blockBytes, const QString& whole, const std::function<QString(const Plan&)>& summary) {
    std::optional<Plan> fromBlocks;
    std::optional<Plan> fromWhole;
    QString refusal;
    try {
        fromBlocks = plan(CSVSheet(ExchangeFiles::TextFile(path, blockBytes)));
    } catch (const AppError& e) {
        refusal = QString::fromUtf8(e.what());
    }
    try {
        fromWhole = plan(CSVSheet(whole));
    } catch (const AppError& e) {
        if (fromBlocks) finding(what, QStringLiteral("refused only when read whole: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (!fromBlocks) finding(what, QStringLiteral("refused only when read in blocks: ") + refusal);
    if (summary(*fromBlocks) != summary(*fromWhole))
        finding(what, summary(*fromBlocks) + QStringLiteral(" against ") + summary(*fromWhole));
    DeletedBundle blocks = withoutFreshValues(fromBlocks->bundle);
    DeletedBundle wholeBundle = withoutFreshValues(fromWhole->bundle);
    if (blocks.songs != wholeBundle.songs || blocks.credits != wholeBundle.credits ||
        blocks.royalties != wholeBundle.royalties)
        finding(what, QStringLiteral("plans differently in blocks and whole"));
    composeTwice(fromWhole->bundle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const qsizetype blockBytes = 8 + data[0] % 24;
    const QString path = fileOf(data + 1, size - 1);

    QStringList blocks;
    QString blocksRefusal;
    try {
        ExchangeFiles::TextFile file(path, blockBytes);
        for (QString block = file.readBlock(); !block.isEmpty(); block = file.readBlock()) blocks.append(block);
    } catch (const AppError& e) {
        blocksRefusal = QString::fromUtf8(e.what());
    }
    QString whole;
    try {
        whole = ExchangeFiles::readText(path);
    } catch (const AppError& e) {
        if (blocksRefusal.isEmpty()) finding("refused only when read whole:", QString::fromUtf8(e.what()));
        return 0;
    }
    if (!blocksRefusal.isEmpty()) finding("refused only when read in blocks:", blocksRefusal);
    if (blocks.join(QString()) != whole) finding("the blocks do not make the whole text");

    const QChar separator = CSV::detectSeparator(whole);
    compareRows(rowsOf(blocks, separator), rowsOf({whole}, separator));

    comparePlans<Importer::SongsPlan>(
        "songs import", [](CSVSheet sheet) { return Importer::planSongs(std::move(sheet), catalog(), kSongOptions); },
        path, blockBytes, whole, [](const Importer::SongsPlan& plan) { return plan.summary.text(); });
    comparePlans<Importer::RoyaltyPlan>(
        "royalty import",
        [](CSVSheet sheet) { return Importer::planRoyalties(std::move(sheet), catalog(), kRoyaltyOptions); }, path,
        blockBytes, whole, [](const Importer::RoyaltyPlan& plan) { return plan.result.text(); });
    return 0;
}

// The program's start on a catalogue, in a process of its own, for the tests that must
// run it as an ordinary user: a test process that runs as root starts it as another user
// (root writes through every permission).
//
//   store_start_helper <data folder>
// opens the catalogue as a start does (the temporary one when it cannot be opened) and
// prints "opened <number of songs>" or "temporary <why the catalogue was not opened>";
// then, for each line it reads, tries the user's catalogue again, as "Try Again" does,
// and prints the same.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/store_error.h"

namespace {

void say(const CatalogStore& store) {
    const QByteArray line = store.fallback() ? "temporary " + store.fallback()->reason.toUtf8()
                                             : "opened " + QByteArray::number(qsizetype(store.songs().size()));
    std::puts(line.constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    if (argc != 2) return 2;
    const auto store = CatalogStore::openOrFallback(QFile::decodeName(argv[1]));
    say(*store);
    for (std::string line; std::getline(std::cin, line);) {
        try {
            store->openOwnCatalog();
        } catch (const StoreError&) {
            // Said by the line that follows.
        }
        say(*store);
    }
    return 0;
}

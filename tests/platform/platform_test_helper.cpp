// A second program for the platform tests: one that runs as another user, or is killed
// half-way, while the test looks on.
//
//   platform_test_helper save <path>
// saves "new bytes" as the whole of the file at <path> through the checked save and prints
// "saved", or the failure's text for the user.
//
//   platform_test_helper temporary-catalog
// makes the folder of a temporary catalogue, as a start that cannot open the user's catalogue
// does, prints its path and holds it until a line comes on its input; then it ends as a quit
// does (the folder goes), unless it was killed first.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/parallel.h"
#include "platform/safe_save.h"
#include "platform/temporary_catalog_folder.h"

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // A save may spread its syncs over the pool: its threads end before the statics go.
    const Parallel::DrainAtEnd drained;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "save" && argc == 3) {
        try {
            SafeSave::write(QString::fromLocal8Bit(argv[2]), "new bytes");
            say(QStringLiteral("saved"));
        } catch (const SaveError& error) {
            say(error.text());
        }
        return 0;
    }
    if (command == "temporary-catalog" && argc == 2) {
        const std::unique_ptr<TemporaryCatalogFolder> folder = TemporaryCatalogFolder::make();
        if (!folder) return 3;
        say(folder->path());
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    return 2;
}

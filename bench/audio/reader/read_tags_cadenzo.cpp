// A whole program that reads the tags of the files listed in a text file (one path a line)
// with our reader, one after another or on the pool, and prints how many it read with a
// title. The reader benchmark times it as a fresh process, start included, beside the same
// program over TagLib (read_tags_taglib). The "-sizes" modes read the pictures' size and
// kind only, as the program's checks and scans do.
//   read_tags_cadenzo <list> sequential|pool|sequential-sizes|pool-sizes
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cadenzo_read.h"
#include "platform/parallel.h"

int main(int argc, char** argv) {
    // Work left on the pool ends before the statics go.
    const Parallel::DrainAtEnd drained;
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_tags_cadenzo <list> sequential|pool|sequential-sizes|pool-sizes\n");
        return 2;
    }
    std::vector<QString> files;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(QString::fromStdString(line));
    const std::string mode = argv[2];
    const PictureRead pictures = mode.ends_with("-sizes") ? PictureRead::sizeAndKind : PictureRead::withBytes;
    std::atomic<int64_t> titled{0};
    const auto readOne = [&](size_t i) { titled += readWithCadenzo(files[i], pictures).titled; };
    if (mode.starts_with("pool"))
        Parallel::forEach(files.size(), readOne);
    else
        for (size_t i = 0; i < files.size(); ++i) readOne(i);
    std::printf("%lld\n", static_cast<long long>(titled.load()));
    return 0;
}

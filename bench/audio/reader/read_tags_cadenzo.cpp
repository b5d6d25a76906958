// A whole program that reads the tags of the files listed in a text file (one path a line)
// with our reader, one after another or on the pool, and prints how many it read with a
// title. The reader benchmark times it as a fresh process, start included, beside the same
// program over TagLib (read_tags_taglib).
//   read_tags_cadenzo <list> sequential|pool
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cadenzo_read.h"
#include "platform/parallel.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_tags_cadenzo <list> sequential|pool\n");
        return 2;
    }
    std::vector<QString> files;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(QString::fromStdString(line));
    std::atomic<int64_t> titled{0};
    const auto readOne = [&](size_t i) { titled += readWithCadenzo(files[i]).titled; };
    if (std::string(argv[2]) == "pool")
        Parallel::forEach(files.size(), readOne);
    else
        for (size_t i = 0; i < files.size(); ++i) readOne(i);
    std::printf("%lld\n", static_cast<long long>(titled.load()));
    return 0;
}

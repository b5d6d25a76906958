// The same program as read_tags_cadenzo over TagLib: reads the tags, the duration and the
// pictures of the files listed, one after another or on as many threads as the machine has
// cores, and prints how many it read with a title.
//   read_tags_taglib <list> sequential|pool
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "taglib_read.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_tags_taglib <list> sequential|pool\n");
        return 2;
    }
    std::vector<std::string> files;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(line);
    std::atomic<int64_t> titled{0};
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next++) < files.size();) titled += readWithTagLib(files[i].c_str()).titled;
    };
    if (std::string(argv[2]) == "pool") {
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(work);
        for (std::thread& thread : threads) thread.join();
    } else {
        work();
    }
    std::printf("%lld\n", static_cast<long long>(titled.load()));
    return 0;
}

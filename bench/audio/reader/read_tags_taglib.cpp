// The same program as read_tags_cadenzo over TagLib: reads the tags and the duration of the
// files listed, one after another or on as many threads as the machine has cores, and prints
// how many it read with a title.
//   read_tags_taglib <list> sequential|pool
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_tags_taglib <list> sequential|pool\n");
        return 2;
    }
    std::vector<std::string> files;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(line);
    std::atomic<int> titled{0};
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            TagLib::FileRef file(files[i].c_str(), true, TagLib::AudioProperties::Average);
            const TagLib::Tag* tag = file.tag();
            const TagLib::AudioProperties* audio = file.audioProperties();
            if (tag && !tag->title().isEmpty() && audio && audio->lengthInMilliseconds() > 0) ++titled;
        }
    };
    if (std::string(argv[2]) == "pool") {
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(work);
        for (std::thread& thread : threads) thread.join();
    } else {
        work();
    }
    std::printf("%d\n", titled.load());
    return 0;
}

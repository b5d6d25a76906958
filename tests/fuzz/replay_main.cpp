// Feeds every file of a corpus folder to a fuzz target's entry point once, so that the
// checked-in corpus (seeds and every input that once crashed) is replayed by `make test`.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/parallel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    // Work left on the pool ends before the statics go.
    const Parallel::DrainAtEnd drained;
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
        return 2;
    }
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    if (error || count == 0) {
        std::cerr << "no corpus files in " << argv[1] << "\n";
        return 1;
    }
    std::cout << "replayed " + std::to_string(count) + " inputs\n";
    return 0;
}

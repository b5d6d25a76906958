/*
 * Moves decoded audio into the encoder through two fixed block buffers that take turns: while one
 * block is encoded, the other is filled from the decoder. The first block is read before the loop,
 * and the two roles swap after each round. `transferAudio` picks integer or float samples by the
 * decoder's `integerBits`. A stop request is checked once per block.
 */
#include "platform/media/audio_transfer.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/parallel.h"

namespace {

// Frames per block: a second or so of audio, large enough that handing a block to another
// thread costs nothing worth counting.
constexpr int64_t kBlockFrames = 65'536;

// One block of planar samples.
template <typename Sample>
struct Block {
    std::vector<std::vector<Sample>> channels;
    std::vector<Sample*> planes;
    int64_t frames = 0;

    // Each channel's storage is allocated once at full block size and never resized, so the
    // pointers in `planes` stay valid for the block's life.
    explicit Block(int count) : channels(size_t(count), std::vector<Sample>(size_t(kBlockFrames))) {
        for (auto& channel : channels) planes.push_back(channel.data());
    }
};

template <typename Sample>
int64_t readBlock(AudioDecoder& decoder, Block<Sample>& block) {
    if constexpr (std::is_same_v<Sample, float>)
        return decoder.read(block.planes.data(), kBlockFrames);
    else
        return decoder.readIntegers(block.planes.data(), kBlockFrames);
}

template <typename Sample>
bool transferBlocks(AudioDecoder& decoder, AudioEncoder& encoder, const std::stop_token& stop) {
    const int channels = decoder.format().channels;
    std::array<Block<Sample>, 2> blocks{Block<Sample>(channels), Block<Sample>(channels)};
    size_t now = 0;
    // An empty input reads 0 frames here, so the loop never runs and the encoder receives nothing.
    blocks[now].frames = readBlock(decoder, blocks[now]);
    while (blocks[now].frames > 0) {
        // Checked before each encode; on a stop, the block already read is dropped without being
        // written.
        if (stop.stop_requested()) return false;
        Block<Sample>& next = blocks[1 - now];
        // The two tasks touch different blocks, and each of the decoder and the encoder is used by
        // one task only.
        Parallel::forEach(2, [&](size_t task) {
            if (task == 0)
                encoder.write(blocks[now].planes.data(), blocks[now].frames);
            else
                next.frames = readBlock(decoder, next);
        });
        // A read of 0 frames into `next` ends the loop on the next test.
        now = 1 - now;
    }
    return true;
}

}  // namespace

bool transferAudio(AudioDecoder& decoder, AudioEncoder& encoder, std::stop_token stop) {
    // Integer sources stay int32 all the way to the encoder, so a WAV gets its codes without a
    // float round trip.
    if (decoder.format().integerBits > 0) return transferBlocks<int32_t>(decoder, encoder, stop);
    return transferBlocks<float>(decoder, encoder, stop);
}

#pragma once

#include <QString>
#include <optional>
#include <stop_token>
#include <vector>

// Coarse peak outlines of audio files for the small waveforms of the interface, and
// seeded placeholder outlines. Pure functions, callable from any thread.
namespace kit::peaks {

// The peak outline of the audio file at `path` in `count` buckets (count > 0), each
// from 0 to 1 where 1 is the loudest bucket. With L frames, a bucket is L / count
// frames read one after another from the start; its value is the largest magnitude
// among every third sample of the first channel. The last L − count × (L / count)
// frames are not read; a file shorter than `count` frames gives one bucket per frame.
// The file is read in bounded blocks whatever length it states; a file whose length
// is unknown is read to its end first. None when the file cannot be opened as audio or
// holds no frames; a read error part-way keeps the buckets read so far. A stop request
// ends the work with none.
std::optional<std::vector<float>> compute(const QString& path, int count, std::stop_token stop = {});

// A deterministic outline of `count` values (at least 0.06 each) for a seed text: an
// FNV-1a hash of its UTF-8 bytes drives a linear congruential sequence, shaped by a
// rising and falling envelope and scaled by `energy` (0 to 10).
std::vector<float> synthetic(const QString& seed, int count = 120, int energy = 5);

}  // namespace kit::peaks

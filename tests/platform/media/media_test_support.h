#pragma once

// Fixtures for tests of the media layer and its users: PCM WAV files written in code and
// files made by independent command-line tools.

#include <QString>
#include <QStringList>
#include <vector>

namespace media_test {

// Planar audio: samples[c][i], full scale 1.0.
using Planar = std::vector<std::vector<float>>;

enum class WavSample { Int8, Int16, Int24, Int32, Float32 };

// Writes a canonical WAV (WAVE_FORMAT_EXTENSIBLE for more than two channels). Integer
// samples are rounded and clipped to the format's range; 1.0 is the most positive code.
void writeWav(const QString& path, const Planar& audio, int sampleRate, WavSample format);

// Whether a tool is on the PATH.
bool hasTool(const QString& name);

// Runs a tool to completion; true when it exited with status 0. Output is kept for failures.
bool runTool(const QString& program, const QStringList& args, QString* output = nullptr);

// Runs ffmpeg quietly, overwriting the output.
bool ffmpeg(const QStringList& args);

}  // namespace media_test

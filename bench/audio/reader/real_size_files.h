#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Files at the sizes users keep, for the benchmarks that the tiny files of bench_files.h
// would flatter: 2,000 MP3s of 4–8 MB with a 238 KB front cover (CBR 192–320 kbps and VBR,
// with their LAME Info or Xing headers), 500 FLAC files of a minute with the same cover,
// and 500 WAV files of 30 seconds with INFO and bext, all with their own tags. About 16 GB:
// made once, with ffmpeg, lame and flac, into a scratch folder that later runs reuse.
namespace realsize {

struct Library {
    QStringList files;  // 2,000 MP3, 500 FLAC and 500 WAV interleaved as bench_files mixes them
    QString listFile;   // their paths, one a line, for the reader programs
    QString summary;    // what the files are, with their sizes, for the benchmark's report
};

// The library in `folder`: made there on the first call, reused when a complete one is
// there already. Nothing when a tool is missing or a file can't be made.
std::optional<Library> prepare(const QString& folder);

}  // namespace realsize

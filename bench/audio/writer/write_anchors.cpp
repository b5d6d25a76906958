/*
 * Measures what the tag writer's benchmarks compare against, on the same files, by running `cp`,
 * `sync`, python3 with mutagen, or TagLib. The copy helpers chain two child processes through
 * `runProgram` and report success only when both exit well, so a failed copy never reaches its
 * `sync`. The mutagen runs start one python3 process per thread, each handed a fixed share of the
 * files up front, while the TagLib runs share one atomic index, so threads take files as they free
 * up. TagLib is compiled in only under CADENZO_BENCH_TAGLIB; otherwise both TagLib functions
 * return false.
 */
#include "audio/writer/write_anchors.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <thread>

#include "support/bench_rounds.h"

#ifdef CADENZO_BENCH_TAGLIB
#include <taglib/fileref.h>
#include <taglib/tag.h>
#endif

namespace writeanchors {

using benchrounds::runProgram;

namespace {

const char* const kPython = "/usr/bin/python3";
// The title of every file named, in place, without any flush: an ID3 frame in MP3s and WAVs
// (mutagen's tag for WAV), a Vorbis comment in FLACs.
const char* const kMutagenScript =
    "import sys, mutagen\n"
    "from mutagen.id3 import ID3, TIT2\n"
    "for path in sys.argv[2:]:\n"
    "    f = mutagen.File(path)\n"
    "    if path.endswith('.flac'):\n"
    "        f['title'] = [sys.argv[1]]\n"
    "    else:\n"
    "        if f.tags is None: f.add_tags()\n"
    "        f.tags.setall('TIT2', [TIT2(encoding=3, text=sys.argv[1])])\n"
    "    f.save()\n";

}  // namespace

// Turns a path into the local 8-bit bytes from QFile::encodeName, so child processes and TagLib
// get the same name Qt uses.
std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool copyFolderAndSync(const QString& folder, const QString& copy) {
    return runProgram({"cp", "-r", native(folder), native(copy)}) && runProgram({"sync"});
}

bool copyFolderOverAndSync(const QString& folder, const QString& earlier) {
    return runProgram({"cp", "-rT", native(folder), native(earlier)}) && runProgram({"sync"});
}

bool copyFileAndSync(const QString& file, const QString& copy) {
    return runProgram({"cp", native(file), native(copy)}) && runProgram({"sync", native(copy)});
}

void removeCopy(const QString& copy) {
    if (QFileInfo(copy).isDir())
        QDir(copy).removeRecursively();
    else
        QFile::remove(copy);
    // Flushes the removal too, so the freed blocks are written out before the next timed step
    // begins.
    runProgram({"sync"});
}

bool haveMutagen() { return runProgram({kPython, "-c", "import mutagen"}); }

// Deals files round robin: with 5 files and 2 processes, process 0 takes files 0, 2 and 4 and
// process 1 takes 1 and 3. A process given no files still runs the script, which then loops over
// nothing. Any failing process makes the whole result false.
bool mutagenTitles(const QStringList& files, const QString& title, int processes) {
    std::vector<std::thread> runs;
    std::atomic<bool> ok{true};
    for (int p = 0; p < processes; ++p) {
        std::vector<std::string> args = {kPython, "-c", kMutagenScript, title.toStdString()};
        for (qsizetype i = p; i < files.size(); i += processes) args.push_back(native(files[i]));
        // `args` is captured by value so each thread owns its list once the loop's vector is gone.
        runs.emplace_back([args, &ok] {
            if (!runProgram(args)) ok = false;
        });
    }
    for (std::thread& run : runs) run.join();
    return ok;
}

#ifdef CADENZO_BENCH_TAGLIB
bool haveTagLib() { return true; }

bool taglibTitles(const QStringList& files, const QString& title, int threads) {
    const TagLib::String text(title.toStdString(), TagLib::String::UTF8);
    std::atomic<qsizetype> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // Each worker claims the next unclaimed index from the shared counter, so every file
            // is taken exactly once and faster threads take more.
            for (qsizetype i; (i = next++) < files.size();) {
                TagLib::FileRef file(QFile::encodeName(files[i]).constData());
                // A file TagLib cannot open or tag fails the run, but the worker moves on to the
                // rest.
                if (file.isNull() || !file.tag()) {
                    ok = false;
                    continue;
                }
                file.tag()->setTitle(text);
                if (!file.save()) ok = false;
            }
        });
    for (std::thread& worker : workers) worker.join();
    return ok;
}
#else
bool haveTagLib() { return false; }
bool taglibTitles(const QStringList&, const QString&, int) { return false; }
#endif

}  // namespace writeanchors

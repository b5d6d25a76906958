// The File & Tags tab on two large masters made here in a temporary folder: a 200 MB WAV
// with bext, iXML and LIST INFO chunks, and a 10 MB MP3 whose ID3v2.3 tag holds a
// 3000 × 3000 JPEG cover. Offscreen, 1920 × 1080 screen, the tab inspector-sized.
//
// - ShowTab: the tab built for the song and painted once (the timed figure: main-thread
//   time to the first paint, with the file's read running behind it on the pool). Counters:
//   values_ms, the wall time from building the tab until the file's values are painted
//   (applied_ms of it until the read's result is in the views, before their layout and paint);
//   reader_ms, TagReader::read of the same file alone in the same run (both on a warm page
//   cache, alternating which goes first); values_vs_reader, their ratio.
// - WriteTitle: a title change written through the tab (the preview's "Write to File"
//   clicked, until the write's outcome is applied on the main thread; the timed figure),
//   against TagWriter::write of the same change to the same file with the same backup
//   store (writer_ms), alternating which goes first. Counters: write_vs_writer, the ratio;
//   reread_ms, from the click until the file as written is read back and painted.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <memory>

#include "app/app_shell.h"
#include "app/core/silent_services.h"
#include "audio/reader/bench_files.h"
#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "model/file_link.h"
#include "model/song.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/bench_teardown.h"
#include "ui/filetags/file_tags_tab.h"
#include "ui/filetags/tag_preview_sheet.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/buttons.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// fmt, LIST INFO and bext before 200 MB of noise samples, an iXML chunk after them.
bool writeLargeWAV(const QString& path) {
    constexpr qint64 kAudio = 200'000'000;
    QByteArray head = benchfiles::taggedWAV({}, 1);  // ends with an empty data chunk's header
    QByteArray ixml(
        "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>1.5</IXML_VERSION><PROJECT>Bench</PROJECT>"
        "<SCENE>12A</SCENE><TAKE>3</TAKE><TAPE>DAY1</TAPE></BWFXML>");
    if (ixml.size() % 2 != 0) ixml.append(' ');
    QByteArray tail("iXML");
    ByteBuffer::appendLE32(tail, quint32(ixml.size()));
    tail += ixml;
    head.chop(4);
    ByteBuffer::appendLE32(head, quint32(kAudio));
    QByteArray riff;
    ByteBuffer::appendLE32(riff, quint32(head.size() - 8 + kAudio + tail.size()));
    head.replace(4, 4, riff);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size()) return false;
    QByteArray piece(1 << 20, '\0');
    quint32 state = 12345;
    for (qint64 written = 0; written < kAudio;) {
        const qint64 n = std::min<qint64>(piece.size(), kAudio - written);
        for (qint64 i = 0; i < n; ++i) {
            state = state * 1664525U + 1013904223U;
            piece[i] = char(state >> 24);
        }
        if (file.write(piece.constData(), n) != n) return false;
        written += n;
    }
    return file.write(tail) == tail.size();
}

// A 3000 × 3000 JPEG with a photo's amount of detail (a gradient under fine noise).
QByteArray cover() {
    QImage image(3000, 3000, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525U + 1013904223U;
            const int noise = int(state >> 28);
            line[x] = qRgb((x / 12 + noise) & 0xff, (y / 12 + noise) & 0xff, ((x + y) / 24) & 0xff);
        }
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "JPEG", 90);
    return jpeg;
}

// An MP3 of about 10 MB in all: an ID3v2.3 tag with the cover, then repeated MPEG frames.
bool writeLargeMP3(const QString& folder, const benchfiles::Sources& sources, const QString& path) {
    const QByteArray art = cover();
    QByteArray mp3 = benchfiles::taggedMP3(sources, 1);
    mp3.chop(128);  // no ID3v1 tag
    while (mp3.size() + art.size() < 10'000'000) mp3 += sources.mp3Audio;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(mp3) != mp3.size()) return false;
    out.close();
    TagEdit edit;
    edit.artwork = ArtworkChange::replace(art, QStringLiteral("image/jpeg"));
    try {
        TagWriter::write(path, edit, QStringLiteral("Cover"), std::nullopt, TagBackupStore(folder + "/setup-backups"));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The layout passes and the repaint of what changed, as the event loop does them next.
void layoutAndPaint() {
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

// Runs the event loop until `done` holds after a change of the session (60 s at most).
bool waitFor(FileTagsSession& session, const std::function<bool()>& done) {
    if (done()) return true;
    QEventLoop loop;
    QObject::connect(&session, &FileTagsSession::changed, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

bool valuesShown(const FileTagsSession& session) { return session.metaIsCurrent(); }

struct Setup {
    QTemporaryDir dir;
    QString wav, mp3;
    QString wavSong, mp3Song;
    FakeClock clock;
    std::unique_ptr<AppShell> app;
    std::unique_ptr<QWidget> host;  // the inspector's place for the tab, shown once
    bool ok = false;

    Setup() {
        const benchfiles::Sources sources = benchfiles::makeSources(dir.path());
        if (!sources.ok) return;
        wav = dir.filePath(QStringLiteral("master.wav"));
        mp3 = dir.filePath(QStringLiteral("master.mp3"));
        if (!writeLargeWAV(wav) || !writeLargeMP3(dir.path(), sources, mp3)) return;
        AppShell::Options options;
        options.services = std::make_unique<SilentServices>();
        options.dataFolder = dir.filePath(QStringLiteral("catalog"));
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        FileTagsUI::install(*app);
        wavSong = addSong(QStringLiteral("Rain"), wav);
        mp3Song = addSong(QStringLiteral("Snow"), mp3);
        host = std::make_unique<QWidget>();
        new QVBoxLayout(host.get());
        host->resize(460, 1000);
        host->show();
        layoutAndPaint();
        ok = true;
    }

    QString addSong(const QString& title, const QString& path) {
        Song song;
        song.title = title;
        app->store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        FileLink link;
        link.songId = song.id;
        link.path = path;
        link.kind = QStringLiteral("Master Audio");
        app->store().save(link);
        return song.id;
    }

    std::unique_ptr<FileTagsTab> showTab(const QString& songId) {
        auto tab = std::make_unique<FileTagsTab>(*app, songId, host.get());
        host->layout()->addWidget(tab.get());
        tab->show();
        layoutAndPaint();
        return tab;
    }
};

// Made on first use; left to the process's end when it outlives the application object.
Setup& setup() {
    static struct Holder {
        std::unique_ptr<Setup> setup;
        ~Holder() {
            if (!QCoreApplication::instance()) (void)setup.release();
        }
    } holder;
    if (!holder.setup) {
        holder.setup = std::make_unique<Setup>();
        benchsupport::atEnd([] { holder.setup.reset(); });
    }
    return *holder.setup;
}

void ShowTab(benchmark::State& state, bool wav) {
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("ffmpeg, lame or flac is missing, or the files could not be made");
        return;
    }
    const QString& path = wav ? s.wav : s.mp3;
    const QString& songId = wav ? s.wavSong : s.mp3Song;
    (void)TagReader::read(path);  // the page cache warm for both sides
    double values = 0, applied = 0, reader = 0;
    int n = 0;
    for (auto _ : state) {
        const bool readerFirst = n++ % 2 == 0;
        const auto readAlone = [&] {
            const Clock::time_point start = Clock::now();
            const FileMetadata meta = TagReader::read(path);
            reader += ms(Clock::now() - start);
            benchmark::DoNotOptimize(meta.fields.size());
        };
        if (readerFirst) readAlone();
        const Clock::time_point start = Clock::now();
        std::unique_ptr<FileTagsTab> tab = s.showTab(songId);
        const Clock::time_point painted = Clock::now();
        if (!waitFor(tab->session(), [&] { return valuesShown(tab->session()); })) {
            state.SkipWithError("the file was not read within a minute");
            return;
        }
        applied += ms(Clock::now() - start);
        layoutAndPaint();
        values += ms(Clock::now() - start);
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
        tab.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!readerFirst) readAlone();
    }
    const double count = double(state.iterations());
    state.counters["values_ms"] = values / count;
    state.counters["applied_ms"] = applied / count;
    state.counters["reader_ms"] = reader / count;
    state.counters["values_vs_reader"] = values / reader;
}

void WriteTitle(benchmark::State& state, bool wav) {
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("ffmpeg, lame or flac is missing, or the files could not be made");
        return;
    }
    const QString& path = wav ? s.wav : s.mp3;
    std::unique_ptr<FileTagsTab> tab = s.showTab(wav ? s.wavSong : s.mp3Song);
    FileTagsSession& session = tab->session();
    if (!waitFor(session, [&] { return valuesShown(session); })) {
        state.SkipWithError("the file was not read within a minute");
        return;
    }
    layoutAndPaint();
    double through = 0, writer = 0, reread = 0;
    int n = 0;
    for (auto _ : state) {
        const bool writerFirst = n % 2 == 0;
        const auto writeAlone = [&] {
            TagEdit edit;
            edit.set[TagKey::title] = QStringLiteral("Writer %1").arg(n);
            const Clock::time_point start = Clock::now();
            TagWriter::write(path, edit, QStringLiteral("Edit tags"), std::nullopt, s.app->tagBackups());
            writer += ms(Clock::now() - start);
        };
        try {
            if (writerFirst) {
                writeAlone();
                // The tab shows the file as it is now, as it would after another program's change.
                session.reload();
                waitFor(session, [&] { return valuesShown(session); });
                layoutAndPaint();
            }
            session.setEditing(true);
            session.changeEdits([&](PendingEdits& e) { e.fields[TagKey::title] = QStringLiteral("Tab %1").arg(n); });
            session.previewPending();
            TagPreviewSheet* sheet = tab->previewSheet();
            if (!sheet) {
                state.SkipWithError("the preview did not open");
                return;
            }
            const Clock::time_point start = Clock::now();
            sheet->saveButton()->click();
            if (!waitFor(session, [&] { return !session.writing(); })) {
                state.SkipWithError("the write did not end within a minute");
                return;
            }
            const Clock::time_point written = Clock::now();
            waitFor(session, [&] { return valuesShown(session); });
            layoutAndPaint();
            // What the event loop does when control returns to it: the closed sheet is deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            through += ms(written - start);
            reread += ms(Clock::now() - start);
            state.SetIterationTime(std::chrono::duration<double>(written - start).count());
            if (session.meta()->value(TagKey::title) != QStringLiteral("Tab %1").arg(n)) {
                state.SkipWithError("the tab's write did not reach the file");
                return;
            }
            if (!writerFirst) writeAlone();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        ++n;
    }
    const double count = double(state.iterations());
    state.counters["writer_ms"] = writer / count;
    state.counters["reread_ms"] = reread / count;
    state.counters["write_vs_writer"] = through / writer;
    tab.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShowTab_WAV200MB(benchmark::State& state) { ShowTab(state, true); }
void ShowTab_MP3_10MB_Cover(benchmark::State& state) { ShowTab(state, false); }
void WriteTitle_WAV200MB(benchmark::State& state) { WriteTitle(state, true); }
void WriteTitle_MP3_10MB_Cover(benchmark::State& state) { WriteTitle(state, false); }

}  // namespace

BENCHMARK(ShowTab_WAV200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ShowTab_MP3_10MB_Cover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(WriteTitle_WAV200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(WriteTitle_MP3_10MB_Cover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

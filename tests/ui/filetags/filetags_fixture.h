#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "audio/writer/writer_fixtures.h"
#include "model/file_link.h"
#include "model/song.h"
#include "support/app_fixture.h"
#include "ui/filetags/file_tags_tab.h"

// A fresh application with the File & Tags tab registered, a folder for audio files made
// by the independent tools, and helpers that link them to songs and show the tab.
class FileTagsTest : public AppTest {
protected:
    void SetUp() override;

    const QString& folder() const { return folderPath_; }
    Song addSong(const QString& title, const std::function<void(Song&)>& change = {});
    FileLink link(const QString& songId, const QString& path, const QString& kind = QStringLiteral("Master Audio"));

    // Files made at test time; a missing tool makes the test skip (see the macro below).
    writertest::Fixture mp3(const QString& name, writertest::Mp3Options options = {});
    writertest::Fixture wav(const QString& name, writertest::WavOptions options = {});
    writertest::Fixture flac(const QString& name, writertest::FlacOptions options = {});
    writertest::Fixture aiff(const QString& name);
    // An AAC file in an MP4 container, made by ffmpeg (a container the program never writes).
    writertest::Fixture m4a(const QString& name);
    // An MP3 encoded by lame from a sox tone with the given lame options ("-b", "320").
    writertest::Fixture lameMp3(const QString& name, const QStringList& lameOptions, double seconds = 1.0);

    // The tab of a song, shown in its own window and with its first read done.
    std::unique_ptr<FileTagsTab> openTab(const QString& songId);
    // Runs every job and the events they post.
    void settle();
    // The SHA-256 of the file's audio bytes as an independent decoder sees them (ffmpeg's
    // hash of the decoded stream), to show that a write left the audio alone.
    static QString decodedAudioHash(const QString& path);
    // The frames mutagen-inspect lists for the file ("TIT2=Rain", "TXXX=CATALOG=VRX-1", ...).
    static QStringList mutagenFrames(const QString& path);
    // ffprobe's stream and format figures of the file.
    static QJsonObject ffprobe(const QString& path);
    // Whether two files hold the same bytes (cmp).
    static bool sameBytes(const QString& a, const QString& b);
    static bool copyFile(const QString& from, const QString& to);

private:
    QTemporaryDir folder_;
    QString folderPath_;
};

// Unwraps a fixture, skipping the test when a tool is missing and failing it when the
// tool failed.
#define FIXTURE(var, expr)                                               \
    const writertest::Fixture var##Fixture = (expr);                     \
    if (!var##Fixture.skipReason.isEmpty()) {                            \
        if (var##Fixture.skipReason.contains(QStringLiteral("install"))) \
            GTEST_SKIP() << var##Fixture.skipReason.toStdString();       \
        FAIL() << var##Fixture.skipReason.toStdString();                 \
    }                                                                    \
    const QString var = var##Fixture.path

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

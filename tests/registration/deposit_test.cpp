// Deposit copies: plain copies and conversions, checked with ffprobe and by decoding.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/error.h"
#include "platform/media/media_oracles.h"
#include "registration/print_text.h"
#include "registration/registration_export.h"
#include "support/temp_env.h"

namespace {

using media_test::Planar;
using RegistrationExport::DepositResult;
using RegistrationExport::makeDeposit;

// Whole file contents for byte-for-byte comparison; a file that can't be opened yields an empty
// array.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Everything in the folder, hidden files included.
QStringList entries(const QString& dir) {
    // Directories are left out and names come sorted, so a test can compare against an exact list
    // such as just Song.wav.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A 24-bit WAV of a sine and the same audio as FLAC.
struct Source {
    QString wav;
    QString flac;
};
// The WAV holds int(rate * seconds) frames, e.g. 96000 * 0.5 = 48000; a failed FLAC conversion
// only marks the test failed, and the paths come back anyway.
Source source24(const QString& dir, int channels, int rate, double seconds) {
    Source s{dir + "/source.wav", dir + "/source.flac"};
    media_test::writeWav(s.wav, media_test::sine(channels, int(rate * seconds), rate, 997, 0.5), rate,
                         media_test::WavSample::Int24);
    EXPECT_TRUE(media_test::ffmpeg({"-i", s.wav, "-c:a", "flac", s.flac}));
    return s;
}

// A FLAC source sent to a .wav name is decoded, keeping rate and channel count; the duration may
// differ by at most one frame at 96 kHz.
TEST(DepositTest, FlacBecomesBitExact24BitWav) {
    for (int channels : {2, 3}) {
        SCOPED_TRACE(channels);
        const QString dir = testsupport::makeTempDir("deposit");
        const Source src = source24(dir, channels, 96000, 0.5);
        const QString out = testsupport::makeTempDir("out") + "/01song.wav";
        EXPECT_EQ(makeDeposit(src.flac, out), DepositResult::converted);
        const auto probed = media_test::ffprobe(out);
        ASSERT_TRUE(probed);
        EXPECT_EQ(probed->codec, "pcm_s24le");
        EXPECT_EQ(probed->sampleRate, 96000);
        EXPECT_EQ(probed->channels, channels);
        EXPECT_NEAR(probed->durationSeconds, 0.5, 1.0 / 96000);
        // The samples must match the original 24-bit WAV's exactly, so nothing was lost through
        // FLAC.
        EXPECT_EQ(media_test::wavData(out), media_test::wavData(src.wav));
        // Only for stereo must the whole file, header included, equal the source WAV.
        if (channels == 2) {
            EXPECT_EQ(bytesOf(out), bytesOf(src.wav));  // the same canonical file
        }
    }
}

// A 96 kHz WAV sent to an .m4a name becomes AAC at 48 kHz; both duration checks allow 1024
// samples, about 21 ms at 48 kHz.
TEST(DepositTest, WavBecomesAacAtMost48kHzWithItsLoudness) {
    const QString dir = testsupport::makeTempDir("deposit");
    const Source src = source24(dir, 2, 96000, 3);
    const QString out = testsupport::makeTempDir("out") + "/Song.m4a";
    EXPECT_EQ(makeDeposit(src.wav, out), DepositResult::converted);
    const auto probed = media_test::ffprobe(out);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->codec, "aac");
    EXPECT_EQ(probed->sampleRate, 48000);
    EXPECT_EQ(probed->channels, 2);
    EXPECT_NEAR(probed->durationSeconds, 3, 1024.0 / 48000);
    // The first decoded plane's sample count over 48000 gives seconds; 3 s is 144000 samples.
    EXPECT_NEAR(double(media_test::decodeAll(out)[0].size()) / 48000, 3, 1024.0 / 48000);
    const auto before = media_test::ffmpegLoudness(src.wav);
    const auto after = media_test::ffmpegLoudness(out);
    ASSERT_TRUE(before && after);
    EXPECT_NEAR(*after, *before, 0.5);
}

// A .WAV master sent to a .wav name counts as the same type despite the case, so it is copied byte
// for byte.
TEST(DepositTest, SameTypeIsAPlainCopyReplacingAnOlderOne) {
    const QString dir = testsupport::makeTempDir("deposit");
    const QString master = dir + "/Master.WAV";
    QFile f(master);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(5 * 1024 * 1024 + 3, 'x'));  // not audio at all: a copy never reads it as audio
    f.close();
    const QString outDir = testsupport::makeTempDir("out");
    const QString out = outDir + "/Song.wav";
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();
    // The earlier export under the name is replaced, and the folder ends with just that one file,
    // readable by others.
    EXPECT_EQ(makeDeposit(master, out), DepositResult::copied);
    EXPECT_EQ(bytesOf(out), bytesOf(master));
    EXPECT_EQ(entries(outDir), QStringList({"Song.wav"}));
    EXPECT_TRUE(QFileInfo(out).permissions() & QFileDevice::ReadOther);
}

TEST(DepositTest, FailureOrStopLeavesNothingUnderTheUploadName) {
    const QString dir = testsupport::makeTempDir("deposit");
    const QString damaged = dir + "/damaged.flac";
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("fLaC not really");
    f.close();
    const Source good = source24(dir, 1, 8000, 0.1);
    const QString outDir = testsupport::makeTempDir("out");
    const auto earlierCopy = [&](const QString& name) {
        QFile old(outDir + "/" + name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("from an earlier export");
    };
    // True only when makeDeposit throws an AppError whose text mentions the given name; returning
    // normally counts as not failing.
    const auto failsNaming = [](const QString& from, const QString& to, const QString& name) {
        try {
            makeDeposit(from, to);
        } catch (const AppError& e) {
            return e.text().contains(name);
        }
        return false;
    };
    // An earlier copy under the name goes too: what is there must come from this export.
    earlierCopy("Song.wav");
    // The file claims FLAC but holds no audio; the error names the source.
    EXPECT_TRUE(failsNaming(damaged, outDir + "/Song.wav", "damaged.flac"));
    EXPECT_TRUE(failsNaming(dir + "/missing.mp3", outDir + "/Copy.mp3", "missing.mp3"));
    // The output folder does not exist, so the error names the output file.
    EXPECT_TRUE(failsNaming(good.flac, outDir + "/no folder/Song.wav", "Song.wav"));
    std::stop_source stop;
    // The stop is requested before the call, so the deposit reports cancelled and the earlier
    // Stopped.wav is gone.
    stop.request_stop();
    earlierCopy("Stopped.wav");
    EXPECT_EQ(makeDeposit(good.flac, outDir + "/Stopped.wav", stop.get_token()), DepositResult::cancelled);
    EXPECT_EQ(entries(outDir), QStringList());
}

}  // namespace

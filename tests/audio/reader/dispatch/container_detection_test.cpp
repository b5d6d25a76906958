/*
 * Writes a short head of bytes under a chosen file name and checks which AudioContainer detect
 * picks. A recognised head outweighs the extension; the extension decides only when the head says
 * nothing or the file can't be opened. Each parameterised case writes into its own temporary
 * folder, and a last test covers paths with no file behind them.
 */
#include "audio/reader/container_detection.h"

#include <gtest/gtest.h>

#include <QFile>

#include "audio/reader/core/qt_printers.h"
#include "support/temp_env.h"

namespace {

struct Case {
    const char* name;
    QByteArray head;
    const char* fileName;
    AudioContainer expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Builds a 12-byte head of a four-byte ID, a four-byte size field and a four-byte form type, the
// way RIFF and FORM files start.
QByteArray withSize(const char* a, const char* b) {
    return QByteArray(a, 4) + QByteArray("\x24\0\0\0", 4) + QByteArray(b, 4);
}

class Detection : public ::testing::TestWithParam<Case> {};

TEST_P(Detection, ContentWinsOverTheExtension) {
    const Case& c = GetParam();
    // A fresh folder per case keeps files of the same name, such as "x", from overwriting each
    // other.
    const QString path = testsupport::makeTempDir(QStringLiteral("detect")) + QLatin1Char('/') + c.fileName;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.head);
    file.close();
    EXPECT_EQ(AudioContainers::detect(path), c.expected);
}

const QByteArray mpegSync("\xFF\xFB\x90\x64\0\0\0\0\0\0\0\0", 12);

// RIFF, RF64 or BW64 heads of form WAVE give wav, and FORM heads of AIFF or AIFC give aiff. Any
// other form type, a head under 12 bytes or an unrecognised head falls back to the extension,
// which matches in any case and by its last suffix only.
const Case cases[] = {
    {"riff_named_mp3", withSize("RIFF", "WAVE"), "x.mp3", AudioContainer::wav},
    {"rf64", withSize("RF64", "WAVE"), "x.wav", AudioContainer::wav},
    {"bw64_without_extension", withSize("BW64", "WAVE"), "x", AudioContainer::wav},
    {"riff_avi_falls_to_extension", withSize("RIFF", "AVI "), "x.flac", AudioContainer::flac},
    {"riff_other_form_other", withSize("RIFF", "AVI "), "x.avi", AudioContainer::other},
    {"aifc", withSize("FORM", "AIFC"), "x.mp3", AudioContainer::aiff},
    {"aiff", withSize("FORM", "AIFF"), "x", AudioContainer::aiff},
    {"form_other_type", withSize("FORM", "8SVX"), "x.wav", AudioContainer::wav},
    {"flac_marker", QByteArray("fLaC\0\0\0\x22\0\0\0\0", 12), "x.mp3", AudioContainer::flac},
    {"ftyp",
     QByteArray("\0\0\0\x20"
                "ftypM4A ",
                12),
     "x.mp3", AudioContainer::m4a},
    {"id3_flac_upper", QByteArray("ID3\4\0\0\0\0\0\0fL", 12), "x.FLAC", AudioContainer::flac},
    {"id3_wav_is_mp3", QByteArray("ID3\4\0\0\0\0\0\0RI", 12), "x.wav", AudioContainer::mp3},
    {"id3_no_extension", QByteArray("ID3\3\0\0\0\0\0\0\0\0", 12), "x", AudioContainer::mp3},
    {"mpeg_sync", mpegSync, "x.ogg", AudioContainer::mp3},
    {"no_sync_ff_d0", QByteArray("\xFF\xD0\0\0\0\0\0\0\0\0\0\0", 12), "x.ogg", AudioContainer::other},
    {"short_bwf", QByteArray("RIFF\0"), "x.bwf", AudioContainer::wav},
    {"short_ogg", QByteArray("ID3\4\0"), "x.ogg", AudioContainer::other},
    {"short_id3_named_flac", QByteArray("ID3"), "x.flac", AudioContainer::flac},
    {"empty_m4a", QByteArray(), "x.m4a", AudioContainer::m4a},
    {"ext_wave", QByteArray(12, 'z'), "x.Wave", AudioContainer::wav},
    {"ext_aif", QByteArray(12, 'z'), "x.aif", AudioContainer::aiff},
    {"ext_aifc", QByteArray(12, 'z'), "x.AIFC", AudioContainer::aiff},
    {"ext_aac", QByteArray(12, 'z'), "x.aac", AudioContainer::m4a},
    {"ext_mp4", QByteArray(12, 'z'), "x.mp4", AudioContainer::m4a},
    {"ext_alac", QByteArray(12, 'z'), "x.alac", AudioContainer::m4a},
    {"ext_only_last_counts", QByteArray(12, 'z'), "x.mp3.txt", AudioContainer::other},
};

// The case name becomes the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, Detection, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Detection, MissingFileUsesTheExtension) {
    // With no file to open only the extension counts, and a path with no extension gives other.
    EXPECT_EQ(AudioContainers::detect(QStringLiteral("/nonexistent/song.aiff")), AudioContainer::aiff);
    EXPECT_EQ(AudioContainers::detect(QStringLiteral("/nonexistent/song")), AudioContainer::other);
}

}  // namespace

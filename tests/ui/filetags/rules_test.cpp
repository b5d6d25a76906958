// The tab's rules without widgets: pending values and their badges, custom fields added by
// hand, the texts worked out from a file's metadata, and cover files taken from disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "audio/reader/core/byte_count.h"
#include "model/fmt.h"
#include "ui/filetags/cover_file.h"
#include "ui/filetags/file_tags_text.h"
#include "ui/filetags/pending_edits.h"
#include "ui/filetags/raw_tags_view.h"
#include "ui/kit/ui_state.h"

namespace {

// Builds a field for a known key: the key text comes from TagKeys::id3 and the label from
// TagKeys::label, and tagKey is set so that FileMetadata::value and the badge code can find the
// field by TagKey. The source defaults to ID3v2.3; TechnicalRows passes ID3v1 to get a second tag
// block.
TagField field(TagKey key, const QString& value, const QString& source = QStringLiteral("ID3v2.3")) {
    TagField f;
    f.source = source;
    f.key = TagKeys::id3(key);
    f.value = value;
    f.label = TagKeys::label(key);
    f.tagKey = key;
    return f;
}

// Builds a TXXX field whose name is held in descriptor and whose tagKey is left unset, so that it
// is a custom field rather than one of the known keys.
TagField custom(const QString& name, const QString& value) {
    TagField f;
    f.source = QStringLiteral("ID3v2.3");
    f.key = QStringLiteral("TXXX");
    f.descriptor = name;
    f.value = value;
    f.label = QStringLiteral("Custom text");
    return f;
}

// Every FileMetadata made here has the same fixed path, and TechnicalRows expects that path in its
// "Path" row. The container defaults to mp3.
FileMetadata meta(const QList<TagField>& fields, AudioContainer container = AudioContainer::mp3) {
    FileMetadata m(QStringLiteral("/music/Rain.mp3"), container);
    m.fields = fields;
    return m;
}

// Encodes a 40×30 red picture in the given format into memory. The BMP case checks that these
// 40×30 pixels survive the conversion to JPEG.
QByteArray imageBytes(const char* format) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Gives true only when the file opens and every byte is written. A short write therefore fails the
// ASSERT_TRUE at the call site.
bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// ---- Pending values ----------------------------------------------------------------------

TEST(PendingValues, TypingIsComparedWithTheFileExactly) {
    // One row per typed text. pending is the expected map entry after the write, with nullopt
    // meaning no entry at all. badge is what the row then shows.
    struct Case {
        const char* file;
        const char* typed;
        std::optional<QString> pending;
        FieldBadge badge;
    };
    const Case cases[] = {
        {"Rain", "Rain", std::nullopt, FieldBadge::none},                 // typed back: nothing pending
        {"Rain", "Rain ", QStringLiteral("Rain "), FieldBadge::changed},  // a trailing blank counts
        {"Rain", "rain", QStringLiteral("rain"), FieldBadge::changed},    // so does case
        {"Rain", "", QString(), FieldBadge::willBeRemoved},               // emptied: removal
        {"", "", std::nullopt, FieldBadge::empty},                        // nothing to remove
        {"", "Sun", QStringLiteral("Sun"), FieldBadge::changed},          // a new value
    };
    // Each case starts from a stale entry, so write must either replace it or erase it. In the
    // first case "Rain" is typed over the file's "Rain", so the entry is erased and pending is
    // nullopt.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.typed);
        const FileMetadata file = meta({field(TagKey::title, QString::fromUtf8(c.file))});
        PendingEdits edits;
        edits.fields[TagKey::title] = QStringLiteral("something typed before");
        // The file's current value is passed in so that write can tell "typed back to the file"
        // (erase the entry) apart from a real change.
        PendingValue::write(edits.fields, TagKey::title, QString::fromUtf8(c.typed), file.value(TagKey::title));
        const auto it = edits.fields.find(TagKey::title);
        // Maps a missing key to nullopt. This keeps an empty QString (a removal, as in "Rain" →
        // "") apart from no entry at all (as in "" → "").
        EXPECT_EQ(it == edits.fields.end() ? std::nullopt : std::optional<QString>(it->second), c.pending);
        EXPECT_EQ(PendingEditsView::badge(edits, file, TagKey::title), c.badge);
        // read must give back exactly what was typed in every case. If an entry exists it is
        // returned, so "Rain" → "" reads the stored empty string. Otherwise the file's value is
        // returned, so "Rain" → "Rain" reads "Rain".
        EXPECT_EQ(PendingValue::read(edits.fields, TagKey::title, file.value(TagKey::title)),
                  QString::fromUtf8(c.typed));
    }
}

TEST(PendingValues, TheRemoveButtonTogglesARemoval) {
    const FileMetadata file = meta({field(TagKey::title, QStringLiteral("Rain"))});
    PendingEdits edits;
    // The first toggle on a title the file has stores a removal, which is an empty value.
    PendingValue::toggleRemoval(edits.fields, TagKey::title);
    EXPECT_EQ(PendingEditsView::badge(edits, file, TagKey::title), FieldBadge::willBeRemoved);
    // The second toggle erases that entry, so the map is empty again and the badge goes back to
    // none.
    PendingValue::toggleRemoval(edits.fields, TagKey::title);
    EXPECT_TRUE(edits.fields.empty());
    EXPECT_EQ(PendingEditsView::badge(edits, file, TagKey::title), FieldBadge::none);

    // A field the file lacks: a typed value becomes a removal, and emptying the editor
    // instead leaves nothing pending ("EMPTY" again).
    PendingValue::write(edits.fields, TagKey::album, QStringLiteral("Typed"), file.value(TagKey::album));
    // The toggle replaces the typed "Typed" with a removal, even though the file has no album to
    // remove.
    PendingValue::toggleRemoval(edits.fields, TagKey::album);
    EXPECT_EQ(PendingEditsView::badge(edits, file, TagKey::album), FieldBadge::willBeRemoved);
    // Writing an empty value for a field the file lacks erases the entry, so the badge is empty
    // rather than willBeRemoved.
    PendingValue::write(edits.fields, TagKey::album, QString(), file.value(TagKey::album));
    EXPECT_EQ(PendingEditsView::badge(edits, file, TagKey::album), FieldBadge::empty);
    EXPECT_EQ(PendingEditsView::badgeText(FieldBadge::willBeRemoved), QStringLiteral("WILL BE REMOVED"));
}

TEST(PendingValues, CountAndTheWriteRequest) {
    PendingEdits edits;
    EXPECT_TRUE(edits.isEmpty());
    // stripAll counts as one item to write, even when no field is pending.
    edits.stripAll = true;
    EXPECT_EQ(edits.count(), 1);  // the strip alone is something to write
    edits.fields[TagKey::title] = QStringLiteral("Rain");
    edits.fields[TagKey::album] = QString();
    edits.custom[QStringLiteral("MOOD")] = QStringLiteral("calm");
    edits.bext[QStringLiteral("Description")] = QStringLiteral("Final");
    edits.artwork = ArtworkChange::replace("png", QStringLiteral("image/png"));
    // Six items: the strip, the title, the album removal, MOOD, Description and the artwork
    // replacement.
    EXPECT_EQ(edits.count(), 6);
    // An artwork of keep adds nothing to the count, so the count drops from 6 to 5.
    edits.artwork = ArtworkChange::keep();
    EXPECT_EQ(edits.count(), 5);

    // toEdit copies the three maps and the strip flag unchanged.
    const TagEdit edit = edits.toEdit();
    EXPECT_EQ(edit.set, edits.fields);
    EXPECT_EQ(edit.custom, edits.custom);
    EXPECT_EQ(edit.bext, edits.bext);
    EXPECT_TRUE(edit.stripAll);
    EXPECT_FALSE(edit.id3Version.has_value());  // the preview sheet asks
    EXPECT_FALSE(edit.writeID3v1.has_value());
}

TEST(PendingValues, CustomFieldsAddedByHand) {
    PendingEdits edits;
    // The spaces and tab around the name are trimmed off, so the stored key is "CATALOG".
    EXPECT_TRUE(PendingEditsView::addCustom(edits, QStringLiteral("  CATALOG \t"), QStringLiteral("VRX-1")));
    EXPECT_EQ(edits.custom.at(QStringLiteral("CATALOG")), QStringLiteral("VRX-1"));
    // Blanks are taken off the name only; a value of blanks is a value.
    EXPECT_TRUE(PendingEditsView::addCustom(edits, QStringLiteral("NOTE"), QStringLiteral("  ")));
    EXPECT_EQ(edits.custom.at(QStringLiteral("NOTE")), QStringLiteral("  "));
    // A name made only of blanks is refused. The call returns false and the map is unchanged.
    EXPECT_FALSE(PendingEditsView::addCustom(edits, QStringLiteral(" \t "), QStringLiteral("x")));
    // An empty value is refused, even though a value of blanks is accepted.
    EXPECT_FALSE(PendingEditsView::addCustom(edits, QStringLiteral("MOOD"), QString()));
    // Only CATALOG and NOTE are stored; the two refused calls added nothing.
    EXPECT_EQ(edits.custom.size(), 2u);
    // A line break is not a blank.
    EXPECT_TRUE(PendingEditsView::addCustom(edits, QStringLiteral("\nX"), QStringLiteral("1")));
    // The key is stored with its line break as it stands.
    EXPECT_EQ(edits.custom.count(QStringLiteral("\nX")), 1u);
}

TEST(PendingValues, NewCustomNamesAreThoseTheFileLacksInTextOrder) {
    const FileMetadata file = meta({custom(QStringLiteral("CATALOG"), QStringLiteral("1"))});
    PendingEdits edits;
    // Four names, two of which differ from the file's CATALOG only in case.
    for (const char* name : {"catalog", "alpha", "CATALOG", "Zed"})
        edits.custom[QString::fromUtf8(name)] = QStringLiteral("v");
    // The file's own CATALOG is changed in its row; names compare case-sensitively.
    EXPECT_EQ(PendingEditsView::newCustomNames(edits, file),
              (QStringList{QStringLiteral("Zed"), QStringLiteral("alpha"), QStringLiteral("catalog")}));
    // customName takes the name from the field's descriptor.
    EXPECT_EQ(PendingEditsView::customName(file.fields.first()), QStringLiteral("CATALOG"));
}

// ---- Texts ------------------------------------------------------------------------------------

TEST(FileTagsTexts, TechnicalRows) {
    // The same title in two sources gives two tag blocks. The expected "Tag blocks" row lists
    // ID3v1 before ID3v2.3, even though the ID3v2.3 field comes first.
    FileMetadata mp3 = meta({field(TagKey::title, QStringLiteral("a")),
                             field(TagKey::title, QStringLiteral("a"), QStringLiteral("ID3v1"))});
    mp3.tech.format = QStringLiteral("MPEG-1 Layer III");
    mp3.tech.bitrateKbps = 245.7;
    mp3.tech.vbr = true;
    mp3.tech.sampleRate = 44100;
    mp3.tech.channels = 2;
    mp3.tech.duration = 205.5;
    mp3.tech.fileSize = 1000044;
    mp3.tech.audioStart = 44;
    mp3.tech.audioLength = 1000000;
    QMap<QString, QString> rows;
    QStringList labels;
    // technicalRows yields ordered label/value pairs. labels keeps their order and rows allows
    // lookup by label.
    for (const auto& [label, value] : FileTagsText::technicalRows(mp3)) {
        rows[label] = value;
        labels << label;
    }
    EXPECT_EQ(labels, (QStringList{"Format", "Codec", "Bitrate", "Sample rate", "Bit depth", "Channels", "Duration",
                                   "File size", "Audio data", "Tags & other data", "Tag blocks", "Path"}));
    // The tech data has no codec set, so the row shows a dash.
    EXPECT_EQ(rows["Codec"], QStringLiteral("—"));
    // 245.7 is shown as 245, so the fraction is dropped rather than rounded up.
    EXPECT_EQ(rows["Bitrate"], QStringLiteral("245 kbps (variable)"));
    EXPECT_EQ(rows["Sample rate"], QStringLiteral("44100 Hz"));
    EXPECT_EQ(rows["Bit depth"], QStringLiteral("n/a (compressed)"));
    EXPECT_EQ(rows["Channels"], QStringLiteral("Stereo"));
    // The formatted duration is followed by the exact seconds to three decimals. The Ffprobe test
    // parses this "(205.500 s)" part back out.
    EXPECT_EQ(rows["Duration"], Fmt::duration(205.5) + QStringLiteral(" (205.500 s)"));
    EXPECT_EQ(rows["Audio data"], Fmt::number(1000000) + QStringLiteral(" bytes starting at byte 44"));
    // Worked out as file size minus audio length: 1000044 − 1000000 = 44.
    EXPECT_EQ(rows["Tags & other data"], QStringLiteral("44 bytes"));
    EXPECT_EQ(rows["Tag blocks"], QStringLiteral("ID3v1, ID3v2.3"));
    EXPECT_EQ(rows["Path"], QStringLiteral("/music/Rain.mp3"));

    // An AIFF without a bit depth, no fields, an audio length past the file's end.
    FileMetadata aiff = meta({}, AudioContainer::aiff);
    aiff.tech.fileSize = 100;
    aiff.tech.audioLength = 500;
    QMap<QString, QString> other;
    for (const auto& [label, value] : FileTagsText::technicalRows(aiff)) other[label] = value;
    // With no bit depth known, an AIFF shows a dash, not the "compressed" text an MP3 gets.
    EXPECT_EQ(other["Bit depth"], QStringLiteral("—"));
    EXPECT_EQ(other["Bitrate"], QStringLiteral("—"));
    EXPECT_EQ(other["Duration"], QStringLiteral("—"));
    EXPECT_EQ(other["Tags & other data"], QStringLiteral("0 bytes"));
    EXPECT_EQ(other["Tag blocks"], QStringLiteral("none"));
}

TEST(FileTagsTexts, HeaderPills) {
    // Collects the pill texts in display order.
    const auto texts = [](const FileMetadata& m) {
        QStringList out;
        for (const auto& pill : FileTagsText::summaryPills(m)) out << pill.text;
        return out;
    };
    FileMetadata wav = meta({field(TagKey::title, QStringLiteral("a"))}, AudioContainer::wav);
    wav.tech.sampleRate = 96000;
    wav.tech.bitDepth = 24;
    wav.tech.bitrateKbps = 4608;
    // 96000 is shown as "96 kHz". The bitrate of 4608 gets no pill for a WAV. One title is filled
    // out of 21 fields, leaving 20 empty.
    EXPECT_EQ(texts(wav), (QStringList{"WAV", "96 kHz", "24-bit", "1 filled · 20 empty"}));

    FileMetadata mp3 = meta({}, AudioContainer::mp3);
    mp3.tech.format = QStringLiteral("MPEG-1 Layer III");
    mp3.tech.sampleRate = 44100;
    mp3.tech.bitrateKbps = 320;
    // For an MP3 the format text replaces the container name, 44100 is shown as "44.1 kHz", and
    // the bitrate pill appears.
    EXPECT_EQ(texts(mp3), (QStringList{"MPEG-1 Layer III", "44.1 kHz", "320 kbps", "0 filled · 21 empty"}));
    mp3.tech.bitrateKbps = 245.7;
    mp3.tech.vbr = true;
    // With vbr set, the bitrate pill drops the fraction and adds "VBR".
    EXPECT_TRUE(texts(mp3).contains(QStringLiteral("245 kbps VBR")));

    FileMetadata flac = meta({}, AudioContainer::flac);
    flac.tech.sampleRate = 48000;
    flac.tech.bitrateKbps = 900;
    EXPECT_EQ(texts(flac), (QStringList{"FLAC", "48 kHz", "0 filled · 21 empty"}));  // kbps for MP3 only

    FileMetadata m4a = meta({}, AudioContainer::m4a);
    // Once writing is blocked, no empty fields are offered, so the count reads "0 filled · 0
    // empty".
    m4a.blockWriting(QStringLiteral("M4A files are read-only here."));
    EXPECT_EQ(texts(m4a).last(), QStringLiteral("0 filled · 0 empty"));
    // The writability pill carries the block's reason as its help text.
    const auto pill = FileTagsText::writabilityPill(m4a);
    EXPECT_EQ(pill.text, QStringLiteral("Read-only"));
    EXPECT_EQ(pill.help, QStringLiteral("M4A files are read-only here."));
    // The FLAC has no block, so its pill reads "Writable".
    EXPECT_EQ(FileTagsText::writabilityPill(flac).text, QStringLiteral("Writable"));
}

TEST(FileTagsTexts, RawCaptionsValuesAndChunks) {
    // Only the descriptor's part before "|" joins the label, so "MOOD|second" gives "MOOD".
    TagField f = custom(QStringLiteral("MOOD|second"), QStringLiteral("calm"));
    EXPECT_EQ(FileTagsText::rawCaption(f), QStringLiteral("Custom text · MOOD"));
    // With a leading "|", the caption uses "eng", the first part that is not empty.
    f.descriptor = QStringLiteral("|eng|MOOD");
    EXPECT_EQ(FileTagsText::rawCaption(f), QStringLiteral("Custom text · eng"));
    // A label of "Comment (eng)" with descriptor "eng" is shown as the label alone, and so is the
    // same label with no descriptor.
    f.label = QStringLiteral("Comment (eng)");
    f.descriptor = QStringLiteral("eng");
    EXPECT_EQ(FileTagsText::rawCaption(f), QStringLiteral("Comment (eng)"));
    f.descriptor.reset();
    EXPECT_EQ(FileTagsText::rawCaption(f), QStringLiteral("Comment (eng)"));
    f.value.clear();
    // An empty value is shown as a placeholder rather than as blank text.
    EXPECT_EQ(FileTagsText::rawValue(f), QStringLiteral("(empty)"));
    // A chunk with id "fmt ", 12 as its second member and 1024 as its third is described by its
    // start byte and a size written by ByteCount::fileStyle.
    EXPECT_EQ(FileTagsText::chunkPlace({QStringLiteral("fmt "), 12, 1024, {}}),
              QStringLiteral("at byte 12 · ") + ByteCount::fileStyle(1024));
}

TEST(FileTagsTexts, LongRawKeysGoOnOverAnotherLineUncut) {
    UIState ui;
    // At both zooms, the 19-character key is split into exactly two lines, and joining them gives
    // back every character. The short "TIT2" stays on one line.
    for (double zoom : {1.0, 2.0}) {
        ui.setZoom(zoom);
        const QStringList lines = RawTagsDelegate::keyLines(QStringLiteral("OriginatorReference"), ui);
        EXPECT_EQ(lines.join(QString()), QStringLiteral("OriginatorReference")) << zoom;
        EXPECT_EQ(lines.size(), 2) << zoom;
        EXPECT_EQ(RawTagsDelegate::keyLines(QStringLiteral("TIT2"), ui), QStringList{QStringLiteral("TIT2")}) << zoom;
    }
}

TEST(FileTagsTexts, WriteAndHistoryMessages) {
    // Only the file name goes into the title, set in curly quotes.
    EXPECT_EQ(FileTagsText::previewTitle(QStringLiteral("/a/mix.wav")), QStringLiteral("Write tags to “mix.wav”?"));

    TagBackupRecord record;
    record.fileName = QStringLiteral("mix.wav");
    record.createdAt = Date{1'780'000'000};
    record.originalSize = 2044;
    record.audioLength = 1000;
    const QString detail = FileTagsText::historyDetail(record);
    // Tag bytes saved = original size − audio length = 2044 − 1000 = 1044.
    EXPECT_TRUE(detail.endsWith(QStringLiteral(" · ") + ByteCount::fileStyle(1044) + QStringLiteral(" of tags saved")))
        << detail.toStdString();
    // Setting restoredAt adds " · restored" after the saved-size text.
    record.restoredAt = Date{1'780'000'100};
    EXPECT_TRUE(FileTagsText::historyDetail(record).endsWith(QStringLiteral(" of tags saved · restored")));
    EXPECT_TRUE(FileTagsText::restoreQuestion(record).startsWith(QStringLiteral("“mix.wav” gets back the exact tags")));
}

// ---- Cover files -----------------------------------------------------------------------------

TEST(CoverFiles, TheTypeComesFromTheBytes) {
    // The directory and everything written into it are removed when the test ends.
    QTemporaryDir dir;
    const QByteArray png = imageBytes("PNG");
    const QByteArray jpeg = imageBytes("JPEG");
    // Each picture is given the extension of another format, so any correct type must come from
    // the bytes themselves.
    ASSERT_TRUE(write(dir.filePath("named.jpg"), png));
    ASSERT_TRUE(write(dir.filePath("named.png"), jpeg));
    ASSERT_TRUE(write(dir.filePath("picture.bmp"), imageBytes("BMP")));
    // Text under a picture extension, used for the notImage status.
    ASSERT_TRUE(write(dir.filePath("notes.png"), "not a picture at all"));

    // A .jpg holding PNG bytes reads as image/png.
    CoverFile::Result r = CoverFile::read(dir.filePath("named.jpg"));
    EXPECT_EQ(r.status, CoverFile::Result::Status::ok);
    EXPECT_EQ(r.mime, QStringLiteral("image/png"));
    EXPECT_EQ(r.bytes, png);  // kept as it is
    r = CoverFile::read(dir.filePath("named.png"));
    EXPECT_EQ(r.mime, QStringLiteral("image/jpeg"));
    EXPECT_EQ(r.bytes, jpeg);

    // Another kind of picture becomes a JPEG of the same size.
    r = CoverFile::read(dir.filePath("picture.bmp"));
    ASSERT_EQ(r.status, CoverFile::Result::Status::ok);
    EXPECT_EQ(r.mime, QStringLiteral("image/jpeg"));
    // mimeOf inspects the returned bytes, which shows they really are JPEG and not merely labelled
    // so.
    EXPECT_EQ(CoverFile::mimeOf(r.bytes), QStringLiteral("image/jpeg"));
    EXPECT_EQ(QImage::fromData(r.bytes).size(), QSize(40, 30));

    r = CoverFile::read(dir.filePath("notes.png"));
    EXPECT_EQ(r.status, CoverFile::Result::Status::notImage);
    // The problem text names only the file, not its folder.
    EXPECT_EQ(CoverFile::problem(r, dir.filePath("notes.png")),
              QStringLiteral("“notes.png” is not a picture Cadenzo can read."));
}

TEST(CoverFiles, OnlyRegularFilesUpToTheCapAreRead) {
    QTemporaryDir dir;
    // A missing path and a directory both give unreadable.
    EXPECT_EQ(CoverFile::read(dir.filePath("gone.png")).status, CoverFile::Result::Status::unreadable);
    EXPECT_EQ(CoverFile::read(dir.path()).status, CoverFile::Result::Status::unreadable);

    // A pipe nobody writes to is refused at once instead of waiting for a writer.
    const QString fifo = dir.filePath("cover.png");
    // A named pipe is created under a picture name. ASSERT_EQ stops the test if mkfifo fails.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(CoverFile::read(fifo).status, CoverFile::Result::Status::unreadable);
    // Opening a FIFO for reading blocks until a writer appears, so a read that opened this one
    // would take longer than the 2000 ms bound.
    EXPECT_LT(timer.elapsed(), 2000);

    // One byte over the cap (a sparse file: nothing is written to disk).
    QFile big(dir.filePath("huge.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
    // Extending the file past its written bytes makes it one byte over maxBytes without writing
    // the rest.
    ASSERT_TRUE(big.resize(CoverFile::maxBytes + 1));
    big.close();
    const CoverFile::Result r = CoverFile::read(big.fileName());
    EXPECT_EQ(r.status, CoverFile::Result::Status::tooLarge);
    // A refused file yields no bytes at all, not a truncated prefix.
    EXPECT_TRUE(r.bytes.isEmpty());
    // The message gives the cap as "16 MB", so that text follows CoverFile::maxBytes.
    EXPECT_EQ(CoverFile::problem(r, big.fileName()),
              QStringLiteral("“huge.png” is larger than 16 MB: choose a smaller cover."));
}

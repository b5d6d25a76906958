// The writer on damaged files held in memory: each file is read, then for an empty edit and
// for a title edit the pieces of the new file are built, assembled on the one pass over the
// original that also takes its checksums, read again and checked as a write checks them. A
// refusal (by the builder or by the checks) is fine; a new file that passes the checks while
// its audio differs from the old one's, or its common values are not the old ones (the title
// as written), or checksums of the pass that are not the file's, is a finding. The first byte
// picks the file name's extension, which decides the container where the content does not.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/reader/tag_reader.h"
#include "audio/writer/container_writers.h"
#include "audio/writer/original_pass.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/write_checks.h"

namespace {

[[noreturn]] void finding(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "fuzz_write: %s %s\n", what, qPrintable(detail));
    std::abort();
}

ByteRange audioOf(const FileMetadata& meta) {
    return {meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const names[] = {"/fuzz/input.mp3", "/fuzz/input.wav", "/fuzz/input.aif", "/fuzz/input.flac"};
    const QString name = QString::fromLatin1(size > 0 ? names[data[0] % 4] : names[0]);
    const FileSource original(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const FileMetadata meta = TagReader::read(original, name);
    const ContainerWriter* writer = TagWriter::containerWriter(meta.container);
    if (meta.writeBlock || meta.tech.audioLength == 0 || !writer) return 0;
    const auto audio = original.sha256(audioOf(meta));
    if (!audio) finding("the audio range of a writable file lies outside it");
    const auto whole = original.sha256();

    for (const bool withTitle : {false, true}) {
        TagEdit edit;
        if (withTitle) edit.set[TagKey::title] = QStringLiteral("Fuzzed title");
        FilePieces pieces;
        try {
            pieces = writer->pieces(meta, edit);
        } catch (const TagWriteError&) {
            continue;  // refused before anything is written
        }
        const int fd = ::memfd_create("rebuilt", MFD_CLOEXEC);
        if (fd < 0) return 0;
        FileSource rebuilt = FileSource::adopt(fd);
        TagWriter::OriginalPass pass(original, audioOf(meta));
        try {
            pass.assemble(pieces, rebuilt.fd());
        } catch (const TagWriteError& e) {
            finding("the pieces reach outside the file:", e.text());
        }
        rebuilt = FileSource::adopt(::dup(rebuilt.fd()));  // sized as assembled
        const FileMetadata back = TagReader::read(rebuilt, name);
        try {
            TagWriter::verifyRebuilt(meta, back, edit, [&] { return pass.sameAudio(rebuilt, back.tech.audioStart); });
        } catch (const TagWriteError&) {
            continue;  // refused before the file would be replaced
        }
        const TagWriter::OriginalDigests& digests = pass.digests();
        if (digests.audioSHA != audio || digests.fileSHA != whole)
            finding("the checksums of the pass are not the file's:",
                    digests.fileSHA + QLatin1Char(' ') + digests.audioSHA);
        if (back.tech.audioLength != meta.tech.audioLength || rebuilt.sha256(audioOf(back)) != audio)
            finding("the audio changed:", QStringLiteral("%1 bytes at %2 became %3 bytes at %4")
                                              .arg(meta.tech.audioLength)
                                              .arg(meta.tech.audioStart)
                                              .arg(back.tech.audioLength)
                                              .arg(back.tech.audioStart));
        for (TagKey key : TagKeys::allCases()) {
            const QString wanted = withTitle && key == TagKey::title ? edit.set[key] : meta.value(key);
            if (back.value(key) != wanted)
                finding("a value changed:", TagKeys::rawValue(key) + QStringLiteral(" \u201C") + wanted +
                                                QStringLiteral("\u201D became \u201C") + back.value(key) +
                                                QStringLiteral("\u201D"));
        }
    }
    return 0;
}

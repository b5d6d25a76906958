/*
 * Reads one file with TagLib and fills a ReadSummary with whether its title, artist, album and
 * length were all found, and with its pictures' count, front covers and bytes. readWithTagLib
 * opens the file through FileRef and then casts to the concrete MPEG, FLAC or WAV file to reach
 * the pictures. For MPEG and WAV files, addPictures gathers them from ID3v2 APIC frames; for FLAC
 * files, they come from the file's own picture list.
 */
#include "taglib_read.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

namespace {

void addPictures(const TagLib::ID3v2::Tag* tag, ReadSummary& summary) {
    if (tag == nullptr) return;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        // A frame that is not an attached picture, or has no MIME type, is not counted.
        if (picture == nullptr || picture->mimeType().isEmpty()) continue;
        ++summary.pictures;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) ++summary.frontCovers;
        summary.pictureBytes += picture->picture().size();
    }
}

}  // namespace

ReadSummary readWithTagLib(const char* path) {
    ReadSummary summary;
    TagLib::FileRef ref(path, true, TagLib::AudioProperties::Average);
    const TagLib::Tag* tag = ref.tag();
    // A WAV file's tag is its ID3v2 chunk; its INFO list is a tag of its own.
    auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file());
    // Without an ID3v2 chunk, the title, artist and album come from the INFO list instead.
    if (wav != nullptr && !wav->hasID3v2Tag()) tag = wav->InfoTag();
    const TagLib::AudioProperties* audio = ref.audioProperties();
    // titled is set only when all three fields are non-empty and the length is above zero.
    if (tag != nullptr && !tag->title().isEmpty() && !tag->artist().isEmpty() && !tag->album().isEmpty() &&
        audio != nullptr && audio->lengthInMilliseconds() > 0)
        summary.titled = 1;
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
        // Passing false asks for the tag without making an empty one, so a file without ID3v2
        // gives null, which addPictures skips.
        addPictures(mpeg->ID3v2Tag(false), summary);
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(ref.file())) {
        for (const TagLib::FLAC::Picture* picture : flac->pictureList()) {
            if (picture->mimeType().isEmpty()) continue;
            ++summary.pictures;
            if (picture->type() == TagLib::FLAC::Picture::FrontCover) ++summary.frontCovers;
            summary.pictureBytes += picture->data().size();
        }
    } else if (wav != nullptr) {
        addPictures(wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr, summary);
    }
    return summary;
}

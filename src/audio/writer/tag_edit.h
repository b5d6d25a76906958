#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

#include "audio/reader/core/tag_key.h"

// What happens to a file's embedded pictures in a tag edit.
struct ArtworkChange {
    enum class Kind { Replace, Keep, Remove };

    Kind kind = Kind::Keep;
    QByteArray image;  // Replace only
    QString mime;      // Replace only: "image/png" or "image/jpeg"

    static ArtworkChange keep() { return {}; }
    static ArtworkChange remove() { return {Kind::Remove, {}, {}}; }
    static ArtworkChange replace(QByteArray image, QString mime) {
        return {Kind::Replace, std::move(image), std::move(mime)};
    }

    friend bool operator==(const ArtworkChange& a, const ArtworkChange& b) {
        if (a.kind != b.kind) return false;
        return a.kind != Kind::Replace || (a.image == b.image && a.mime == b.mime);
    }
};

// One requested change to one audio file. An entry of `set` whose text is empty asks
// for the field to end up without a value; absent keys stay as the file has them.
struct TagEdit {
    std::map<TagKey, QString> set;
    std::map<QString, QString> custom;  // free-named fields; names matched ignoring case
    std::map<QString, QString> bext;    // Broadcast WAV fields by the reader's names
    ArtworkChange artwork;
    bool stripAll = false;
    std::optional<std::uint8_t> id3Version;  // 3 or 4; absent: the ID3 builder chooses
    std::optional<bool> writeID3v1;          // absent: the ID3 builder chooses

    bool isEmpty() const {
        return set.empty() && custom.empty() && bext.empty() && artwork.kind == ArtworkChange::Kind::Keep &&
               !stripAll && !id3Version && !writeID3v1;
    }

    friend bool operator==(const TagEdit& a, const TagEdit& b) {
        return a.set == b.set && a.custom == b.custom && a.bext == b.bext && a.artwork == b.artwork &&
               a.stripAll == b.stripAll && a.id3Version == b.id3Version && a.writeID3v1 == b.writeID3v1;
    }
};

// One line of a change preview; its identity in lists is its label.
struct FieldChange {
    QString label;
    QString before;  // empty when there is no value now
    QString after;   // empty when the field is removed

    friend bool operator==(const FieldChange& a, const FieldChange& b) {
        return a.label == b.label && a.before == b.before && a.after == b.after;
    }
};

inline size_t qHash(const FieldChange& change, size_t seed = 0) {
    return qHashMulti(seed, change.label, change.before, change.after);
}

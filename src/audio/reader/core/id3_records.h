#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// One frame of an ID3v2 tag.
struct ID3Frame {
    QString id;                          // four characters; v2.2 ids are translated on reading
    std::array<uint8_t, 2> flags{0, 0};  // the two frame flag bytes as read
    // The frame body, with grouping byte, data length indicator and unsynchronisation removed.
    QByteArray content;
    // A compressed or encrypted frame, kept unchanged with its undecoded body.
    bool opaque = false;
    // Bytes at the end of the content that were not read: a picture's image left out by a
    // size-and-kind read (PictureRead), whose `content` holds only the frame's first bytes.
    int64_t unreadBytes = 0;

    bool operator==(const ID3Frame&) const = default;
};

// A parsed (or built) ID3v2 tag.
struct ID3Tag {
    uint8_t major = 3;  // 2, 3 or 4
    QList<ID3Frame> frames;
    // Bytes the whole tag occupies in the file, header and footer included.
    int64_t sizeOnDisk = 0;

    bool operator==(const ID3Tag&) const = default;
};

// An ID3v1 / ID3v1.1 tag.
struct ID3v1Tag {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
    uint8_t track = 0;    // 0: no track number
    uint8_t genre = 255;  // 255: no genre

    bool operator==(const ID3v1Tag&) const = default;
};

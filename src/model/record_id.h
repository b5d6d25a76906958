#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "model/compact_text.h"

// A record id in 16 bytes. Ids the program makes are UUIDs written as 36 upper-case
// characters; such an id is held as its 128 bits (no allocation), and written back as
// the same 36 characters. Any other text (ids typed into an imported file, test ids)
// is held as a CompactText. Which form holds an id follows from its text alone, so
// two ids are equal exactly when their texts are (compared as QString compares).
//
// Reads and writes as a QString: `QString id = song.id;`, `credit.songId = song.id;`,
// `song.id == someId`. Safe to copy and read from any number of threads.
class RecordId {
public:
    RecordId() noexcept {
        std::memset(raw_, 0, sizeof raw_);
        new (raw_) CompactText();
    }
    RecordId(const RecordId& other) noexcept {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        if (!isUuid()) CompactText::hold(text().block_);
    }
    RecordId(RecordId&& other) noexcept {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        std::memset(other.raw_, 0, sizeof raw_);  // the empty text
    }
    explicit RecordId(QStringView text);
    explicit RecordId(const QString& text) : RecordId(QStringView(text)) {}
    ~RecordId() {
        if (!isUuid()) text().~CompactText();
    }
    RecordId& operator=(const RecordId& other) noexcept {
        RecordId copy(other);
        swap(copy);
        return *this;
    }
    RecordId& operator=(RecordId&& other) noexcept {
        RecordId taken(std::move(other));
        swap(taken);
        return *this;
    }
    RecordId& operator=(const QString& text) { return *this = RecordId(text); }
    RecordId& operator=(const char* utf8) { return *this = utf8 ? fromUtf8(utf8) : RecordId(); }
    RecordId& operator=(const CompactText& text) { return *this = RecordId(text.toQString()); }

    // A new random id (a version-4 UUID).
    static RecordId generate();
    static RecordId fromUtf8(std::string_view utf8);

    operator QString() const { return toQString(); }  // NOLINT: fields convert as QString did
    QString toQString() const;
    std::string toStdString() const;
    // The 36 characters of an id held as a UUID, into `out` (reusing its storage).
    void writeAscii(std::string& out) const;

    bool isEmpty() const noexcept { return !isUuid() && text().isEmpty(); }
    qsizetype size() const noexcept { return isUuid() ? 36 : text().size(); }
    qsizetype length() const noexcept { return size(); }
    // Whether the id is held as the bits of a UUID (its text is then pure ASCII).
    bool isUuid() const noexcept { return (raw_[8] & 0xC0u) == 0x80u; }
    // The id with its text in canonical form (NFC), as lookup tables key it.
    RecordId canonical() const;
    std::size_t hash(std::size_t seed = 0) const noexcept;
    // Whether the two hold one copy of the id between them: equal UUIDs are held in
    // place (nothing to copy), texts share one block.
    bool sharesStorageWith(const RecordId& other) const noexcept {
        return isUuid() ? *this == other : !other.isUuid() && text().sharesWith(other.text()) && !isEmpty();
    }
    void clear() noexcept { *this = RecordId(); }
    void swap(RecordId& other) noexcept {
        unsigned char held[sizeof raw_];
        std::memcpy(held, raw_, sizeof raw_);
        std::memcpy(raw_, other.raw_, sizeof raw_);
        std::memcpy(other.raw_, held, sizeof raw_);
    }

    template <class... A>
    auto startsWith(A&&... a) const {
        return toQString().startsWith(std::forward<A>(a)...);
    }
    template <class... A>
    auto left(A&&... a) const {
        return toQString().left(std::forward<A>(a)...);
    }
    template <class... A>
    auto contains(A&&... a) const {
        return toQString().contains(std::forward<A>(a)...);
    }
    QString toLower() const { return toQString().toLower(); }
    QString toUpper() const { return toQString().toUpper(); }
    QByteArray toUtf8() const { return toQString().toUtf8(); }
    QByteArray toLatin1() const { return toQString().toLatin1(); }

    friend bool operator==(const RecordId& a, const RecordId& b) noexcept {
        if (std::memcmp(a.raw_, b.raw_, sizeof raw_) == 0) return true;
        if (a.isUuid() || b.isUuid()) return false;
        return a.text() == b.text();
    }
    friend bool operator==(const RecordId& a, const QString& b) noexcept { return a == QStringView(b); }
    friend bool operator==(const RecordId& a, QStringView b) noexcept;
    friend bool operator==(const RecordId& a, const char* utf8) { return a == QString::fromUtf8(utf8 ? utf8 : ""); }
    friend bool operator==(const RecordId& a, QLatin1StringView b) { return a == QString(b); }
    friend std::strong_ordering operator<=>(const RecordId& a, const RecordId& b) {
        return a.toQString().compare(b.toQString()) <=> 0;
    }
    friend QString operator+(const RecordId& a, const QString& b) { return a.toQString() + b; }
    friend QString operator+(const QString& a, const RecordId& b) { return a + b.toQString(); }
    friend QString operator+(const RecordId& a, QChar b) { return a.toQString() + b; }
    friend QString operator+(const RecordId& a, QLatin1StringView b) { return a.toQString() + b; }
    friend std::size_t qHash(const RecordId& id, std::size_t seed = 0) noexcept { return id.hash(seed); }

private:
    friend class RecordIdTest;
    const CompactText& text() const noexcept { return *std::launder(reinterpret_cast<const CompactText*>(raw_)); }

    // As a UUID: its 16 bytes in text order (the byte of the variant, raw_[8], has its
    // top bits 10). As a text: a CompactText in the first 8 bytes, the others 0.
    alignas(8) unsigned char raw_[16];
};

static_assert(sizeof(RecordId) == 16);
Q_DECLARE_TYPEINFO(RecordId, Q_RELOCATABLE_TYPE);

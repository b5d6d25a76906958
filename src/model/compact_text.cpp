/*
 * Stores text in one malloc'd, reference-counted block in one of three forms. Latin-1 uses a byte
 * per unit, UTF-16 uses two bytes, and long runs of lower-case hex digits pack two per byte.
 * make() chooses the form from the content. unitAt reads any form back as UTF-16 units, and
 * conversion, hashing, comparison and equality build on it, with shortcuts when forms match.
 * CompactTextList keeps an array of CompactText after one block header. The list never edits a
 * block in place: each change gathers texts and builds a new block through of().
 */
#include "model/compact_text.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using Block = CompactText::Block;

// Texts this long or longer made only of lower-case hexadecimal digits (checksums)
// are kept two digits to a byte.
constexpr qsizetype kHexFrom = 32;

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }
int hexValue(char16_t c) { return c <= u'9' ? c - u'0' : c - u'a' + 10; }

// Hex rounds up, so 33 digits take 17 bytes and the final low nibble stays zero.
std::size_t storageBytes(Block::Form form, qsizetype length) {
    switch (form) {
        case Block::latin1:
            return std::size_t(length);
        case Block::utf16:
            return std::size_t(length) * 2;
        case Block::hex:
            return std::size_t(length + 1) / 2;
    }
    return 0;
}

// The block header is followed directly by its storage, and the creating holder starts the count
// at 1.
Block* allocate(Block::Form form, qsizetype length) {
    Q_ASSERT(length < (qsizetype(1) << 30));
    void* memory = std::malloc(sizeof(Block) + storageBytes(form, length));
    if (!memory) throw std::bad_alloc();
    Block* block = new (memory) Block(std::uint32_t(length), form);
    block->holders.store(1, std::memory_order_relaxed);
    return block;
}

char* writable(Block* block) { return reinterpret_cast<char*>(block + 1); }

// The code unit at i of a block, whatever its form.
char16_t unitAt(const Block* b, qsizetype i) {
    // For hex, the even index reads the high nibble and the odd index the low one; byte 0x3f
    // yields '3' and then 'f'.
    switch (b->form()) {
        case Block::latin1:
            return char16_t(static_cast<unsigned char>(b->bytes()[i]));
        case Block::utf16: {
            char16_t c;
            std::memcpy(&c, b->bytes() + 2 * i, 2);
            return c;
        }
        case Block::hex: {
            const unsigned char byte = static_cast<unsigned char>(b->bytes()[i / 2]);
            const int v = (i % 2 == 0) ? (byte >> 4) : (byte & 0xF);
            return char16_t(v < 10 ? u'0' + v : u'a' + v - 10);
        }
    }
    return 0;
}

const Block* makeHex(QStringView text) {
    Block* block = allocate(Block::hex, text.size());
    char* out = writable(block);
    // Zeroing is required because the loop ORs nibbles into bytes that malloc leaves
    // uninitialised. For "a3", byte 0 becomes 0xa0 and then 0xa3.
    std::memset(out, 0, storageBytes(Block::hex, text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i / 2] =
            char(static_cast<unsigned char>(out[i / 2]) | (hexValue(text[i].unicode()) << (i % 2 == 0 ? 4 : 0)));
    return block;
}

bool allHex(QStringView text) {
    // Upper-case hex and texts shorter than 32 units are kept as Latin-1.
    if (text.size() < kHexFrom) return false;
    for (QChar c : text)
        if (!isHexDigit(c.unicode())) return false;
    return true;
}

}  // namespace

void CompactText::release(const Block* b) noexcept {
    // The block is freed only by the holder whose decrement takes the count from 1 to 0. A count
    // that already reads zero leaves the block untouched.
    if (!b || b->holders.load(std::memory_order_relaxed) == 0) return;
    if (b->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(const_cast<Block*>(b));
}

const CompactText::Block* CompactText::make(QStringView text) {
    // An empty text is a null block, which size() and the comparisons treat as length 0.
    if (text.isEmpty()) return nullptr;
    bool narrow = true;
    for (QChar c : text)
        if (c.unicode() > 0xFF) {
            narrow = false;
            break;
        }
    // Width is decided first: one unit above 0xFF makes the whole text UTF-16, and only narrow
    // text is considered for hex.
    if (!narrow) {
        Block* block = allocate(Block::utf16, text.size());
        std::memcpy(writable(block), text.utf16(), std::size_t(text.size()) * 2);
        return block;
    }
    if (allHex(text)) return makeHex(text);
    Block* block = allocate(Block::latin1, text.size());
    char* out = writable(block);
    for (qsizetype i = 0; i < text.size(); ++i) out[i] = char(text[i].unicode());
    return block;
}

const CompactText::Block* CompactText::makeLatin1(const char* chars, qsizetype length) {
    if (length <= 0) return nullptr;
    if (length >= kHexFrom) {
        bool hex = true;
        for (qsizetype i = 0; i < length && hex; ++i) hex = isHexDigit(char16_t(static_cast<unsigned char>(chars[i])));
        // Long all-hex input goes through make() so it gets the packed form, at the cost of a
        // temporary QString.
        if (hex) return make(QString::fromLatin1(chars, length));
    }
    Block* block = allocate(Block::latin1, length);
    std::memcpy(writable(block), chars, std::size_t(length));
    return block;
}

CompactText CompactText::fromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII UTF-8 is byte-for-byte Latin-1, so it skips decoding; any other UTF-8 is decoded into
    // a QString first.
    if (ascii) return CompactText(makeLatin1(utf8.data(), qsizetype(utf8.size())));
    return CompactText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

QString CompactText::toQString() const {
    if (!block_) return {};
    const qsizetype n = block_->length();
    switch (block_->form()) {
        case Block::latin1:
            return QString::fromLatin1(block_->bytes(), n);
        case Block::utf16:
            return QString(reinterpret_cast<const QChar*>(block_->bytes()), n);
        case Block::hex: {
            // Hex has no contiguous units to copy, so each unit is rebuilt with unitAt.
            QString out(n, Qt::Uninitialized);
            QChar* units = out.data();
            for (qsizetype i = 0; i < n; ++i) units[i] = QChar(unitAt(block_, i));
            return out;
        }
    }
    return {};
}

std::string CompactText::toStdString() const {
    if (!block_) return {};
    // Latin-1 and hex are copied directly while they stay ASCII. The first unit of 0x80 or above,
    // such as a Latin-1 é, falls back to converting through QString to UTF-8.
    if (block_->form() != Block::utf16) {
        const qsizetype n = block_->length();
        std::string out(std::size_t(n), '\0');
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = unitAt(block_, i);
            ascii = c < 0x80;
            out[std::size_t(i)] = char(c);
        }
        if (ascii) return out;
    }
    return toQString().toStdString();
}

QChar CompactText::at(qsizetype i) const { return QChar(unitAt(block_, i)); }

// Latin-1 bytes equal their code units, so hashing the raw bytes matches the unitAt path, and
// equal text hashes alike in any form. Empty text returns the seeded basis without the final fold.
std::size_t CompactText::hash(std::size_t seed) const noexcept {
    // FNV-1a over the code units, seeded.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
    const qsizetype n = size();
    if (!block_) return std::size_t(h);
    if (block_->form() == Block::latin1) {
        const auto* p = reinterpret_cast<const unsigned char*>(block_->bytes());
        for (qsizetype i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
    } else {
        for (qsizetype i = 0; i < n; ++i) h = (h ^ unitAt(block_, i)) * 0x100000001b3ULL;
    }
    return std::size_t(h ^ (h >> 32));
}

int CompactText::compare(const CompactText& other) const noexcept {
    // The same block, including two null blocks, is equal without reading any units.
    if (block_ == other.block_) return 0;
    const Block* a = block_;
    const Block* b = other.block_;
    const qsizetype na = size();
    const qsizetype nb = other.size();
    if (a && b && a->form() == Block::latin1 && b->form() == Block::latin1) {
        // memcmp compares unsigned bytes, which for Latin-1 matches code unit order.
        const int c = std::memcmp(a->bytes(), b->bytes(), std::size_t(std::min(na, nb)));
        if (c != 0) return c < 0 ? -1 : 1;
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    // This path returns QStringView's result, whose sign matters; the other paths give exactly -1,
    // 0 or 1.
    if (a && b && a->form() == Block::utf16 && b->form() == Block::utf16)
        return QStringView(reinterpret_cast<const char16_t*>(a->bytes()), na)
            .compare(QStringView(reinterpret_cast<const char16_t*>(b->bytes()), nb));
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = unitAt(a, i);
        const char16_t y = unitAt(b, i);
        if (x != y) return x < y ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

int CompactText::compare(QStringView other) const noexcept {
    const qsizetype na = size();
    const qsizetype nb = other.size();
    if (block_ && block_->form() == Block::utf16)
        return QStringView(reinterpret_cast<const char16_t*>(block_->bytes()), na).compare(other);
    // A null block has size 0, so the loop is skipped and only the lengths decide.
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = unitAt(block_, i);
        const char16_t y = other[i].unicode();
        if (x != y) return x < y ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

bool operator==(const CompactText& a, QLatin1StringView b) noexcept {
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    // Returning here keeps a null block from being dereferenced below.
    if (n == 0) return true;
    if (a.block_->form() == Block::latin1) return std::memcmp(a.block_->bytes(), b.data(), std::size_t(n)) == 0;
    for (qsizetype i = 0; i < n; ++i)
        if (unitAt(a.block_, i) != char16_t(static_cast<unsigned char>(b.data()[i]))) return false;
    return true;
}

// ---- CompactTextList ----

void CompactTextList::release(const Block* b) noexcept {
    // When the last holder lets go, each text is destroyed, releasing its own block, before the
    // list's memory is freed.
    if (!b || b->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    CompactText* texts = b->texts();
    for (std::uint32_t i = 0; i < b->count; ++i) texts[i].~CompactText();
    std::free(const_cast<Block*>(b));
}

CompactTextList CompactTextList::of(const CompactText* texts, qsizetype count) {
    CompactTextList out;
    if (count <= 0) return out;
    void* memory = std::malloc(sizeof(Block) + sizeof(CompactText) * std::size_t(count));
    if (!memory) throw std::bad_alloc();
    Block* block = new (memory) Block{};
    block->holders.store(1, std::memory_order_relaxed);
    block->count = std::uint32_t(count);
    CompactText* into = block->texts();
    // Each text is copy-constructed into the raw memory right after the header; a count of zero or
    // less gives a list with no block.
    for (qsizetype i = 0; i < count; ++i) new (into + i) CompactText(texts[i]);
    out.block_ = block;
    return out;
}

CompactTextList::CompactTextList(const QStringList& list) {
    if (list.isEmpty()) return;
    QVarLengthArray<CompactText, 16> texts;
    texts.reserve(list.size());
    for (const QString& s : list) texts.append(CompactText(s));
    *this = of(texts.data(), texts.size());
}

QStringList CompactTextList::toQStringList() const {
    QStringList out;
    out.reserve(size());
    for (const CompactText& t : *this) out.append(t.toQString());
    return out;
}

void CompactTextList::append(const QString& text) {
    // Every append copies all existing texts into a fresh block, so n single appends make about
    // n²/2 copies.
    QVarLengthArray<CompactText, 16> texts(begin(), end());
    texts.append(CompactText(text));
    *this = of(texts.data(), texts.size());
}

void CompactTextList::append(const QStringList& more) {
    QVarLengthArray<CompactText, 16> texts(begin(), end());
    for (const QString& s : more) texts.append(CompactText(s));
    *this = of(texts.data(), texts.size());
}

qsizetype CompactTextList::removeAll(const QString& text) {
    QVarLengthArray<CompactText, 16> kept;
    for (const CompactText& t : *this)
        if (!(t == text)) kept.append(t);
    const qsizetype removed = size() - kept.size();
    // The block is replaced only when something matched; the return value is the number of texts
    // removed.
    if (removed > 0) *this = of(kept.data(), kept.size());
    return removed;
}

bool operator==(const CompactTextList& a, const CompactTextList& b) noexcept {
    // Lists sharing one block are equal at once; otherwise sizes and then texts are compared in
    // order.
    if (a.block_ == b.block_) return true;
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

bool operator==(const CompactTextList& a, const QStringList& b) noexcept {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

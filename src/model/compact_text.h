#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

// A text field of a record, in 8 bytes: a pointer to one shared, immutable block, or
// nothing for the empty text. A block holds its characters in the narrowest form that
// keeps them exactly: one byte per character when every character is below U+0100,
// two bytes otherwise, and half a byte for long runs of lower-case hexadecimal digits
// (checksums). Copies share the block (an atomic count), so equal texts read from the
// database can share one (the loader hands out one block per repeated value), and
// blocks of literals are static and never counted.
//
// It converts to and from QString, so code reads and writes fields as before:
// `QString t = song.title;`, `song.title = edit->text();`, `song.title == "x"`. The
// conversion to QString makes a new QString; comparisons, isEmpty() and size() need none.
// Comparison is exact (code unit by code unit), as QString's; canonical comparison is
// Text::equal's business. Safe to copy and read from any number of threads.
class CompactText {
public:
    // The shared characters: a count of holders (0 for a static block), the length and
    // the form; the characters follow.
    struct Block {
        enum Form : std::uint32_t { latin1 = 0, utf16 = 1, hex = 2 };
        mutable std::atomic<std::uint32_t> holders;
        std::uint32_t info;  // length << 2 | form

        constexpr Block(std::uint32_t length, Form form) : holders(0), info(length << 2 | form) {}
        Block(const Block&) = delete;
        qsizetype length() const { return qsizetype(info >> 2); }
        Form form() const { return Form(info & 3u); }
        const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    };

    // A block of an ASCII literal, made at compile time (see literal()).
    template <std::size_t N>
    struct StaticBlock {
        Block header;
        char chars[N];
        constexpr explicit StaticBlock(const char (&s)[N]) : header(std::uint32_t(N - 1), Block::latin1), chars{} {
            for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
        }
    };
    template <std::size_t N>
    struct Literal {
        char chars[N];
        constexpr Literal(const char (&s)[N]) : chars{} {
            for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
        }
    };

    constexpr CompactText() noexcept = default;
    CompactText(const CompactText& other) noexcept : block_(other.block_) { hold(block_); }
    CompactText(CompactText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    explicit CompactText(QStringView text) : block_(make(text)) {}
    explicit CompactText(const QString& text) : CompactText(QStringView(text)) {}
    explicit CompactText(QLatin1StringView text) : block_(makeLatin1(text.data(), text.size())) {}
    ~CompactText() { release(block_); }

    CompactText& operator=(const CompactText& other) noexcept {
        hold(other.block_);
        release(std::exchange(block_, other.block_));
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) release(std::exchange(block_, std::exchange(other.block_, nullptr)));
        return *this;
    }
    CompactText& operator=(const QString& text) { return *this = CompactText(text); }
    CompactText& operator=(QLatin1StringView text) { return *this = CompactText(text); }
    // UTF-8; a null pointer (`= {}`) empties the text.
    CompactText& operator=(const char* utf8) { return *this = utf8 ? fromUtf8(std::string_view(utf8)) : CompactText(); }

    // The text of UTF-8 bytes (invalid sequences become U+FFFD, as QString::fromUtf8).
    static CompactText fromUtf8(std::string_view utf8);
    // The text of an ASCII literal, in a static block: no allocation, never counted.
    template <Literal S>
    static CompactText literal() noexcept {
        static constexpr StaticBlock<sizeof(S.chars)> block{S.chars};
        return CompactText(&block.header);
    }

    operator QString() const { return toQString(); }  // NOLINT: fields convert as QString did
    QString toQString() const;
    std::string toStdString() const;  // UTF-8
    QByteArray toUtf8() const { return toQString().toUtf8(); }

    bool isEmpty() const noexcept { return block_ == nullptr; }
    bool isNull() const noexcept { return block_ == nullptr; }
    qsizetype size() const noexcept { return block_ ? block_->length() : 0; }
    qsizetype length() const noexcept { return size(); }
    void clear() noexcept { release(std::exchange(block_, nullptr)); }
    // The characters without a QString, when they are stored one byte each (else empty).
    QLatin1StringView latin1View() const noexcept {
        return block_ && block_->form() == Block::latin1 ? QLatin1StringView(block_->bytes(), block_->length())
                                                         : QLatin1StringView();
    }
    // The characters without a QString, when they are stored two bytes each.
    bool isUtf16() const noexcept { return block_ && block_->form() == Block::utf16; }
    QStringView utf16View() const noexcept {
        return isUtf16() ? QStringView(reinterpret_cast<const char16_t*>(block_->bytes()), block_->length())
                         : QStringView();
    }
    // The character at i (0 <= i < size()).
    QChar at(qsizetype i) const;
    QChar operator[](qsizetype i) const { return at(i); }
    // The characters one by one (UTF-16 code units, as a QString gives them).
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QChar;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QChar;
        const_iterator() = default;
        const_iterator(const CompactText* text, qsizetype at) : text_(text), at_(at) {}
        QChar operator*() const { return text_->at(at_); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

    private:
        const CompactText* text_ = nullptr;
        qsizetype at_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // Whether two texts share one block (then they are certainly equal).
    bool sharesWith(const CompactText& other) const noexcept { return block_ == other.block_; }
    // A hash of the characters, the same whatever form holds them.
    std::size_t hash(std::size_t seed = 0) const noexcept;
    // Compares as QString::compare does (code units, case-sensitive).
    int compare(const CompactText& other) const noexcept;
    int compare(QStringView other) const noexcept;

    CompactText& operator+=(const QString& text) { return *this = toQString() + text; }
    CompactText& operator+=(QChar c) { return *this = toQString() + c; }
    CompactText& operator+=(QLatin1StringView text) { return *this = toQString() + text; }

    // QString's reading members, on the text as a QString.
#define CADENZO_TEXT_AS_QSTRING(name)                   \
    template <class... A>                               \
    auto name(A&&... a) const {                         \
        return toQString().name(std::forward<A>(a)...); \
    }
    CADENZO_TEXT_AS_QSTRING(contains)
    CADENZO_TEXT_AS_QSTRING(startsWith)
    CADENZO_TEXT_AS_QSTRING(endsWith)
    CADENZO_TEXT_AS_QSTRING(indexOf)
    CADENZO_TEXT_AS_QSTRING(lastIndexOf)
    CADENZO_TEXT_AS_QSTRING(count)
    CADENZO_TEXT_AS_QSTRING(left)
    CADENZO_TEXT_AS_QSTRING(right)
    CADENZO_TEXT_AS_QSTRING(mid)
    CADENZO_TEXT_AS_QSTRING(first)
    CADENZO_TEXT_AS_QSTRING(last)
    CADENZO_TEXT_AS_QSTRING(sliced)
    CADENZO_TEXT_AS_QSTRING(chopped)
    CADENZO_TEXT_AS_QSTRING(section)
    CADENZO_TEXT_AS_QSTRING(split)
    CADENZO_TEXT_AS_QSTRING(trimmed)
    CADENZO_TEXT_AS_QSTRING(simplified)
    CADENZO_TEXT_AS_QSTRING(toLower)
    CADENZO_TEXT_AS_QSTRING(toUpper)
    CADENZO_TEXT_AS_QSTRING(toCaseFolded)
    CADENZO_TEXT_AS_QSTRING(normalized)
    CADENZO_TEXT_AS_QSTRING(toLatin1)
    CADENZO_TEXT_AS_QSTRING(toLocal8Bit)
    CADENZO_TEXT_AS_QSTRING(toInt)
    CADENZO_TEXT_AS_QSTRING(toLongLong)
    CADENZO_TEXT_AS_QSTRING(toDouble)
    CADENZO_TEXT_AS_QSTRING(arg)
    CADENZO_TEXT_AS_QSTRING(localeAwareCompare)
    CADENZO_TEXT_AS_QSTRING(isRightToLeft)
    CADENZO_TEXT_AS_QSTRING(front)
    CADENZO_TEXT_AS_QSTRING(back)
    CADENZO_TEXT_AS_QSTRING(repeated)
#undef CADENZO_TEXT_AS_QSTRING

    friend bool operator==(const CompactText& a, const CompactText& b) noexcept {
        return a.block_ == b.block_ || a.compare(b) == 0;
    }
    friend bool operator==(const CompactText& a, QStringView b) noexcept { return a.compare(b) == 0; }
    friend bool operator==(const CompactText& a, const QString& b) noexcept { return a.compare(QStringView(b)) == 0; }
    friend bool operator==(const CompactText& a, QLatin1StringView b) noexcept;
    friend bool operator==(const CompactText& a, const char* utf8) { return a == fromUtf8(utf8 ? utf8 : ""); }
    friend std::strong_ordering operator<=>(const CompactText& a, const CompactText& b) noexcept {
        return a.compare(b) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CompactText& a, const QString& b) noexcept {
        return a.compare(QStringView(b)) <=> 0;
    }
    friend QString operator+(const CompactText& a, const QString& b) { return a.toQString() + b; }
    friend QString operator+(const QString& a, const CompactText& b) { return a + b.toQString(); }
    friend QString operator+(const CompactText& a, const CompactText& b) { return a.toQString() + b.toQString(); }
    friend QString operator+(const CompactText& a, const char* b) { return a.toQString() + QString::fromUtf8(b); }
    friend QString operator+(const char* a, const CompactText& b) { return QString::fromUtf8(a) + b.toQString(); }
    friend QString operator+(const CompactText& a, QChar b) { return a.toQString() + b; }
    friend QString operator+(QChar a, const CompactText& b) { return a + b.toQString(); }
    friend QString operator+(const CompactText& a, QLatin1StringView b) { return a.toQString() + b; }
    friend QString operator+(QLatin1StringView a, const CompactText& b) { return a + b.toQString(); }
    friend std::size_t qHash(const CompactText& t, std::size_t seed = 0) noexcept { return t.hash(seed); }

private:
    friend class CompactTextList;
    friend class RecordId;
    explicit constexpr CompactText(const Block* block) noexcept : block_(block) {}

    static void hold(const Block* b) noexcept {
        if (b && b->holders.load(std::memory_order_relaxed) != 0) b->holders.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(const Block* b) noexcept;
    static const Block* make(QStringView text);
    static const Block* makeLatin1(const char* chars, qsizetype length);

    const Block* block_ = nullptr;
};

// A list of texts in 8 bytes: a pointer to one shared, immutable block holding the
// count and the texts, or nothing for the empty list. Converts to and from
// QStringList; iterating it gives CompactText, which reads as QString. A change makes
// a new block (the list is copied: lists of a field are short).
class CompactTextList {
public:
    using value_type = CompactText;
    using const_iterator = const CompactText*;
    using iterator = const CompactText*;

    CompactTextList() noexcept = default;
    CompactTextList(const CompactTextList& other) noexcept : block_(other.block_) { hold(block_); }
    CompactTextList(CompactTextList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    CompactTextList(const QStringList& list);  // NOLINT: fields convert as QStringList did
    CompactTextList(std::initializer_list<QString> list) : CompactTextList(QStringList(list)) {}
    ~CompactTextList() { release(block_); }
    CompactTextList& operator=(const CompactTextList& other) noexcept {
        hold(other.block_);
        release(std::exchange(block_, other.block_));
        return *this;
    }
    CompactTextList& operator=(CompactTextList&& other) noexcept {
        if (this != &other) release(std::exchange(block_, std::exchange(other.block_, nullptr)));
        return *this;
    }
    CompactTextList& operator=(const QStringList& list) { return *this = CompactTextList(list); }
    CompactTextList& operator=(std::initializer_list<QString> list) { return *this = CompactTextList(list); }

    // The list of these texts; `count` texts are taken from `texts`.
    static CompactTextList of(const CompactText* texts, qsizetype count);

    operator QStringList() const { return toQStringList(); }  // NOLINT
    QStringList toQStringList() const;

    bool isEmpty() const noexcept { return block_ == nullptr; }
    bool empty() const noexcept { return block_ == nullptr; }
    qsizetype size() const noexcept { return block_ ? qsizetype(block_->count) : 0; }
    qsizetype count() const noexcept { return size(); }
    qsizetype length() const noexcept { return size(); }
    const CompactText* begin() const noexcept { return block_ ? block_->texts() : nullptr; }
    const CompactText* end() const noexcept { return begin() + size(); }
    const CompactText* cbegin() const noexcept { return begin(); }
    const CompactText* cend() const noexcept { return end(); }
    const CompactText& at(qsizetype i) const { return begin()[i]; }
    const CompactText& operator[](qsizetype i) const { return begin()[i]; }
    const CompactText& first() const { return at(0); }
    const CompactText& last() const { return at(size() - 1); }
    const CompactText& front() const { return at(0); }
    const CompactText& back() const { return at(size() - 1); }
    bool sharesWith(const CompactTextList& other) const noexcept { return block_ == other.block_; }

    QString join(const QString& separator) const { return toQStringList().join(separator); }
    QString join(QChar separator) const { return toQStringList().join(separator); }
    QString join(QLatin1StringView separator) const { return toQStringList().join(separator); }
    template <class... A>
    bool contains(A&&... a) const {
        return toQStringList().contains(std::forward<A>(a)...);
    }
    template <class... A>
    qsizetype indexOf(A&&... a) const {
        return toQStringList().indexOf(std::forward<A>(a)...);
    }

    void clear() noexcept { release(std::exchange(block_, nullptr)); }
    void append(const QString& text);
    void append(const QStringList& texts);
    CompactTextList& operator<<(const QString& text) {
        append(text);
        return *this;
    }
    CompactTextList& operator+=(const QString& text) {
        append(text);
        return *this;
    }
    qsizetype removeAll(const QString& text);

    friend bool operator==(const CompactTextList& a, const CompactTextList& b) noexcept;
    friend bool operator==(const CompactTextList& a, const QStringList& b) noexcept;

private:
    struct Block {
        mutable std::atomic<std::uint32_t> holders;
        std::uint32_t count;
        CompactText* texts() const { return reinterpret_cast<CompactText*>(const_cast<Block*>(this) + 1); }
    };
    static_assert(sizeof(Block) == sizeof(CompactText));
    static void hold(const Block* b) noexcept {
        if (b) b->holders.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(const Block* b) noexcept;

    const Block* block_ = nullptr;
};

static_assert(sizeof(CompactText) == 8);
static_assert(sizeof(CompactTextList) == 8);
Q_DECLARE_TYPEINFO(CompactText, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CompactTextList, Q_RELOCATABLE_TYPE);

/*
 * Parses a JSON document whose top level is an object by first scanning its outline into byte
 * spans and then parsing the spans separately. Outline::read records the key span and value span
 * of each member, plus a span for every element of a value that is an array. fromSegments parses
 * those spans with nlohmann, spreading each array's elements over Parallel::forRanges, and builds
 * an ordered object from them. parse() tries this route first; whenever the scan or any segment
 * fails, it parses the whole buffer in one call, and that call's exceptions reach the caller.
 */
#include "exchange/json_segments.h"

#include <atomic>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/parallel.h"

namespace JSONSegments {

namespace {

using ordered_json = nlohmann::ordered_json;

// A half-open range of byte offsets into the scanned text.
struct Span {
    size_t begin = 0;
    size_t end = 0;  // one past the last byte
};

// The key span includes its quotes, so it parses as a JSON string. `elements` is filled only when
// isArray is set, and `value` then covers the brackets.
struct Member {
    Span key;
    Span value;
    std::vector<Span> elements;  // of a value that is an array
    bool isArray = false;
};

// The scan of the document's outline. Every method returns false where the outline is not
// one it takes apart, and the caller then parses the document in one go.
class Outline {
public:
    // Keeps only a view: the text must outlive the scan. The cursor i_ only ever moves forward.
    explicit Outline(std::string_view text) : s_(text) {}

    // Appends members in document order. The result is true only when the closing brace is
    // followed by nothing but whitespace. "{}" succeeds with no members; a trailing comma fails,
    // because string() finds '}' where a quote should be.
    bool read(std::vector<Member>& members) {
        skipSpace();
        if (!take('{')) return false;
        skipSpace();
        if (take('}')) return atEnd();
        for (;;) {
            Member member;
            skipSpace();
            if (!string(member.key)) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            member.isArray = peek('[');
            if (member.isArray ? !array(member) : !value(member.value)) return false;
            members.push_back(std::move(member));
            skipSpace();
            if (take(',')) continue;
            if (take('}')) return atEnd();
            return false;
        }
    }

private:
    bool atEnd() {
        skipSpace();
        return i_ == s_.size();
    }
    bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
    bool take(char c) {
        if (!peek(c)) return false;
        ++i_;
        return true;
    }
    // Only the four whitespace characters that JSON allows are skipped.
    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }

    // A string from its opening quote to its closing one (escapes skipped, not checked).
    bool string(Span& span) {
        span.begin = i_;
        if (!take('"')) return false;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '\\') {
                ++i_;
            } else if (c == '"') {
                span.end = i_;
                return true;
            }
        }
        return false;
    }

    // Any value: an object or array to its matching bracket, a string, or a literal or number
    // up to the next delimiter. Its inside is left to the parser.
    bool value(Span& span) {
        span.begin = i_;
        if (peek('"')) return string(span);
        if (peek('{') || peek('[')) {
            // A single depth counts both kinds of bracket without pairing them, so "[}" closes;
            // the segment parser then turns such a span away. Strings are skipped through
            // string(), so brackets inside quotes are not counted.
            int depth = 0;
            while (i_ < s_.size()) {
                const char c = s_[i_];
                if (c == '"') {
                    Span inner;
                    if (!string(inner)) return false;
                    continue;
                }
                ++i_;
                if (c == '{' || c == '[') ++depth;
                if ((c == '}' || c == ']') && --depth == 0) {
                    span.end = i_;
                    return true;
                }
            }
            return false;
        }
        // A scalar runs up to the next delimiter without checking its content: "tru" or "1x" are
        // taken here and left to the parser.
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\n' || c == '\r' || c == '\t') break;
            ++i_;
        }
        span.end = i_;
        // An empty span, as when a colon is followed directly by a comma, fails the scan.
        return span.end > span.begin;
    }

    bool array(Member& member) {
        member.value.begin = i_;
        // Cannot fail, because read() has already peeked the bracket.
        take('[');
        skipSpace();
        if (!take(']')) {
            for (;;) {
                skipSpace();
                Span element;
                // An element may be any value; a nested array or object stays one span, parsed as
                // a whole.
                if (!value(element)) return false;
                member.elements.push_back(element);
                skipSpace();
                if (take(',')) continue;
                if (take(']')) break;
                return false;
            }
        }
        member.value.end = i_;
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
};

std::optional<ordered_json> parseSegment(std::string_view text, Span span) {
    // With exceptions off, a malformed span yields a discarded value rather than a throw. The
    // error is then reported by the whole-document parse, with its byte positions.
    ordered_json value = ordered_json::parse(text.begin() + span.begin, text.begin() + span.end, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// The document from its segments; none when a segment does not parse.
std::optional<ordered_json> fromSegments(std::string_view text, const std::vector<Member>& members) {
    ordered_json document = ordered_json::object();
    for (const Member& member : members) {
        // The key is parsed as JSON, so its escapes are decoded by nlohmann and not by the scan.
        const std::optional<ordered_json> key = parseSegment(text, member.key);
        if (!key || !key->is_string()) return std::nullopt;
        if (!member.isArray) {
            std::optional<ordered_json> value = parseSegment(text, member.value);
            if (!value) return std::nullopt;
            // Assigning through operator[] means a later member with the same key replaces the
            // earlier one's value.
            document[key->get<std::string>()] = std::move(*value);
            continue;
        }
        // Sized in advance so that each range writes only its own slots, without a lock, and the
        // element order is kept.
        std::vector<ordered_json> elements(member.elements.size());
        // Once set by any range, it stops the other ranges at their next element.
        std::atomic<bool> failed = false;
        Parallel::forRanges(elements.size(),
                            [&](size_t begin, size_t end) {
                                for (size_t e = begin; e < end && !failed; ++e) {
                                    std::optional<ordered_json> element = parseSegment(text, member.elements[e]);
                                    if (!element) {
                                        failed = true;
                                        return;
                                    }
                                    elements[e] = std::move(*element);
                                }
                            },
                            {.minChunk = 256});
        if (failed) return std::nullopt;
        ordered_json array = ordered_json::array();
        // Moves the parsed elements straight into the array's storage instead of appending them
        // one by one.
        array.get_ref<ordered_json::array_t&>() = std::move(elements);
        document[key->get<std::string>()] = std::move(array);
    }
    return document;
}

}  // namespace

ordered_json parse(const QByteArray& data) {
    // A view over the QByteArray's bytes, with no copy; every span indexes into it.
    const std::string_view text(data.constData(), size_t(data.size()));
    std::vector<Member> members;
    if (Outline(text).read(members)) {
        if (std::optional<ordered_json> document = fromSegments(text, members)) return std::move(*document);
    }
    // The fallback for an outline the scan does not take apart and for any segment that fails to
    // parse. It throws on malformed input.
    return ordered_json::parse(data.begin(), data.end());
}

}  // namespace JSONSegments

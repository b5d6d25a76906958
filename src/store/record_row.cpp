#include "store/record_row.h"

namespace RecordRow {

std::string listJson(const QStringList& list) {
    if (list.isEmpty()) return "[]";
    nlohmann::json array = nlohmann::json::array();
    for (const auto& s : list) array.push_back(s.toStdString());
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Reads the common shape of a list column, a JSON array of strings, without building
// a JSON tree. Returns false for anything it does not fully understand; the caller
// then lets the JSON library decide.
class ListScanner {
public:
    ListScanner(const char* p, std::size_t n) : p_(p), end_(p + n) {}

    bool scan(QStringList& out) {
        skipSpace();
        if (!take('[')) return false;
        skipSpace();
        if (take(']')) return atEnd();
        while (true) {
            skipSpace();
            QString item;
            if (!string(item)) return false;
            out.append(std::move(item));
            skipSpace();
            if (take(']')) return atEnd();
            if (!take(',')) return false;
        }
    }

private:
    bool atEnd() {
        skipSpace();
        return p_ == end_;
    }
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    bool take(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool string(QString& out) {
        if (!take('"')) return false;
        const char* start = p_;
        // Plain run without escapes: one conversion.
        while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
        if (p_ < end_ && *p_ == '"') {
            out = QString::fromUtf8(start, p_ - start);
            ++p_;
            return true;
        }
        return false;  // escapes, control characters or no end: the JSON library reads it
    }

    const char* p_;
    const char* end_;
};

}  // namespace

ListRead parseList(const char* utf8, std::size_t size, QStringList& out) {
    QStringList fast;
    if (ListScanner(utf8, size).scan(fast)) {
        out = std::move(fast);
        return ListRead::value;
    }
    const nlohmann::json parsed = nlohmann::json::parse(utf8, utf8 + size, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return ListRead::keepDefault;
    if (!parsed.is_array()) return ListRead::badRow;
    out.clear();
    out.reserve(static_cast<qsizetype>(parsed.size()));
    for (const auto& e : parsed) {
        if (!e.is_string()) return ListRead::badRow;
        out.append(QString::fromStdString(e.get_ref<const std::string&>()));
    }
    return ListRead::value;
}

}  // namespace RecordRow

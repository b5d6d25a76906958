#pragma once

#include <QString>
#include <exception>
#include <string>

// The error every tag write, restore and backup raises itself. Its description is one
// sentence: a fixed prefix per kind followed by the carried text, which starts in lower
// case and ends with a full stop.
class TagWriteError : public std::exception {
public:
    enum class Kind { Blocked, Io, Verify };

    TagWriteError(Kind kind, QString text);

    static TagWriteError blocked(const QString& text) { return {Kind::Blocked, text}; }
    static TagWriteError io(const QString& text) { return {Kind::Io, text}; }
    static TagWriteError verify(const QString& text) { return {Kind::Verify, text}; }

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    QString errorDescription() const;
    const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const TagWriteError& a, const TagWriteError& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    Kind kind_;
    QString text_;
    std::string what_;
};

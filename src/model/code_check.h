#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Checks and formatting of the identifier codes the catalogue keeps as plain text:
// ISRC, ISWC, UPC/EAN, IPI/CAE and copyright registration numbers. Codes are stored
// as typed and compared in their clean() form. Lengths count user-perceived characters.
namespace CodeCheck {

class Result {
public:
    enum class Kind { invalid, empty, valid };

    static Result invalid(QString message) { return Result(Kind::invalid, std::move(message)); }
    static Result empty() { return Result(Kind::empty, {}); }
    static Result valid() { return Result(Kind::valid, {}); }

    Kind kind() const { return kind_; }
    // The invalid result's text, "Not entered" or "Valid".
    QString message() const;
    bool isValid() const { return kind_ == Kind::valid; }
    // A wrong code; a missing one is not a problem here.
    bool isProblem() const { return kind_ == Kind::invalid; }

    friend bool operator==(const Result&, const Result&) = default;

private:
    Result(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}
    Kind kind_;
    QString message_;
};

// Upper case, letters and numbers only: the form for comparison and lookup keys.
QString clean(const QString& text);

Result isrc(const QString& text);
// CC-XXX-YY-NNNNN by position when the code cleans to 12 characters, else the input upper-cased.
QString formatISRC(const QString& text);

Result iswc(const QString& text);
// T-DDD.DDD.DDD-C when the code cleans to 11 characters, else the input upper-cased.
QString formatISWC(const QString& text);
// The check digit of the nine digits in the text, or none unless there are exactly nine.
std::optional<int> iswcCheckDigit(const QString& text);

Result upc(const QString& text);
// The GS1 mod-10 check digit of a digit string (without its check digit).
std::optional<int> gtinCheck(const QString& text);

Result ipi(const QString& text);

// A registration number: one of the prefixes followed by digits. The first prefix
// is the one the message shows as an example.
Result copyrightReg(const QString& text, const QStringList& prefixes);

}  // namespace CodeCheck

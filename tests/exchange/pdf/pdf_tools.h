#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A PDF as the independent tools see it: qpdf's structure check, pdfinfo's page count and
// size, and pdftotext's text.
namespace pdftest {

struct Info {
    bool checked = false;  // qpdf --check found no problem
    int pages = 0;
    QString pageSize;  // as pdfinfo prints it, e.g. "612 x 792 pts (letter)"
    QString error;
};

// Writes the document to a temporary file and runs qpdf --check and pdfinfo on it.
Info inspect(const QByteArray& pdf);

enum class Layout { reading, physical };

// The text of one page (from 1), or of every page when `page` is 0; `physical` keeps the
// lines of the page (a table row stays on one line).
QString text(const QByteArray& pdf, int page = 0, Layout layout = Layout::reading);

// The names of the fonts the document embeds, as pdffonts lists them (subset tags removed).
QStringList fonts(const QByteArray& pdf);

// A word of a page as pdftotext -bbox sees it, with its box in points from the top-left.
struct Word {
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The words of one page (from 1), in reading order.
QList<Word> words(const QByteArray& pdf, int page);

}  // namespace pdftest

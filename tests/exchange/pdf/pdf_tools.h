#pragma once

#include <QByteArray>
#include <QString>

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

}  // namespace pdftest

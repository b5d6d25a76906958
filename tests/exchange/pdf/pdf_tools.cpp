/*
 * Reads a PDF back through independent command-line tools so tests can check what a viewer would
 * see. Each helper writes the bytes to a file in a temporary directory through save(), runs one
 * tool with runTool, and parses its output. inspect combines qpdf --check with the Pages and Page
 * size lines of pdfinfo; text and words call pdftotext, words with -bbox, whose HTML is scanned
 * with a regex; fonts reads the pdffonts table. Nothing is cached, so every call writes its own
 * file and runs its own process.
 */
#include "exchange/pdf/pdf_tools.h"

#include <QFile>
#include <QRegularExpression>

#include "exchange/tool_run.h"
#include "support/temp_env.h"

namespace pdftest {

namespace {

// Returns the path whether or not the write succeeded, so a failed write surfaces as a failed tool
// run.
QString save(const QByteArray& pdf) {
    const QString path = testsupport::makeTempDir(QStringLiteral("pdf")) + QStringLiteral("/doc.pdf");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(pdf);
    return path;
}

}  // namespace

Info inspect(const QByteArray& pdf) {
    Info info;
    const QString path = save(pdf);
    const auto check = exchangetest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    info.checked = check.ok;
    // On a failed check, qpdf's stdout and stderr together become the error text.
    if (!check.ok) info.error = QString::fromUtf8(check.out + check.err);
    const auto details = exchangetest::runTool(QStringLiteral("pdfinfo"), {path});
    // Without pdfinfo's output, pages stays 0 and pageSize stays empty; any qpdf error text is
    // kept ahead of pdfinfo's.
    if (!details.ok) {
        info.error += QString::fromUtf8(details.err);
        return info;
    }
    const QString out = QString::fromUtf8(details.out);
    // MultilineOption lets ^ and $ match at each line of pdfinfo's report.
    const auto pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(out);
    if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
    const auto size =
        QRegularExpression(QStringLiteral("^Page size:\\s+(.+)$"), QRegularExpression::MultilineOption).match(out);
    if (size.hasMatch()) info.pageSize = size.captured(1).trimmed();
    return info;
}

QString text(const QByteArray& pdf, int page, Layout layout) {
    QStringList args;
    if (layout == Layout::physical) args << QStringLiteral("-layout");
    // A page above 0 sets the first and last page alike; 0 extracts the whole document, with pages
    // separated by form feeds.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << save(pdf) << QStringLiteral("-");
    return QString::fromUtf8(exchangetest::runTool(QStringLiteral("pdftotext"), args).out);
}

QStringList fonts(const QByteArray& pdf) {
    const QString out = QString::fromUtf8(exchangetest::runTool(QStringLiteral("pdffonts"), {save(pdf)}).out);
    QStringList names;
    // Two heading lines, then one font a line, its name first.
    for (const QString& line : out.split(u'\n').mid(2)) {
        QString name = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
        // A subset tag is six characters followed by '+' at index 6; removing it lets callers
        // compare against the plain font name.
        if (name.size() > 7 && name[6] == u'+') name = name.mid(7);  // "ABCDEF+Name"
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

QList<Word> words(const QByteArray& pdf, int page) {
    const QStringList args = {
        QStringLiteral("-bbox"), QStringLiteral("-f"),   QString::number(page),   QStringLiteral("-l"),
        QString::number(page),   QStringLiteral("-enc"), QStringLiteral("UTF-8"), save(pdf),
        QStringLiteral("-")};
    const QString html = QString::fromUtf8(exchangetest::runTool(QStringLiteral("pdftotext"), args).out);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*?)</word>"));
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        // &amp; is replaced last, so an escaped "&amp;lt;" becomes "&lt;" and not "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The captures map to Word's field order: xMin to left, yMin to top, xMax to right and
        // yMax to bottom.
        out.append({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble()});
    }
    return out;
}

}  // namespace pdftest

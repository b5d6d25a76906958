#include "exchange/pdf/pdf_tools.h"

#include <QFile>
#include <QRegularExpression>

#include "exchange/tool_run.h"
#include "support/temp_env.h"

namespace pdftest {

namespace {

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
    if (!check.ok) info.error = QString::fromUtf8(check.out + check.err);
    const auto details = exchangetest::runTool(QStringLiteral("pdfinfo"), {path});
    if (!details.ok) {
        info.error += QString::fromUtf8(details.err);
        return info;
    }
    const QString out = QString::fromUtf8(details.out);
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
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << save(pdf) << QStringLiteral("-");
    return QString::fromUtf8(exchangetest::runTool(QStringLiteral("pdftotext"), args).out);
}

}  // namespace pdftest

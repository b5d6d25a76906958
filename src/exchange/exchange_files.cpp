#include "exchange/exchange_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "model/text.h"
#include "platform/error.h"

namespace ExchangeFiles {

namespace {

constexpr qsizetype kMaxNameBytes = 255;

QString quotedName(const QString& path) { return QStringLiteral("“%1”").arg(QFileInfo(path).fileName()); }

[[noreturn]] void fail(const QString& text) { throw AppError(AppError::Domain::file, text); }

// The text without path separators (each becomes a hyphen), control characters and
// unpaired surrogates, trimmed.
QString cleanComponent(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
        } else if (c == u'/' || c == u'\\') {
            out.append(u'-');
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control) {
            continue;
        } else {
            out.append(c);
        }
    }
    return Text::trimWhitespace(out);
}

}  // namespace

QByteArray read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Couldn't read %1: %2.").arg(quotedName(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Couldn't read %1: %2.").arg(quotedName(path), file.errorString()));
    return bytes;
}

QString readText(const QString& path) {
    const QByteArray bytes = read(path);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        fail(QStringLiteral("%1 is not UTF-8 text. Save it as CSV UTF-8 and import it again.").arg(quotedName(path)));
    return text;
}

void write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Couldn't save %1: %2.").arg(quotedName(path), file.errorString()));
}

QString safeFileName(const QString& title, const QString& extension) {
    const QString ext = cleanComponent(extension).remove(u'.');
    const QString suffix = ext.isEmpty() ? QString() : QStringLiteral(".") + ext;
    QString base = cleanComponent(title);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) base = QStringLiteral("Untitled");

    qsizetype budget = kMaxNameBytes - suffix.toUtf8().size();
    if (base.toUtf8().size() > budget) {
        QString cut;
        for (const QString& character : Text::graphemes(base)) {
            const qsizetype bytes = character.toUtf8().size();
            if (bytes > budget) break;
            budget -= bytes;
            cut += character;
        }
        base = cut.isEmpty() ? QStringLiteral("Untitled") : cut;
    }
    return base + suffix;
}

}  // namespace ExchangeFiles

#include "platform/temporary_name.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace TemporaryName {

namespace {

constexpr qsizetype kMaxNameBytes = 255;
constexpr int kRandomDigits = 16;
// What a character takes at most in UTF-8: a cut name is at most this much shorter than the room.
constexpr qsizetype kMaxCharacterBytes = 4;

QLatin1StringView markOf(Kind kind) {
    switch (kind) {
        case Kind::save:
            return QLatin1StringView(".cadenzo-save-");
        case Kind::rewrite:
            return QLatin1StringView(".cadenzo-tmp-");
    }
    return {};
}

// Bytes left for the file's own name: the leading dot, the mark and the digits take the rest.
qsizetype roomFor(Kind kind) { return kMaxNameBytes - 1 - markOf(kind).size() - kRandomDigits; }

const QRegularExpression& shapeOf(Kind kind) {
    const auto pattern = [](Kind k) {
        return QRegularExpression(QStringLiteral("^\\.(.+)") + QRegularExpression::escape(QString(markOf(k))) +
                                      QStringLiteral("[0-9a-f]{%1}$").arg(kRandomDigits),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    static const QRegularExpression save = pattern(Kind::save);
    static const QRegularExpression rewrite = pattern(Kind::rewrite);
    return kind == Kind::save ? save : rewrite;
}

}  // namespace

QString make(const QString& fileName, Kind kind) {
    QString kept = fileName;
    while (kept.toUtf8().size() > roomFor(kind)) kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() ? 2 : 1);
    const quint64 random = QRandomGenerator::global()->generate64();
    return QLatin1Char('.') + kept + markOf(kind) +
           QStringLiteral("%1").arg(random, kRandomDigits, 16, QLatin1Char('0'));
}

bool matches(const QString& name, Kind kind) { return shapeOf(kind).match(name).hasMatch(); }

QString carriedName(const QString& name, Kind kind) { return shapeOf(kind).match(name).captured(1); }

bool mayBeCut(const QString& carried, Kind kind) {
    return carried.toUtf8().size() > roomFor(kind) - kMaxCharacterBytes;
}

}  // namespace TemporaryName

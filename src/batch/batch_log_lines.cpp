#include "batch/batch_log_lines.h"

#include <QStringEncoder>

BatchLogLines::BatchLogLines(const QStringList& lines) {
    // Encoded straight into the block, sized for the most each line can take: a few hundred
    // thousand lines, none of them a text of its own on the way.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype most = 0;
    for (const QString& line : lines) most += utf8.requiredSpace(line.size());
    text_.resize(most);
    ends_.reserve(lines.size());
    char* at = text_.data();
    for (const QString& line : lines) {
        at = utf8.appendToBuffer(at, line);
        ends_.append(at - text_.constData());
    }
    text_.truncate(at - text_.constData());
    text_.squeeze();
}

void BatchLogLines::append(QStringView line) {
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype from = text_.size();
    text_.resize(from + utf8.requiredSpace(line.size()));  // the block grows geometrically
    char* end = utf8.appendToBuffer(text_.data() + from, line);
    text_.truncate(end - text_.constData());
    ends_.append(text_.size());
}

QString BatchLogLines::at(qsizetype index) const {
    const qsizetype from = begin(index);
    return QString::fromUtf8(text_.constData() + from, ends_[index] - from);
}

QStringList BatchLogLines::toList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) lines.append(at(i));
    return lines;
}

bool BatchLogLines::startsWith(qsizetype index, const QByteArray& prefix) const {
    const qsizetype from = begin(index);
    return ends_[index] - from >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text_.begin() + from);
}

qsizetype BatchLogLines::countStartingWith(QStringView prefix, qsizetype from) const {
    // A text starts with another exactly when its UTF-8 bytes start with the other's.
    const QByteArray bytes = prefix.toUtf8();
    qsizetype count = 0;
    for (qsizetype i = std::max<qsizetype>(0, from); i < size(); ++i)
        if (startsWith(i, bytes)) ++count;
    return count;
}

qsizetype BatchLogLines::lastStartingWith(QStringView prefix) const {
    const QByteArray bytes = prefix.toUtf8();
    for (qsizetype i = size() - 1; i >= 0; --i)
        if (startsWith(i, bytes)) return i;
    return -1;
}

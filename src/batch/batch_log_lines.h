#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines of a batch's log as a screen keeps them: UTF-8 in one block, with where each line
// ends. A batch over a whole catalogue logs a few hundred thousand lines, which as a list of
// texts take about three times the room and a block each. A line is made into a text only
// when it is asked for (the lines on screen); the searches below read the bytes. Copies share
// the block.
class BatchLogLines {
public:
    BatchLogLines() = default;
    explicit BatchLogLines(const QStringList& lines);

    // One more line at the end (made as a log grows, a line at a time).
    void append(QStringView line);

    qsizetype size() const { return ends_.size(); }
    bool isEmpty() const { return ends_.isEmpty(); }
    QString at(qsizetype index) const;
    QString operator[](qsizetype index) const { return at(index); }
    QStringList toList() const;

    // How many lines from `from` on start with `prefix`.
    qsizetype countStartingWith(QStringView prefix, qsizetype from = 0) const;
    // The last line that starts with `prefix`, or -1.
    qsizetype lastStartingWith(QStringView prefix) const;

    friend bool operator==(const BatchLogLines&, const BatchLogLines&) = default;

private:
    bool startsWith(qsizetype index, const QByteArray& prefix) const;
    qsizetype begin(qsizetype index) const { return index == 0 ? 0 : qsizetype(ends_[index - 1]); }

    QByteArray text_;
    QList<qsizetype> ends_;  // one past each line's last byte
};

#pragma once

#include <QScrollArea>

#include "ui/kit/themed.h"

class BatchSession;
class NoteLabel;
class QVBoxLayout;

// The batch sheet's history: one card per recorded batch, newest first, with its counts,
// its log and, until it is undone, its undo; a record that cannot be read has a card that
// says so and why, with neither.
class BatchHistoryPage : public QScrollArea {
    Q_OBJECT

public:
    BatchHistoryPage(BatchSession& session, QWidget* parent = nullptr);

    NoteLabel* emptyLine() const { return empty_; }
    // The cards in list order (object name: the record's id).
    QList<QWidget*> cards() const;

private:
    void rebuild();
    void followWorking();
    void applyMetrics();

    BatchSession& session_;
    QWidget* content_;
    QVBoxLayout* column_;
    NoteLabel* empty_;
    kit::Themed themed_;
};

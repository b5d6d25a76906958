#pragma once

#include <QList>
#include <QWidget>

#include "ui/kit/themed.h"

class FileTagsSession;
class LinkButton;
class NeonButton;
class QVBoxLayout;
class ValueText;

// The "History" view: what a restore does, "Undo Last Change" (the newest backup) and
// "Restore Original Tags" (the oldest), and one row per backup of the shown file, newest
// first, each with its reason, its time, how many tag bytes it saved and "Restore This".
class HistoryView : public QWidget {
    Q_OBJECT

public:
    explicit HistoryView(FileTagsSession& session, QWidget* parent = nullptr);

    void rebuild();
    void refresh();

    NeonButton* undoButton() const { return undo_; }
    NeonButton* originalButton() const { return original_; }
    ValueText* emptyNote() const { return empty_; }
    struct Row {
        QWidget* widget;
        ValueText* reason;
        ValueText* detail;
        LinkButton* restore;
    };
    const QList<Row>& rows() const { return rows_; }

private:
    FileTagsSession& session_;
    NeonButton* undo_;
    NeonButton* original_;
    ValueText* empty_;
    QVBoxLayout* rowsBox_;
    QList<Row> rows_;
    kit::Themed themed_;
};

#pragma once

#include <QWidget>

class NoteLabel;
class QCheckBox;

// A check box whose text wraps onto more lines when the column is narrow (a large zoom on
// a small screen) instead of running past its edge. Clicking the text ticks the box, as
// clicking a check box's own text does; the text greys out with the box.
class CheckLine : public QWidget {
    Q_OBJECT

public:
    CheckLine(const QString& text, QWidget* parent = nullptr);

    QCheckBox* box() const { return box_; }
    NoteLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* box_;
    NoteLabel* label_;
};

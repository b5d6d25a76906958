#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/themed.h"

class QBoxLayout;
class QLabel;

// Pieces forms are built from: group titles, rows and columns of fields, pill buttons and
// notes.

// A group's title: 13 bold (unless told otherwise), filled with the accent gradient.
class GroupTitle : public QWidget {
    Q_OBJECT

public:
    explicit GroupTitle(const QString& text, QWidget* parent = nullptr, double size = 13,
                        kit::Weight weight = kit::Weight::bold);
    const QString& text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString text_;
    double size_;
    kit::Weight weight_;
    kit::Themed themed_;
};

// Widgets side by side sharing the width equally, aligned to the top, `spacing` design
// points apart; `fillers` empty slots keep the fields as wide as in a fuller row. When a
// share is narrower than a field can be, the fields wrap onto more lines, fewer on each.
class FormRow : public QWidget {
    Q_OBJECT

public:
    FormRow(const QList<QWidget*>& fields, QWidget* parent = nullptr, int fillers = 0, double spacing = 10);

private:
    double spacing_;
    kit::Themed themed_;
};

// Widgets one under the other, `spacing` design points apart, left-aligned and filling
// the width; content stays at the top.
class FormColumn : public QWidget {
    Q_OBJECT

public:
    explicit FormColumn(double spacing, QWidget* parent = nullptr);
    void add(QWidget* widget);
    // Extra room above the next widget, in design points.
    void addSpace(double designPoints);
    QBoxLayout* box() const;

private:
    void applyMetrics();
    double spacing_;
    QList<std::pair<int, double>> spaces_;
    kit::Themed themed_;
};

// A capsule label that can be pressed (the releases a song is on).
class PillButton : public QAbstractButton {
    Q_OBJECT

public:
    using Color = std::function<QColor(const Theme&)>;
    PillButton(const QString& text, Color color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color color_;
    kit::Themed themed_;
};

// A text in a zoomed size and weight whose colour comes from the theme (text2 unless
// told otherwise); it follows zoom and theme changes.
class NoteLabel : public QLabel {
    Q_OBJECT

public:
    using Color = std::function<QColor(const Theme&)>;
    NoteLabel(const QString& text, double size, QWidget* parent = nullptr, kit::Weight weight = kit::Weight::regular,
              Color color = {});
    void setColor(Color color);

private:
    double size_;
    kit::Weight weight_;
    Color color_;
    kit::Themed themed_;
};

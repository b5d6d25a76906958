#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "ui/kit/themed.h"

// A capsule label for statuses, kinds and tags: outlined (tinted text on a faint fill)
// or filled (coloured capsule with dark text). Without a colour it uses accent2.
class Pill : public QWidget {
    Q_OBJECT

public:
    explicit Pill(const QString& text, QWidget* parent = nullptr, std::optional<QColor> color = std::nullopt,
                  bool filled = false);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(std::optional<QColor> color);
    void setFilled(bool filled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::optional<QColor> color_;
    bool filled_;
    kit::Themed themed_;
};

// A song's key as a Camelot code on a chip coloured by its place on the wheel; an
// empty code shows an em dash in text2 without a chip.
class CamelotBadge : public QWidget {
    Q_OBJECT

public:
    explicit CamelotBadge(const QString& code, QWidget* parent = nullptr);

    const QString& code() const { return code_; }
    void setCode(const QString& code);
    // The chip colour of a code (see kit::paint::camelotColor).
    static QColor color(const QString& code);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString code_;
    kit::Themed themed_;
};

// A ten-step energy meter (0 to 10) with the tooltip "Energy N of 10".
class EnergyBar : public QWidget {
    Q_OBJECT

public:
    explicit EnergyBar(int value, QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_;
    kit::Themed themed_;
};

// Five stars for a rating of 0 to 5. Clicking star i sets the rating to i, or to 0
// when it already is i; the new value is announced at once with ratingEdited().
class RatingStars : public QWidget {
    Q_OBJECT

public:
    explicit RatingStars(int rating, QWidget* parent = nullptr);

    int rating() const { return rating_; }
    // Shows a rating without announcing it (the caller's own value changed).
    void setRating(int rating);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void ratingEdited(int rating);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rating_;
    kit::Themed themed_;
};

#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/fonts.h"
#include "ui/kit/link_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/themed.h"

// Small pieces the Copyright Prep screen's steps are built of: themed texts, symbols, a
// text link, a progress track.
namespace prep {

// Colours by their role in the theme.
enum class Tone { text, text2, accent, accent2, ok, warn, danger };
QColor color(Tone tone, const Theme& theme);

// A plain-text label (never rich text: titles come from the catalogue) at a design size
// and weight in a theme colour, wrapping onto as many lines as it needs or kept on one.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    struct Style {
        double size = 11;
        kit::Weight weight = kit::Weight::regular;
        Tone tone = Tone::text;
        bool wrap = true;
    };

    TextLabel(const QString& text, Style style, QWidget* parent = nullptr);

    // Sets the text only when it differs (no relayout otherwise).
    void showText(const QString& text);
    void setTone(Tone tone);
    Tone tone() const { return style_.tone; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void applyMetrics();
    void applyTheme();
    // What the label would answer, from the sizes every label shares.
    enum class Measure { hint, minimum, height };
    QSize remembered(Measure measure, int width, const std::function<QSize()>& work) const;

    Style style_;
    kit::Themed themed_;
};

// One line of text filled with the theme's accent gradient (numbers, headings).
class GradientText : public QWidget {
    Q_OBJECT

public:
    GradientText(const QString& text, double size, kit::Weight weight, QWidget* parent = nullptr,
                 kit::Design design = kit::Design::standard);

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
    kit::Design design_;
    kit::Themed themed_;
};

// The kit's symbol view in one of the page's tones, or (without one) filled with the
// accent gradient, centred in a frame at least `frameWidth` wide.
class Symbol : public SymbolView {
public:
    Symbol(const QString& name, double size, std::optional<Tone> tone, QWidget* parent = nullptr,
           double frameWidth = 0);

    const QString& name() const { return symbol(); }
    void set(const QString& name, std::optional<Tone> tone);
};

// A symbol before a wrapping text, both in one colour: a problem or a note line.
class SymbolLine : public QWidget {
    Q_OBJECT

public:
    SymbolLine(const QString& symbol, const QString& text, double size, Tone tone, QWidget* parent = nullptr);
    TextLabel* label() const { return label_; }

private:
    void applyMetrics();
    Symbol* symbol_;
    TextLabel* label_;
    kit::Themed themed_;
};

// The steps' links ("Open", the agencies' pages) are the kit's link buttons in a tone.
using LinkButton = ::LinkButton;
LinkButton* link(const QString& text, double size, Tone tone);

// A button without chrome whose face is the widgets laid out in it (a card, a header):
// a click anywhere on it counts, its parts take none. Draws only a focus ring.
class ContentButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ContentButton(QWidget* parent = nullptr);
    // Makes the parts added so far ignore the pointer, so the button gets every click.
    void passClicksThrough();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::Themed themed_;
};

// One line of text that is shortened (in the middle, by default) when it does not fit.
class ElidedLine : public QWidget {
    Q_OBJECT

public:
    ElidedLine(const QString& text, TextLabel::Style style, QWidget* parent = nullptr,
               Qt::TextElideMode mode = Qt::ElideMiddle);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setTone(Tone tone);
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString text_;
    TextLabel::Style style_;
    Qt::TextElideMode mode_;
    kit::Themed themed_;
};

// A thin rounded track filled in proportion with the accent gradient.
class ProgressTrack : public QWidget {
    Q_OBJECT

public:
    explicit ProgressTrack(QWidget* parent = nullptr);

    // `total` below 1 counts as 1.
    void setProgress(double value, double total);
    double value() const { return value_; }
    double total() const { return total_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    double total_ = 1;
    kit::Themed themed_;
};

}  // namespace prep

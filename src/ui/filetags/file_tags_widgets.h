#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/kit/link_button.h"
#include "ui/kit/themed.h"

class QBoxLayout;
class QLayout;

// Small pieces the File & Tags tab is built from.

using ThemeColor = std::function<QColor(const Theme&)>;

// The lines of a text wrapped into `width` (at word boundaries, inside a word too long for
// a line), at most `maxLines` of them (0: all), the last one cut with "…" at `elide` when
// text is left out; `cut` tells whether it was. Line breaks in the text start new lines.
QStringList wrapText(const QString& text, const QFont& font, double width, int maxLines = 0,
                     Qt::TextElideMode elide = Qt::ElideRight, bool* cut = nullptr);

// A read-only text that wraps at word boundaries (and inside words too long for a line),
// shows at most `maxLines` lines (the last one cut with "…"; 0 for no limit), follows zoom
// and theme, and can be selected with a click and copied (Ctrl+C or its menu).
class ValueText : public QWidget {
    Q_OBJECT

public:
    struct Style {
        double size = 11;
        kit::Weight weight = kit::Weight::regular;
        kit::Design design = kit::Design::standard;
        ThemeColor color;  // default: the theme's text colour
        int maxLines = 0;
        Qt::TextElideMode elide = Qt::ElideRight;  // where the last line shown is cut
        double width = 0;                          // a fixed width in design points; 0: as laid out
        bool selectable = true;
        bool struckThrough = false;
    };

    explicit ValueText(const QString& text, Style style, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(ThemeColor color);
    void setStruckThrough(bool on);
    // Whether the text is cut (more lines than shown) at the current width.
    bool isCut() const;
    bool isSelected() const { return selected_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont font() const;
    void applyMetrics();
    // The lines at `width`, cut to the limit; `cut` tells whether text was left out.
    QStringList lines(int width, bool* cut = nullptr) const;
    void copy() const;
    // Drops the wrapped lines kept for the text and font shown.
    void forgetLayout();
    // The font as drawn now; a change of it drops the kept lines.
    const QFont& layoutFont() const;

    // Layouts ask for the height at a few widths again and again; shaping the text is
    // the costly part, so the lines are kept per width until the text or the font changes.
    struct Wrapped {
        int width;
        QStringList lines;
        bool cut;
    };

    QString text_;
    Style style_;
    bool selected_ = false;
    kit::Themed themed_;
    mutable QFont wrappedFont_;
    mutable QList<Wrapped> wrapped_;
    mutable double widest_ = -1;
};

// A system symbol before a wrapping text, in one colour ("info.circle" and a warning).
class SymbolText : public QWidget {
    Q_OBJECT

public:
    SymbolText(const QString& symbol, const QString& text, ValueText::Style style, QWidget* parent = nullptr);
    ValueText* label() const { return text_; }
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();
    QString symbol_;
    ValueText* text_;
    double size_;
    ThemeColor color_;
    kit::Themed themed_;
};

// The tab's text buttons are the kit's link buttons.
using TextButton = LinkButton;

// A rounded panel of white at a low opacity behind a row or column of content (history
// rows, change rows); the margin and corner radius are design points.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    RoundedBox(Qt::Orientation orientation, double margin, double radius, double whiteOpacity,
               QWidget* parent = nullptr);
    QBoxLayout* box() const { return box_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* box_;
    double margin_;
    double radius_;
    double opacity_;
    kit::Themed themed_;
};

// A small spinning arc for work under way (still when animations are off).
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(double size = 14, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double size_;
    int angle_ = 0;
    QTimer timer_;
    kit::Themed themed_;
};

// A one-pixel line in the theme's stroke colour.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::Themed themed_;
};

// Removes every item of a layout and deletes its widgets (for parts rebuilt from new data).
void clearLayout(QLayout* layout);

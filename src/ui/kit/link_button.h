#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

#include "ui/kit/fonts.h"
#include "ui/kit/themed.h"

// How a link button looks (kept outside the class so it can be a default argument).
struct LinkStyle {
    using Color = std::function<QColor(const Theme&)>;
    double size = 12;
    kit::Weight weight = kit::Weight::regular;
    Color color;                              // default: the theme's accent
    Qt::Alignment alignment = Qt::AlignLeft;  // of the text when the button is wider
    double margin = 0;                        // design points on each side of the text
    bool followsZoom = true;
};

// A borderless text button, a link ("Open", "Show all", "Restore This"), with the
// pointing hand. Hover and focus reached from the keyboard underline it (not the focus a
// window hands its first control on opening), pressing darkens it, disabled it draws at 0.4. Its font follows the zoom
// (unless told not to, for fixed windows).
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    using Color = LinkStyle::Color;
    using Style = LinkStyle;

    explicit LinkButton(const QString& text, Style style = {}, QWidget* parent = nullptr);

    const Style& linkStyle() const { return style_; }
    QColor color() const;
    QFont textFont() const;
    bool hovered() const { return hovered_; }
    bool underlined() const { return isEnabled() && (hovered_ || (keyboardFocus_ && hasFocus())); }
    // Whether the text is shortened with "…" at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString shownText() const;

    Style style_;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
    kit::Themed themed_;
};

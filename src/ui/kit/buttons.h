#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <optional>

#include "ui/kit/themed.h"

// The text button of nearly every screen: prominent (accent gradient capsule with a
// glow and dark text) or plain (faint glass capsule with an accent border). Hover
// brightens and grows it to 1.03, pressing shrinks it to 0.96; disabled draws at 0.4.
// The glow draws inside a small margin around the capsule.
class NeonButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit NeonButton(const QString& text, QWidget* parent = nullptr, bool prominent = true);
    // An unparented button with an optional symbol, for a layout to take.
    static NeonButton* make(const QString& text, bool prominent, const QString& symbol = {});

    bool prominent() const { return prominent_; }
    void setProminent(bool prominent);
    // A symbol drawn before the text ("plus", "square.and.arrow.up.on.square"); empty for none.
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void animateTo(QVariantAnimation& animation, double target, int durationMs);
    double targetScale() const;
    QRectF capsuleRect() const;

    bool prominent_;
    QString symbol_;
    bool hovered_ = false;
    double hover_ = 0;  // 0..1, animated
    double scale_ = 1;  // animated
    QVariantAnimation hoverAnimation_;
    QVariantAnimation scaleAnimation_;
    kit::Themed themed_;
};

// A small round button showing one symbol (26 × 26), for row and header actions. Its
// symbol is tinted (or accent while hovered, text2 otherwise); the tooltip is `help`.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit IconButton(const QString& symbol, const QString& help = {}, QWidget* parent = nullptr,
                        std::optional<QColor> tint = std::nullopt);

    const QString& symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    void setTint(std::optional<QColor> tint);
    bool hovered() const { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    std::optional<QColor> tint_;
    bool hovered_ = false;
    kit::Themed themed_;
};

#pragma once

#include <QWidget>

#include "ui/kit/theme.h"
#include "ui/kit/themed.h"

class NeonButton;
class QGridLayout;
class QLabel;
class QSlider;

// A theme to choose: a preview of its background, glow and accent bars, its name (with
// a check mark when chosen) and its tagline. The chosen theme's swatch has the accent
// border and glow. A click anywhere on it chooses the theme.
class ThemeSwatch : public QWidget {
    Q_OBJECT

public:
    ThemeSwatch(const Theme& theme, QWidget* parent = nullptr);

    const Theme& swatchTheme() const { return theme_; }
    bool selected() const;
    // The preview's bar heights at zoom 1: 8 + 26·|sin(0.8·i)| for i = 0…13.
    static double barHeight(int i);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void chosen(const QString& themeID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double taglineHeight(int width) const;

    Theme theme_;
    bool hover_ = false;
    kit::Themed themed_;
};

// The "Appearance" pane: the theme swatches in four columns and the zoom slider
// (85 % to 200 % in steps of 5 %), its label and "Reset".
class AppearancePane : public QWidget {
    Q_OBJECT

public:
    explicit AppearancePane(UIState& ui, QWidget* parent = nullptr);

    QList<ThemeSwatch*> swatches() const { return swatches_; }
    QSlider* zoomSlider() const { return slider_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    NeonButton* resetButton() const { return reset_; }

private:
    void follow();
    void applyMetrics();

    UIState& ui_;
    QList<ThemeSwatch*> swatches_;
    QGridLayout* grid_;
    QSlider* slider_;
    QLabel* minLabel_;
    QLabel* maxLabel_;
    QLabel* zoomLabel_;
    NeonButton* reset_;
    kit::Themed themed_;
};

#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <optional>

#include "ui/kit/themed.h"

// Small pieces the settings panes share.

// A pane heading: 15 bold in the accent gradient, or in a fixed colour (the danger zone).
class SettingsHeading : public QWidget {
    Q_OBJECT

public:
    explicit SettingsHeading(const QString& text, QWidget* parent = nullptr, std::optional<QColor> color = {});

    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::optional<QColor> color_;
    kit::Themed themed_;
};

// A help text: 11, text2, wrapping.
class SettingsHelp : public QLabel {
    Q_OBJECT

public:
    explicit SettingsHelp(const QString& text, QWidget* parent = nullptr);

private:
    kit::Themed themed_;
};

// One of the settings window's tabs: its symbol and title on a capsule, the accent
// gradient when selected.
class SettingsTabButton : public QAbstractButton {
    Q_OBJECT

public:
    SettingsTabButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString symbol_;
    bool selected_ = false;
    kit::Themed themed_;
};

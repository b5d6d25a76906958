#pragma once

#include <QWidget>

#include "ui/kit/panels.h"
#include "ui/kit/themed.h"

class QVBoxLayout;

namespace prep {
class TextLabel;
}

// The round badge of a step's number: the number in heavy black on the accent gradient.
class StepBadge : public QWidget {
    Q_OBJECT

public:
    explicit StepBadge(int number, QWidget* parent = nullptr);
    int number() const { return number_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    kit::Themed themed_;
};

// One numbered step of the Copyright Prep page on a glass panel: the badge, the title
// and a subtitle that may change, then the step's own content.
class StepCard : public GlassPanel {
    Q_OBJECT

public:
    StepCard(int number, const QString& title, const QString& subtitle, QWidget* content, QWidget* parent = nullptr);

    int number() const { return badge_->number(); }
    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    QWidget* content() const { return content_; }

private:
    void applyMetrics();

    StepBadge* badge_;
    prep::TextLabel* title_;
    prep::TextLabel* subtitle_;
    QWidget* content_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

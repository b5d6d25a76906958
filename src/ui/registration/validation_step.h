#pragma once

#include <QHash>
#include <QWidget>
#include <functional>
#include <vector>

#include "registration/reg_batch.h"
#include "ui/kit/themed.h"

class ApplicationCard;
class NeonButton;
class PrepSession;
class QVBoxLayout;

namespace prep {
class ElidedLine;
class GradientText;
class LinkButton;
class TextLabel;
}  // namespace prep

// Under a long list: how many of how many are shown, and a button that shows more.
class ShowMoreRow : public QWidget {
    Q_OBJECT

public:
    ShowMoreRow(const QString& noun, std::function<void()> more, QWidget* parent = nullptr);
    // Hidden when everything is shown.
    void setCounts(qsizetype shown, qsizetype total);
    NeonButton* button() const { return button_; }

private:
    QString noun_;
    prep::TextLabel* text_;
    NeonButton* button_;
    kit::Themed themed_;
};

// A picked song the plan leaves out: its title, the reason and "Open".
class SkippedRow : public QWidget {
    Q_OBJECT

public:
    SkippedRow(PrepSession& session, QWidget* parent = nullptr);
    void showSkip(const RegSkip& skip);
    const QString& songId() const { return songId_; }
    prep::ElidedLine* title() const { return title_; }
    prep::TextLabel* reason() const { return reason_; }
    prep::LinkButton* openButton() const { return open_; }

private:
    void applyMetrics();
    QString songId_;
    prep::ElidedLine* title_;
    prep::TextLabel* reason_;
    prep::LinkButton* open_;
    kit::Themed themed_;
};

// Step 3: the message when nothing can be planned, one card per planned application
// and the picked songs left out with their reasons. Long plans show their first
// applications and songs, and more on request.
class ValidationStep : public QWidget {
    Q_OBJECT

public:
    // How many cards or left-out songs are added at a time.
    static constexpr qsizetype pageSize = 50;

    explicit ValidationStep(PrepSession& session, QWidget* parent = nullptr);

    prep::TextLabel* message() const { return message_; }
    const std::vector<ApplicationCard*>& cards() const { return cards_; }
    prep::GradientText* skippedHeading() const { return skippedHeading_; }
    const std::vector<SkippedRow*>& skippedRows() const { return skippedRows_; }
    ShowMoreRow* moreCards() const { return moreCards_; }
    ShowMoreRow* moreSkipped() const { return moreSkipped_; }

private:
    void refresh();
    void showCards();
    void showSkipped();
    void applyMetrics();

    PrepSession& session_;
    prep::TextLabel* message_;
    QWidget* cardBox_;
    std::vector<ApplicationCard*> cards_;
    ShowMoreRow* moreCards_;
    prep::GradientText* skippedHeading_;
    QWidget* skippedBox_;
    std::vector<SkippedRow*> skippedRows_;
    ShowMoreRow* moreSkipped_;
    qsizetype cardLimit_ = pageSize;
    qsizetype skippedLimit_ = pageSize;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

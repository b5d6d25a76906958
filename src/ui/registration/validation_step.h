#pragma once

#include <QWidget>
#include <vector>

#include "registration/reg_batch.h"
#include "ui/kit/themed.h"

class ApplicationCard;
class PrepSession;
class QVBoxLayout;
class LinkButton;
class RowList;

namespace prep {
class ElidedLine;
class GradientText;
class TextLabel;
}  // namespace prep

// A picked song the plan leaves out: its title, the reason and "Open".
class SkippedRow : public QWidget {
    Q_OBJECT

public:
    SkippedRow(PrepSession& session, QWidget* parent = nullptr);
    void showSkip(const RegSkip& skip);
    const QString& songId() const { return songId_; }
    prep::ElidedLine* title() const { return title_; }
    prep::TextLabel* reason() const { return reason_; }
    LinkButton* openButton() const { return open_; }

private:
    void applyMetrics();
    QString songId_;
    prep::ElidedLine* title_;
    prep::TextLabel* reason_;
    LinkButton* open_;
    kit::Themed themed_;
};

// Step 3: the message when nothing can be planned, one card per planned application
// and the picked songs left out with their reasons. Every application and every song
// left out is listed; long lists scroll, and only the cards in view are built.
class ValidationStep : public QWidget {
    Q_OBJECT

public:
    explicit ValidationStep(PrepSession& session, QWidget* parent = nullptr);

    prep::TextLabel* message() const { return message_; }
    RowList* cardList() const { return cards_; }
    // The cards in view, in plan order.
    std::vector<ApplicationCard*> cards() const;
    prep::GradientText* skippedHeading() const { return skippedHeading_; }
    RowList* skippedList() const { return skipped_; }
    // The rows of left-out songs in view, in order.
    std::vector<SkippedRow*> skippedRows() const;

private:
    void showMessage();
    void refresh();
    void applyMetrics();

    PrepSession& session_;
    prep::TextLabel* message_;
    RowList* cards_;
    prep::GradientText* skippedHeading_;
    RowList* skipped_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

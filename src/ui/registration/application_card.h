#pragma once

#include <QWidget>
#include <vector>

#include "platform/date.h"
#include "registration/reg_batch.h"
#include "ui/kit/themed.h"

class PrepSession;
class Pill;
class LinkButton;
class QVBoxLayout;

namespace prep {
class ContentButton;
class ElidedLine;
class GradientText;
class Symbol;
class TextLabel;
}  // namespace prep

// One work of an opened application card: its heading and "Open", the deposit file,
// the authors line and the work's notes.
class WorkBox : public QWidget {
    Q_OBJECT

public:
    WorkBox(PrepSession& session, const RegWork& work, QWidget* parent = nullptr);

    const QString& songId() const { return songId_; }
    prep::ElidedLine* heading() const { return heading_; }
    prep::ElidedLine* deposit() const { return deposit_; }
    prep::TextLabel* authors() const { return authors_; }
    LinkButton* openButton() const { return open_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();

    QString songId_;
    prep::ElidedLine* heading_;
    prep::ElidedLine* deposit_;
    prep::TextLabel* authors_;
    LinkButton* open_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

// One planned application: a header that opens and closes the card (number, kind,
// summary, readiness, "Show tracks"), the problems, and when open the kind's
// description, the notes and a box per work. Shown again for a new plan in place.
class ApplicationCard : public QWidget {
    Q_OBJECT

public:
    explicit ApplicationCard(PrepSession& session, QWidget* parent = nullptr);

    // Shows the application at `position` (from 0), open or closed, its fee at `now`.
    void showBatch(qsizetype position, const RegBatch& batch, bool open, const Date& now);

    QString batchId() const { return batch_.id(); }
    bool isOpen() const { return open_; }
    prep::ContentButton* header() const { return header_; }
    QString number() const;
    QString summary() const;
    QString pillText() const;
    QStringList problemLines() const;
    QStringList noteLines() const;
    std::vector<WorkBox*> workBoxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildLines();
    void applyMetrics();

    PrepSession& session_;
    RegBatch batch_;
    bool open_ = false;
    bool built_ = false;
    prep::ContentButton* header_;
    prep::GradientText* number_;
    prep::TextLabel* title_;
    prep::TextLabel* summary_;
    Pill* pill_;
    prep::TextLabel* toggle_;
    prep::Symbol* chevron_;
    QWidget* problems_;
    QWidget* details_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

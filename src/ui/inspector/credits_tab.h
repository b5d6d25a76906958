#pragma once

#include "model/credit.h"
#include "ui/kit/form_parts.h"

class AppContext;
class CreditEditor;
class FlowLayout;
class NeonButton;
class SplitMeter;

// One credit as a row: an icon for writers or contributors, the name ("Unnamed" for
// none), the role with (for writers) society, IPI and publisher, the writer's share,
// and Edit and Remove buttons. A double click anywhere edits it.
class CreditRow : public QWidget {
    Q_OBJECT

public:
    CreditRow(const Credit& credit, QWidget* parent = nullptr);
    const Credit& credit() const { return credit_; }

signals:
    void editRequested(const Credit& credit);
    void removeRequested(const Credit& credit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyMetrics();
    Credit credit_;
    QWidget* icon_;
    FlowLayout* details_ = nullptr;  // role, society, IPI and publisher
    kit::Themed themed_;
};

// The inspector's "Credits & Splits" for one song: the split meter, the songwriters and
// the other contributors, each with their buttons, and the split-sheet export. Credits
// are written at once: when an editor saves, a removal is confirmed, or the shares are
// divided evenly (all writers in one transaction).
class CreditsTab : public FormColumn {
    Q_OBJECT

public:
    CreditsTab(AppContext& app, const QString& songId, QWidget* parent = nullptr);

    SplitMeter* meter() const { return meter_; }
    NeonButton* splitEvenlyButton() const { return splitEvenly_; }
    NeonButton* addWriterButton() const { return addWriter_; }
    NeonButton* addCreditButton() const { return addCredit_; }
    NeonButton* splitSheetButton() const { return splitSheet_; }
    QList<CreditRow*> writerRows() const;
    QList<CreditRow*> contributorRows() const;

    // The unsaved credit "Add Writer" or "Add Credit" starts from.
    Credit newCredit(const QString& role, double split) const;
    // Opens the editor sheet for a credit (a copy is edited).
    CreditEditor* edit(const Credit& credit);
    // Asks before removing the credit.
    void remove(const Credit& credit);
    // Gives every writer an even share, the first one the rest of 100.
    void splitEvenly();

private:
    void refresh();
    void fillRows(QWidget* box, const QList<Credit>& credits);

    AppContext& app_;
    QString songId_;
    SplitMeter* meter_;
    NeonButton* splitEvenly_;
    NeonButton* addWriter_;
    NeonButton* addCredit_;
    NeonButton* splitSheet_;
    NoteLabel* noWriters_;
    NoteLabel* noOthers_;
    QWidget* writers_;
    QWidget* others_;
    QList<Credit> shownWriters_;
};

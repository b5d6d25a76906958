#pragma once

#include <QDialog>
#include <QSize>

#include "ui/kit/themed.h"

class FormColumn;
class GroupTitle;
class NeonButton;
class QScrollArea;

// The frame of every record editor: a heading in the accent gradient, a form that
// scrolls, a divider and a footer with "Cancel" and the save button, on the window's
// themed background. Its size is a design size (600 × 470 unless told) times the zoom,
// taller when the form needs it to show every field, capped to 94 % of the screen (the
// form scrolls beyond that). Escape asks to cancel and Return to save (when saving is
// allowed); the frame never closes itself or judges the form: the editor decides, in
// its answers to saveRequested() and cancelRequested(). Open it with open().
class EditorSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{600, 470};

    EditorSheet(const QString& title, QWidget* parent = nullptr, QSize designSize = defaultSize,
                const QString& saveTitle = QStringLiteral("Save"));

    // Where the editor puts its fields (14 points apart).
    FormColumn* form() const { return form_; }
    // For an editor whose form holds a list that scrolls itself: the form fills the sheet
    // and the sheet's own scroll bar goes, so only one bar shows.
    void setFormScrollsItself();
    void setCanSave(bool canSave);
    bool canSave() const;
    NeonButton* saveButton() const { return save_; }
    NeonButton* cancelButton() const { return cancel_; }
    QString title() const { return title_; }
    // A new heading, for an editor whose record appeared in or left the catalogue.
    void setTitle(const QString& title);

    // Closes the sheet (the editor's answer to either request).
    void dismiss(bool saved);
    // Escape, the window's close button: asks the editor (does not close by itself).
    void reject() override;

signals:
    void saveRequested();
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyMetrics();
    // Sizes the sheet for the zoom, the screen and the form as it is now.
    void fitSize();

    QString title_;
    QSize designSize_;
    GroupTitle* heading_;
    QWidget* headingRow_;
    QWidget* footer_;
    FormColumn* form_;
    QScrollArea* scroll_;
    NeonButton* cancel_;
    NeonButton* save_;
    kit::Themed themed_;
};

#pragma once

#include <QUrl>

#include "ui/inspector/draft_fields.h"
#include "ui/kit/form_parts.h"

class AppContext;
class NeonButton;

// The inspector's "Publishing & ©": publisher and administrator, the work's ISWC, the
// writers' societies and IPI numbers (read here, edited under "Credits & Splits"), the
// © and ℗ lines, the US copyright registrations with their dates, the pending case, the
// society and MLC work codes, the split-sheet export and a link to the copyright
// office's registration page. Every field edits the draft's song; it follows the draft
// from song to song.
class PublishingTab : public FormColumn {
    Q_OBJECT

public:
    static const QUrl& copyrightOfficeUrl();

    explicit PublishingTab(AppContext& app, QWidget* parent = nullptr);

    CodeField* iswcField() const { return iswc_; }
    CodeField* srField() const { return sr_; }
    CodeField* paField() const { return pa_; }
    // The writer overview: a note, or one row per writer.
    QWidget* writersBox() const { return writers_; }
    NeonButton* splitSheetButton() const { return splitSheet_; }
    NeonButton* officeButton() const { return office_; }

private:
    void showWriters();

    AppContext& app_;
    CodeField* iswc_;
    CodeField* sr_;
    CodeField* pa_;
    QWidget* writers_;
    NeonButton* splitSheet_;
    NeonButton* office_;
    QString writersShownFor_;
};

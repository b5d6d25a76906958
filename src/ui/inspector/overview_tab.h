#pragma once

#include "ui/inspector/draft_fields.h"
#include "ui/kit/form_parts.h"

class AppContext;
class CadenzoPicker;
class CadenzoTextField;
class EnergyBar;
class LabeledField;
class QComboBox;
class QSlider;
class QToolButton;

// The inspector's "Overview": the song's identity, sound, timeline, codes and
// distribution, and the releases it is on. Every field edits the draft's song; codes are
// checked as they are typed and stored as typed. It follows the draft from song to song.
class OverviewTab : public FormColumn {
    Q_OBJECT

public:
    // The six distributor statuses, the empty one (none) first.
    static const QStringList& distributorStatuses();

    explicit OverviewTab(AppContext& app, QWidget* parent = nullptr);

    CadenzoTextField* bpmField() const { return bpm_; }
    CadenzoTextField* durationField() const { return duration_; }
    QComboBox* keyPicker() const { return key_; }
    QWidget* mixesRow() const { return mixes_; }
    QSlider* energySlider() const { return energy_; }
    LabeledField* energyField() const { return energyField_; }
    CodeField* isrcField() const { return isrc_; }
    CodeField* upcField() const { return upc_; }
    QToolButton* genreMenuButton() const { return genreMenu_; }
    CadenzoPicker* distributorStatusPicker() const { return distributorStatus_; }
    // The "Appears on" content: a note, or one button per release.
    QWidget* releasesBox() const { return releases_; }

private:
    QWidget* identityGroup();
    QWidget* soundGroup();
    QWidget* timelineGroup();
    QWidget* codesGroup();
    QWidget* group(const QString& title, const QList<QWidget*>& content);
    void showKey(const Song& song);
    void showEnergy(const Song& song);
    void showMixes(const Song& song);
    void showReleases();

    AppContext& app_;
    CadenzoTextField* bpm_ = nullptr;
    CadenzoTextField* duration_ = nullptr;
    QComboBox* key_ = nullptr;
    QWidget* mixes_ = nullptr;
    QList<QWidget*> mixBadges_;
    QSlider* energy_ = nullptr;
    LabeledField* energyField_ = nullptr;
    EnergyBar* energyBar_ = nullptr;
    CodeField* isrc_ = nullptr;
    CodeField* upc_ = nullptr;
    QToolButton* genreMenu_ = nullptr;
    CadenzoPicker* distributorStatus_ = nullptr;
    QWidget* releases_ = nullptr;
    QString releasesShownFor_;
};

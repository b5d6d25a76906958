#pragma once

#include <QPointer>
#include <QScrollArea>
#include <vector>

#include "model/release.h"
#include "ui/kit/themed.h"

class AppContext;
class ArtworkView;
class CadenzoPicker;
class CadenzoTextField;
class LabeledField;
class NeonButton;
class OptionalDateField;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class ReleaseTrackList;
class SongPickerSheet;
struct StoreChange;

// The editor of one release beside the release cards: artwork, fields and the ordered
// track list. Every change of a field is stored at once (no save button, no delay);
// showing a release writes nothing. Track changes go straight to the store's track
// operations. Changes made elsewhere to the release (an undo, an import) are followed:
// a field the user has not changed since it was last stored takes the new value, so a
// keystroke never writes an old copy back over them.
class ReleaseEditor : public QScrollArea {
    Q_OBJECT

public:
    ReleaseEditor(AppContext& app, const QString& releaseId, QWidget* parent = nullptr);

    const QString& releaseId() const { return releaseId_; }
    const Release& draft() const { return draft_; }

    // The picker sheet, while open (tests).
    SongPickerSheet* picker() const;
    void openPicker();
    void chooseArtwork();
    void confirmDelete();

    // Widgets, for tests.
    CadenzoTextField* titleField() const { return title_; }
    CadenzoTextField* textField(const QString& label) const;
    LabeledField* upcField() const { return upcField_; }
    CadenzoPicker* typePicker() const { return type_; }
    CadenzoPicker* statusPicker() const { return status_; }
    OptionalDateField* dateField() const { return date_; }
    QLabel* summary() const { return summary_; }
    ReleaseTrackList* tracks() const { return tracks_; }
    NeonButton* addButton() const { return add_; }
    NeonButton* deleteButton() const { return delete_; }
    // Whether the artwork stands above the title (a narrow pane) rather than beside it.
    bool artworkAbove() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least width, in design points, the title and pickers keep beside the artwork.
    static constexpr double headingLeast = 300;
    // One text field bound to one member of the release.
    struct TextBinding {
        QString label;
        CompactText Release::*member;
        CadenzoTextField* field;
    };

    void build();
    void edit(const std::function<void(Release&)>& change);
    void followStore(const StoreChange& change);
    void showTracks();
    void showValues();
    void removeTrack(const ReleaseTrack& track);
    void applyMetrics();
    // The artwork beside the title, or above it when the pane is too narrow for both; and
    // the tracklist's button beside its heading, or under it.
    void placeHeader();

    AppContext& app_;
    QString releaseId_;
    Release draft_;
    // The stored release as last seen; a field whose draft value still equals it has not
    // been changed by the user since.
    Release base_;
    std::vector<TextBinding> texts_;
    QWidget* column_ = nullptr;
    QBoxLayout* header_ = nullptr;
    QBoxLayout* tracklistHeader_ = nullptr;
    QWidget* tracklistTitle_ = nullptr;
    QAbstractButton* artworkButton_ = nullptr;
    ArtworkView* artwork_ = nullptr;
    CadenzoTextField* title_ = nullptr;
    CadenzoPicker* type_ = nullptr;
    CadenzoPicker* status_ = nullptr;
    QLabel* summary_ = nullptr;
    LabeledField* upcField_ = nullptr;
    OptionalDateField* date_ = nullptr;
    ReleaseTrackList* tracks_ = nullptr;
    NeonButton* add_ = nullptr;
    NeonButton* delete_ = nullptr;
    // The sheet is a child of the editor: held so that it reads null once gone, whichever
    // of the two goes first.
    QPointer<SongPickerSheet> picker_;
    kit::Themed themed_;
};

/*
 * Provides a scrollable form that edits one release. Construction copies the stored release into
 * draft_ and base_, builds the widgets and fills them. Every user edit goes through edit(), which
 * changes draft_ and saves it to the CatalogStore when it differs from what is stored. Store
 * notifications come back through followStore, which merges a newer stored value into draft_ field
 * by field and keeps the fields the user changed. Track and song changes redraw the tracklist and
 * summary. placeHeader switches the header and tracklist heading between side by side and stacked
 * as the width changes.
 */
#include "ui/releases/releases_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/services.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "model/vocab.h"
#include "store/catalog_store.h"
#include "ui/kit/artwork_view.h"
#include "ui/kit/blur.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/ui_state.h"
#include "ui/releases/releases_picker.h"
#include "ui/releases/releases_tracklist.h"

namespace {

// The artwork as a button (the view inside takes no clicks of its own), over a glow in
// the theme's glow colour at half its opacity. The glow's reach is fixed, like the
// artwork's size; the button keeps room for it around the artwork.
class ArtworkButton : public QAbstractButton {
public:
    // Fixed in pixels and not scaled by zoom. The constructor rounds it up to 14 for the layout
    // margin on every side, which leaves the glow room inside the button.
    static constexpr double kGlow = 14;

    ArtworkButton(ArtworkView* view, UIState& ui) : view_(view), ui_(ui) {
        auto* box = new QVBoxLayout(this);
        const int reach = int(std::ceil(kGlow));
        box->setContentsMargins(reach, reach, reach, reach);
        box->addWidget(view);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Click to choose artwork"));
        // A theme change only repaints, because paintEvent reads the glow colour afresh each time.
        connect(&ui_, &UIState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor glow = ui_.theme().glow;
        glow.setAlphaF(glow.alphaF() * 0.5);
        // The view's geometry is in the button's coordinates, inside the margins. The corner
        // radius is 18% of its width, so 21.6 for an artwork 120 wide.
        const QRectF art = QRectF(view_->geometry());
        kit::blur::roundedShadow(p, art, art.width() * 0.18, {glow, kGlow, {}});
    }

private:
    ArtworkView* view_;
    UIState& ui_;
};

// A row of widgets, top-aligned, 10 points apart, each taking an equal share.
FormRow* row(const QList<QWidget*>& widgets) { return new FormRow(widgets); }

// Writes only when the text differs, so a refresh after the user's own typing leaves a field that
// already holds that text untouched.
template <class Widget>
void setIfDifferent(Widget* widget, const QString& value) {
    if (widget->text() != value) widget->setValue(value);
}

}  // namespace

SongPickerSheet* ReleaseEditor::picker() const { return picker_.data(); }

// True when placeHeader has stacked the artwork above the title because the pane is too narrow.
bool ReleaseEditor::artworkAbove() const { return header_->direction() == QBoxLayout::TopToBottom; }

// The draft is loaded before build, because build reads draft_.upc for the UPC field's first
// status. If nothing is stored under the id, the draft stays default-constructed. applyMetrics
// runs last, once the widgets and layouts it touches exist.
ReleaseEditor::ReleaseEditor(AppContext& app, const QString& releaseId, QWidget* parent)
    : QScrollArea(parent), app_(app), releaseId_(releaseId), themed_(this, [this] { applyMetrics(); }) {
    // Loading copies the stored release; nothing is written until the user changes it.
    if (const std::optional<Release> stored = app_.store().release(releaseId_)) draft_ = *stored;
    // base_ is the last stored value seen. followStore compares draft_ with it to tell the user's
    // changes from untouched fields.
    base_ = draft_;
    build();
    showValues();
    showTracks();
    connect(&app_.store(), &CatalogStore::changed, this, &ReleaseEditor::followStore);
    applyMetrics();
}

void ReleaseEditor::build() {
    // On the screen's glass panel: nothing here paints a background of its own. In a pane
    // too narrow for the artwork beside the title (at zoom 2, say) the artwork goes above
    // it and the fields wrap; should anything still not fit, the form scrolls sideways
    // rather than cutting it.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setCornerWidget(new QWidget);  // where the two bars meet: clear, not a filled square
    column_ = new QWidget;
    auto* form = new QVBoxLayout(column_);
    setWidget(column_);
    column_->setAutoFillBackground(false);  // after setWidget(), which turns it on

    // Header: artwork, then title, type and status, and the summary.
    artwork_ = new ArtworkView({}, {}, 120);
    artworkButton_ = new ArtworkButton(artwork_, app_.ui());
    connect(artworkButton_, &QAbstractButton::clicked, this, &ReleaseEditor::chooseArtwork);
    title_ = new CadenzoTextField(QStringLiteral("Release title"));
    title_->setFrame(false);
    // textEdited fires only on user edits, not on programmatic text changes, so filling the field
    // in showValues does not feed back into edit.
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](Release& r) { r.title = text; }); });
    type_ = new CadenzoPicker(QStringLiteral("Type"), Vocab::releaseTypes());
    connect(type_, &CadenzoPicker::selectionEdited, this,
            [this](const QString& value) { edit([&](Release& r) { r.type = value; }); });
    status_ = new CadenzoPicker(QStringLiteral("Status"), Vocab::releaseStatuses());
    connect(status_, &CadenzoPicker::selectionEdited, this,
            [this](const QString& value) { edit([&](Release& r) { r.status = value; }); });
    summary_ = new QLabel;
    summary_->setWordWrap(true);
    auto* heading = new QVBoxLayout;
    heading->addWidget(title_);
    heading->addWidget(row({type_, status_}));
    heading->addWidget(summary_);
    heading->addStretch(1);
    header_ = new QBoxLayout(QBoxLayout::LeftToRight);
    header_->addWidget(artworkButton_, 0, Qt::AlignTop | Qt::AlignLeft);
    header_->addLayout(heading, 1);
    form->addLayout(header_);

    // The text fields, each bound to one member.
    const auto field = [this](const QString& label, const QString& placeholder, CompactText Release::*member,
                              std::optional<CodeCheck::Result> status = std::nullopt) {
        auto* input = new CadenzoTextField(placeholder);
        texts_.push_back({label, member, input});
        connect(input, &QLineEdit::textEdited, this,
                [this, member](const QString& text) { edit([&](Release& r) { r.*member = text; }); });
        return new LabeledField(label, input, nullptr, status);
    };
    form->addWidget(row({field(QStringLiteral("Artist"), QStringLiteral("Release artist"), &Release::artist),
                         field(QStringLiteral("Label"), QStringLiteral("Label"), &Release::label),
                         field(QStringLiteral("Distributor"), QStringLiteral("Distributor"), &Release::distributor)}));
    // Kept in upcField_ so that edit and showValues can update its code check status.
    upcField_ = field(QStringLiteral("UPC / EAN"), QStringLiteral("12 or 13 digits"), &Release::upc,
                      CodeCheck::upc(draft_.upc));
    date_ = new OptionalDateField(QStringLiteral("Release date"));
    connect(date_, &OptionalDateField::dateEdited, this,
            [this](std::optional<Date> date) { edit([&](Release& r) { r.releaseDate = date; }); });
    form->addWidget(
        row({upcField_, field(QStringLiteral("Catalog number"), QStringLiteral("e.g. ZKR021"), &Release::catalogNumber),
             date_}));
    form->addWidget(row({field(QStringLiteral("© line"), QStringLiteral("© 2026 …"), &Release::copyrightLine),
                         field(QStringLiteral("℗ line"), QStringLiteral("℗ 2026 …"), &Release::phonogramLine)}));

    // The track list.
    tracklistHeader_ = new QBoxLayout(QBoxLayout::LeftToRight);
    tracklistTitle_ = new GroupTitle(QStringLiteral("Tracklist"), nullptr, 15, kit::Weight::bold);
    tracklistHeader_->addWidget(tracklistTitle_);
    tracklistHeader_->addStretch(1);
    add_ = NeonButton::make(QStringLiteral("Add Songs…"), true, QStringLiteral("plus"));
    connect(add_, &QAbstractButton::clicked, this, &ReleaseEditor::openPicker);
    tracklistHeader_->addWidget(add_, 0, Qt::AlignLeft);
    form->addLayout(tracklistHeader_);
    CatalogStore& store = app_.store();
    // move goes straight to the store, remove goes through removeTrack and its confirmation, and
    // open reveals the song on its overview tab.
    tracks_ = new ReleaseTrackList(
        {.move = [&store](const ReleaseTrack& track, int offset) { store.moveTrack(track, offset); },
         .open = [this](const QString& songId) { app_.state().reveal(songId, DetailTab::overview); },
         .remove = [this](const ReleaseTrack& track) { removeTrack(track); }});
    form->addWidget(tracks_);

    form->addWidget(
        field(QStringLiteral("Notes"), QStringLiteral("Campaign, pre-save links, notes…"), &Release::notes));
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    delete_ = NeonButton::make(QStringLiteral("Delete Release…"), false, QStringLiteral("trash"));
    connect(delete_, &QAbstractButton::clicked, this, &ReleaseEditor::confirmDelete);
    footer->addWidget(delete_);
    form->addLayout(footer);
    form->addStretch(1);
}

// Ends with placeHeader, because the sizes and spacings it compares change with the theme's
// metrics.
void ReleaseEditor::applyMetrics() {
    auto* form = static_cast<QVBoxLayout*>(column_->layout());
    form->setContentsMargins(themed_.ui().pad(18, 18, 18, 18));
    form->setSpacing(themed_.zi(16));
    title_->setFont(themed_.ui().font(24, kit::Weight::heavy));
    summary_->setFont(themed_.ui().font(12));
    kit::setTextColor(summary_, themed_.theme().text2);
    placeHeader();
}

void ReleaseEditor::resizeEvent(QResizeEvent* event) {
    // The header is placed again whenever the scroll area's size changes.
    QScrollArea::resizeEvent(event);
    placeHeader();
}

void ReleaseEditor::placeHeader() {
    const QMargins margins = column_->layout()->contentsMargins();
    const int room = viewport()->width() - margins.left() - margins.right();
    // place touches a layout only when its direction has to change, so repeated resizes on the
    // same side of the threshold leave the layouts alone.
    const auto place = [](QBoxLayout* box, bool beside) {
        const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (box->direction() != direction) box->setDirection(direction);
    };
    // Beside the artwork the title and the pickers keep room for a short title and both
    // pickers side by side; with less, they go under it at the form's full width.
    place(header_, artworkButton_->sizeHint().width() + header_->spacing() + themed_.zi(headingLeast) <= room);
    // "Add Songs…" beside the tracklist's heading, or under it.
    place(tracklistHeader_,
          tracklistTitle_->sizeHint().width() + tracklistHeader_->spacing() + add_->sizeHint().width() <= room);
}

// Searches the bindings by visible label. The first match wins, and an unknown label gives
// nullptr.
CadenzoTextField* ReleaseEditor::textField(const QString& label) const {
    for (const TextBinding& binding : texts_)
        if (binding.label == label) return binding.field;
    return nullptr;
}

// The change is applied to the draft first, and the UPC status follows the draft on every edit. A
// save happens when nothing is stored under the id or the stored release differs from the draft,
// so typing a field back to its stored text writes nothing. base_ does not move here; that waits
// for followStore.
void ReleaseEditor::edit(const std::function<void(Release&)>& change) {
    change(draft_);
    upcField_->setStatus(CodeCheck::upc(draft_.upc));
    const std::optional<Release> stored = app_.store().release(releaseId_);
    if (stored && *stored == draft_) return;
    // A failed write leaves the draft as typed; the next change tries again.
    app_.store().save(draft_);
}

void ReleaseEditor::followStore(const StoreChange& change) {
    // Only a change of this release's own record can bring new values.
    if (change.touchesRecord(RecordKind::releases, releaseId_)) {
        // Only a stored record that differs from base_ has anything to merge.
        if (const std::optional<Release> stored = app_.store().release(releaseId_); stored && *stored != base_) {
            // Fields the user left alone since the last stored value take the new one.
            Release next = *stored;
            // For example, base_ has artist A and title T, the user typed title U, and the store
            // now holds artist B with title T. The artist matches base_, so next takes B; the
            // title differs, so next keeps U.
            for (const TextBinding& binding : texts_)
                if (draft_.*binding.member != base_.*binding.member) next.*binding.member = draft_.*binding.member;
            if (draft_.title != base_.title) next.title = draft_.title;
            if (draft_.type != base_.type) next.type = draft_.type;
            if (draft_.status != base_.status) next.status = draft_.status;
            if (draft_.releaseDate != base_.releaseDate) next.releaseDate = draft_.releaseDate;
            if (draft_.artworkPath != base_.artworkPath) next.artworkPath = draft_.artworkPath;
            // base_ moves to the new stored value, so the next merge compares against it.
            base_ = *stored;
            draft_ = next;
            showValues();
        }
    }
    // The tracklist and summary depend on tracks and on the songs' durations, so a change to
    // either, or to everything, redraws them.
    if (change.all || change.touches(RecordKind::tracks) || change.touches(RecordKind::songs)) showTracks();
}

void ReleaseEditor::showValues() {
    for (const TextBinding& binding : texts_) setIfDifferent(binding.field, draft_.*binding.member);
    setIfDifferent(title_, draft_.title);
    if (type_->selection() != draft_.type) type_->setSelection(draft_.type);
    if (status_->selection() != draft_.status) status_->setSelection(draft_.status);
    if (date_->date() != draft_.releaseDate) date_->setDate(draft_.releaseDate);
    // The title is also the artwork's seed, so a title change alone re-sets the artwork.
    if (artwork_->path() != draft_.artworkPath || artwork_->seed() != draft_.title)
        artwork_->setArtwork(draft_.artworkPath, draft_.title);
    upcField_->setStatus(CodeCheck::upc(draft_.upc));
}

void ReleaseEditor::showTracks() {
    const CatalogStore& store = app_.store();
    const QList<ReleaseTrack> tracks = store.tracksFor(releaseId_);
    double seconds = 0;
    // A track whose song is no longer stored still counts as a track but adds no seconds. Three
    // tracks with one song missing read "3 tracks" with only the other two songs' durations in the
    // total.
    for (const ReleaseTrack& track : tracks)
        if (const std::optional<Song> song = store.song(track.songId)) seconds += song->duration;
    const QString summary = QString::number(tracks.size()) + QStringLiteral(" tracks · ") + Fmt::duration(seconds) +
                            QStringLiteral(" total");
    if (summary_->text() != summary) summary_->setText(summary);
    tracks_->setTracks(store, tracks);
}

void ReleaseEditor::chooseArtwork() {
    OpenSpec spec;
    spec.types = {FileType{QStringLiteral("Images"),
                           {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                            QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
                            QStringLiteral("webp"), QStringLiteral("heic")}}};
    spec.message = QStringLiteral("Choose release artwork");
    const std::optional<QString> path = app_.services().openFile(spec);
    // A cancelled dialog leaves both the draft and the store as they are.
    if (!path) return;
    edit([&](Release& r) { r.artworkPath = *path; });
    // edit does not refresh the artwork view, so showValues is called to show the new path at
    // once.
    showValues();
}

void ReleaseEditor::openPicker() {
    // Only one picker at a time: while picker_ holds a sheet, the call does nothing.
    if (picker_) return;
    QSet<QString> excluded;
    // Songs already on this release's tracklist are passed to the picker as excluded.
    for (const ReleaseTrack& track : app_.store().tracksFor(releaseId_)) excluded.insert(track.songId);
    picker_ = new SongPickerSheet(app_.store(), excluded, this);
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker_, &SongPickerSheet::picked, this, [this](const QStringList& ids) {
        // In pick order, so the first ticked song gets the next number.
        for (const QString& id : ids) app_.store().addTrack(id, releaseId_);
    });
    picker_->open();
}

void ReleaseEditor::removeTrack(const ReleaseTrack& track) {
    // A track whose song is missing is named as "Missing song" in the prompt. The track is removed
    // only after the user confirms.
    const std::optional<Song> song = app_.store().song(track.songId);
    Alert alert;
    alert.message = QStringLiteral("Remove “") + (song ? song->displayTitle() : QStringLiteral("Missing song")) +
                    QStringLiteral("” from the tracklist?");
    alert.informative = QStringLiteral("The song stays in your library.");
    alert.acceptText = QStringLiteral("Remove");
    alert.destructive = true;
    if (!app_.services().confirm(alert)) return;
    app_.store().removeTrack(track);
}

void ReleaseEditor::confirmDelete() {
    Alert alert;
    alert.message = QStringLiteral("Delete “") + draft_.title + QStringLiteral("”?");
    alert.informative =
        QStringLiteral("The songs stay in your library; only the release and its tracklist are removed.");
    alert.acceptText = QStringLiteral("Delete Release");
    alert.style = Alert::Style::critical;
    alert.destructive = true;
    if (!app_.services().confirm(alert)) return;
    // Deletes the stored record rather than the draft, and only if one still exists. The app's
    // selected release is cleared either way.
    if (const std::optional<Release> stored = app_.store().release(releaseId_)) app_.store().deleteRelease(*stored);
    app_.state().setSelectedReleaseID(std::nullopt);
}

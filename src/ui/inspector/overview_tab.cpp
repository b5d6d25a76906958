/*
 * Builds the inspector's Overview tab as four titled groups: identity, sound, timeline, and codes
 * and distribution. Their fields are bound to the shared inspector draft, so every edit goes
 * through draft().edit. Most fields use Bind helpers. The key combo, mix badges, energy slider and
 * release list are refreshed by draft-following callbacks that block their own signals while
 * writing, so showing a song does not write back into the draft. Each group builder creates the
 * member widgets its callback uses before registering that callback. The release list is also
 * rebuilt when the store reports a release or track change that affects the current song.
 */
#include "ui/inspector/overview_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "model/code_check.h"
#include "model/music_key.h"
#include "model/vocab.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/inspector/bind.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/badges.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/tag_editor.h"

namespace {

// Creates a picker offering the given options and binds it to one CompactText field of the draft
// song.
CadenzoPicker* picker(InspectorDraft& draft, const QString& label, const QStringList& options,
                      CompactText Song::*field) {
    auto* p = new CadenzoPicker(label, options);
    Bind::picker(p, draft, field);
    return p;
}

OptionalDateField* dateField(InspectorDraft& draft, const QString& label, OptionalDate Song::*member) {
    auto* field = new OptionalDateField(label);
    Bind::date(field, draft, member);
    return field;
}

// Reparents each widget into a new margin-free row. Only the widget at stretchIndex, the first by
// default, takes extra width. For example, hbox({genre, genreMenu_}, 4) lets the text field grow
// while the menu button keeps its size.
QWidget* hbox(const QList<QWidget*>& widgets, int spacing, int stretchIndex = 0) {
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (int i = 0; i < widgets.size(); ++i) {
        widgets[i]->setParent(host);
        row->addWidget(widgets[i], i == stretchIndex ? 1 : 0, Qt::AlignVCenter);
    }
    return host;
}

}  // namespace

const QStringList& OverviewTab::distributorStatuses() {
    // Built once on first call. The returned reference stays valid for every later caller. An
    // empty choice comes ahead of the named statuses.
    static const QStringList list = {QString(),
                                     QStringLiteral("Not sent"),
                                     QStringLiteral("Submitted"),
                                     QStringLiteral("In review"),
                                     QStringLiteral("Live"),
                                     QStringLiteral("Taken down")};
    return list;
}

OverviewTab::OverviewTab(AppContext& app, QWidget* parent) : FormColumn(18, parent), app_(app) {
    setProperty(LibraryTabs::followsDraftProperty, true);
    add(identityGroup());
    add(soundGroup());
    add(timelineGroup());
    add(codesGroup());
    // Release membership is not part of the draft, so store changes are watched directly. Only
    // changes that affect the shown song and touch releases or tracks trigger a rebuild.
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (change.affects(app_.draft().song().id) &&
            (change.touches(RecordKind::releases) || change.touches(RecordKind::tracks)))
            showReleases();
    });
}

// Stacks a GroupTitle above the given widgets in a new column with spacing 10. The column has no
// parent until the caller adds it.
QWidget* OverviewTab::group(const QString& title, const QList<QWidget*>& content) {
    auto* column = new FormColumn(10);
    column->add(new GroupTitle(title));
    for (QWidget* w : content) column->add(w);
    return column;
}

QWidget* OverviewTab::identityGroup() {
    InspectorDraft& draft = app_.draft();
    auto* tags = new TagEditor;
    Bind::tags(tags, draft, &Song::altTitles);
    return group(
        QStringLiteral("Identity"),
        {new FormRow(
             {textField(draft, QStringLiteral("Artist"), QStringLiteral("Primary artist"), &Song::artist),
              textField(draft, QStringLiteral("Featuring"), QStringLiteral("Featured artists"), &Song::featuring)}),
         new FormRow({picker(draft, QStringLiteral("Version"), Vocab::versions(), &Song::version),
                      picker(draft, QStringLiteral("Parental advisory"), Vocab::advisories(), &Song::advisory),
                      picker(draft, QStringLiteral("Status"), Vocab::statuses(), &Song::status)}),
         new LabeledField(QStringLiteral("Alternate titles"), tags)});
}

QWidget* OverviewTab::soundGroup() {
    InspectorDraft& draft = app_.draft();
    bpm_ = new CadenzoTextField(QStringLiteral("120"));
    Bind::number(bpm_, draft, &Song::bpm, FieldValues::bpmRange);
    duration_ = new CadenzoTextField(QStringLiteral("3:45"));
    Bind::duration(duration_, draft);

    key_ = new QComboBox;
    key_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated is emitted only for a user choice, not for showKey's programmatic selection. The
    // item data holds the stored key string, empty for Unknown.
    connect(key_, &QComboBox::activated, this, [this](int index) {
        const QString key = key_->itemData(index).toString();
        app_.draft().edit([&](Song& song) { song.musicalKey = key; });
    });

    mixes_ = new QWidget;
    auto* mixRow = new QHBoxLayout(mixes_);
    mixRow->setContentsMargins(0, 0, 0, 0);
    mixRow->setSpacing(UIState::shared().zi(6));
    mixRow->addWidget(new FieldLabel(QStringLiteral("Mixes well with"), mixes_), 0, Qt::AlignVCenter);
    // Four badges are created once and reused. showMixes sets their codes and hides any beyond the
    // number of compatible keys.
    for (int i = 0; i < 4; ++i) {
        auto* badge = new CamelotBadge({}, mixes_);
        mixBadges_ << badge;
        mixRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    mixRow->addStretch(1);

    auto* genre = new CadenzoTextField(QStringLiteral("Genre"));
    Bind::text(genre, draft, &Song::genre);
    genreMenu_ = new QToolButton;
    genreMenu_->setAutoRaise(true);
    genreMenu_->setPopupMode(QToolButton::InstantPopup);
    genreMenu_->setIcon(
        kit::icons::icon(QStringLiteral("chevron.down.circle"), [] { return UIState::shared().theme().text2; }));
    genreMenu_->setToolTip(QStringLiteral("Choose a genre"));
    auto* genres = new QMenu(genreMenu_);
    // Each menu action writes its genre name directly into the draft, replacing any typed genre.
    for (const QString& name : Vocab::genres())
        genres->addAction(kit::menuText(name), this,
                          [this, name] { app_.draft().edit([&](Song& song) { song.genre = name; }); });
    genreMenu_->setMenu(genres);

    energy_ = new QSlider(Qt::Horizontal);
    energy_->setRange(1, 10);
    energy_->setSingleStep(1);
    // A step of one for both single and page moves makes every keyboard move change energy by
    // exactly one.
    energy_->setPageStep(1);
    energyBar_ = new EnergyBar(5);
    // valueChanged also fires on programmatic changes, which is why showEnergy blocks the slider's
    // signals while setting it.
    connect(energy_, &QSlider::valueChanged, this,
            [this](int value) { app_.draft().edit([&](Song& song) { song.energy = value; }); });
    // The caption is left empty here because showEnergy writes it with the current value.
    energyField_ = new LabeledField(QString(), hbox({energy_, energyBar_}, 8));

    auto* moods = new TagEditor({}, Vocab::moods());
    Bind::tags(moods, draft, &Song::moodTags);

    QWidget* column = group(
        QStringLiteral("Sound"),
        {new FormRow({new LabeledField(QStringLiteral("BPM"), bpm_), new LabeledField(QStringLiteral("Key"), key_),
                      new LabeledField(QStringLiteral("Duration (m:ss)"), duration_)}),
         mixes_,
         new FormRow({new LabeledField(QStringLiteral("Genre"), hbox({genre, genreMenu_}, 4)),
                      textField(draft, QStringLiteral("Subgenre"), QStringLiteral("Subgenre / style"), &Song::subgenre),
                      textField(draft, QStringLiteral("Language"), QStringLiteral("Language"), &Song::language)}),
         energyField_, new LabeledField(QStringLiteral("Mood tags"), moods)});
    // Refreshes the sound widgets that no Bind helper covers each time the draft changes.
    Bind::follow(this, draft, [this](const Song& song, bool) {
        showKey(song);
        showMixes(song);
        showEnergy(song);
    });
    return column;
}

QWidget* OverviewTab::timelineGroup() {
    InspectorDraft& draft = app_.draft();
    return group(QStringLiteral("Timeline"),
                 {new FormRow({dateField(draft, QStringLiteral("Created"), &Song::dateCreated),
                               dateField(draft, QStringLiteral("Recorded"), &Song::dateRecorded),
                               dateField(draft, QStringLiteral("Mixed"), &Song::dateMixed)}),
                  new FormRow({dateField(draft, QStringLiteral("Mastered"), &Song::dateMastered),
                               dateField(draft, QStringLiteral("Released"), &Song::dateReleased)},
                              nullptr, 1)});
}

QWidget* OverviewTab::codesGroup() {
    InspectorDraft& draft = app_.draft();
    // Only ISRC is given CodeCheck::formatISRC and a "Format as" label; UPC gets only its check.
    isrc_ = new CodeField(draft, QStringLiteral("ISRC"), QStringLiteral("CC-XXX-YY-NNNNN"), &Song::isrc,
                          CodeCheck::isrc, nullptr, CodeCheck::formatISRC, QStringLiteral("Format as CC-XXX-YY-NNNNN"));
    upc_ = new CodeField(draft, QStringLiteral("UPC / EAN"), QStringLiteral("12 or 13 digits"), &Song::upc,
                         CodeCheck::upc);
    distributorStatus_ =
        picker(draft, QStringLiteral("Distributor status"), distributorStatuses(), &Song::distributorStatus);
    // An empty host whose vertical layout showReleases clears and refills.
    releases_ = new QWidget;
    auto* releasesBox = new QVBoxLayout(releases_);
    releasesBox->setContentsMargins(0, 0, 0, 0);
    QWidget* column = group(
        QStringLiteral("Codes & distribution"),
        {new FormRow({isrc_, upc_}),
         new FormRow(
             {textField(draft, QStringLiteral("Label"), QStringLiteral("Record label"), &Song::label),
              textField(draft, QStringLiteral("Distributor"), QStringLiteral("Distributor"), &Song::distributor),
              textField(draft, QStringLiteral("Catalog number"), QStringLiteral("e.g. ZKR021"), &Song::catalogNumber)}),
         new FormRow({distributorStatus_}, nullptr, 1), new LabeledField(QStringLiteral("Appears on"), releases_)});
    Bind::follow(this, draft, [this](const Song& song, bool newSong) {
        // Rebuilds for a new song or an id that differs from the last one shown. Plain field edits
        // on the same song skip the store query.
        if (newSong || song.id != releasesShownFor_) showReleases();
    });
    return column;
}

void OverviewTab::showKey(const Song& song) {
    const QStringList& keys = MusicKey::allKeys();
    const QString& stored = song.musicalKey;
    // A non-empty stored key that is absent from MusicKey::allKeys() gets its own last item, so it
    // can still be displayed.
    const bool extra = !stored.isEmpty() && !keys.contains(stored);
    // Expected item count: Unknown, each standard key, and the extra item. With N standard keys
    // and an unlisted stored key, that is N + 2.
    const int wanted = 1 + int(keys.size()) + (extra ? 1 : 0);
    // Suppresses the combo's change signals while it is rebuilt and reselected.
    const QSignalBlocker block(key_);
    // The list is rebuilt only when the count or the extra item no longer matches. Ordinary
    // refreshes just move the selection.
    if (key_->count() != wanted || (extra && key_->itemData(wanted - 1).toString() != stored)) {
        key_->clear();
        key_->addItem(QStringLiteral("Unknown"), QString());
        for (const QString& key : keys)
            key_->addItem(MusicKey::camelot(key).value_or(QString()) + QStringLiteral("  ·  ") + MusicKey::pretty(key),
                          key);
        if (extra) key_->addItem(stored, stored);
    }
    const int at = key_->findData(stored);
    // A key not found in the list selects Unknown at index 0.
    key_->setCurrentIndex(at < 0 ? 0 : at);
}

void OverviewTab::showMixes(const Song& song) {
    const QString code = song.camelot();
    // Hides the whole row when the song has no Camelot code.
    mixes_->setVisible(!code.isEmpty());
    if (code.isEmpty()) return;
    const QStringList codes = MusicKey::compatible(code);
    for (int i = 0; i < mixBadges_.size(); ++i) {
        auto* badge = static_cast<CamelotBadge*>(mixBadges_[i]);
        // codes.value(i) returns an empty string past the end of the list, and those badges are
        // hidden. Only the first four compatible codes are shown.
        badge->setCode(codes.value(i));
        badge->setVisible(i < codes.size());
    }
}

void OverviewTab::showEnergy(const Song& song) {
    // Clamps the stored value to ±1000 before narrowing it to int. A stored 12 shows "Energy · 12
    // of 10" and gives the bar 12, while the slider sits at 10.
    const int energy = int(std::clamp<std::int64_t>(song.energy, -1000, 1000));
    energyField_->caption()->setText(QStringLiteral("Energy · ") + QString::number(energy) + QStringLiteral(" of 10"));
    energyBar_->setValue(energy);
    // A stored value outside 1…10 changes only when the slider is moved.
    const QSignalBlocker block(energy_);
    // Because of the blocker, clamping the slider emits no valueChanged and so does not write the
    // clamped value into the draft.
    energy_->setValue(std::clamp(energy, 1, 10));
}

void OverviewTab::showReleases() {
    const QString id = app_.draft().song().id;
    // Recorded so the draft-follow callback can skip repeat rebuilds for the same song.
    releasesShownFor_ = id;
    QLayout* box = releases_->layout();
    // Taking items until null empties the layout. Deleting each item's widget also deletes the
    // previous pill buttons and drops their click connections.
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Release> releases = app_.store().releasesContaining(id);
    // With no releases, a wrapped note takes the place of the pills.
    if (releases.isEmpty()) {
        auto* note = new NoteLabel(
            QStringLiteral("Not on any release yet — add it from the Releases screen or the song's right-click menu."),
            11, releases_);
        note->setWordWrap(true);
        box->addWidget(note);
        return;
    }
    auto* pills = new QWidget(releases_);
    auto* flow = new FlowLayout(pills, UIState::shared().zi(6));
    for (const Release& release : releases) {
        // The pill reads "type: title" and takes its colour from the theme's accent through the
        // callback.
        auto* pill = new PillButton(
            release.type + QStringLiteral(": ") + release.title, [](const Theme& theme) { return theme.accent; },
            pills);
        // Copies the id so the click handler does not refer to the local release list after this
        // method returns.
        const QString releaseId = release.id;
        connect(pill, &QAbstractButton::clicked, this, [this, releaseId] { app_.state().revealRelease(releaseId); });
        flow->addWidget(pill);
    }
    box->addWidget(pills);
}

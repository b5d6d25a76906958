/*
 * Builds the inspector's publishing tab as one form column whose fields are bound to the shared
 * inspector draft, so every edit lands on whichever song the draft holds at that moment. The ISWC
 * and the two registration fields check their text as it is typed, and the two registration checks
 * share one function that differs only in the prefix list it is given. The writer box is rebuilt
 * by showWriters from the store's writers for the draft's song, both when the draft moves to
 * another song and when a store change touches that song's credits. The two buttons hand the
 * split-sheet export and the registration page to the app's actions and services.
 */
#include "ui/inspector/publishing_tab.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/catalog_actions.h"
#include "app/core/inspector_draft.h"
#include "app/core/services.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/inspector/bind.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

namespace {

const QStringList kRecordingPrefixes = {QStringLiteral("SR"), QStringLiteral("SRU")};
// Prefixes a work registration may start with, used the same way through the `work` lambda.
const QStringList kWorkPrefixes = {QStringLiteral("PA"), QStringLiteral("PAU")};

// Creates an optional date field and binds it to one Song member of the draft, so it shows and
// writes that member of the draft's current song rather than a fixed song.
OptionalDateField* publishingDateField(InspectorDraft& draft, const QString& label, OptionalDate Song::*member) {
    auto* field = new OptionalDateField(label);
    Bind::date(field, draft, member);
    return field;
}

// One writer of the overview: name, share, society pill and IPI on a faint rounded plate.
class WriterRow : public QWidget {
public:
    // The credit is read only here, so a row never updates itself; changed writers appear only
    // because showWriters deletes and rebuilds every row. The callback given to themed_ reruns
    // applyMetrics so margins and the IPI width follow the zoom.
    WriterRow(const Credit& writer, QWidget* parent) : QWidget(parent), themed_(this, [this] { applyMetrics(); }) {
        auto* row = new QHBoxLayout(this);
        auto* name =
            new NoteLabel(writer.name, 12, this, kit::Weight::semibold, [](const Theme& theme) { return theme.text; });
        row->addWidget(name);
        row->addStretch(1);
        auto* share = new NoteLabel(Fmt::percent(writer.split), 13, this);
        row->addWidget(share);
        // Two cases differ: a society stored as the literal text "None" shows "None" in the
        // warning colour, while an empty society shows "No PRO" in the default colour.
        const bool none = writer.pro == QLatin1String("None");
        auto* pill = new Pill(writer.pro.isEmpty() ? QStringLiteral("No PRO") : writer.pro, this,
                              none ? std::optional<QColor>(Theme::warn()) : std::nullopt);
        row->addWidget(pill);
        // An empty IPI reads "IPI missing" in the warning colour; otherwise the number is shown
        // after "IPI ".
        auto* ipi = writer.ipi.isEmpty() ? new NoteLabel(QStringLiteral("IPI missing"), 11, this, kit::Weight::regular,
                                                         [](const Theme&) { return Theme::warn(); })
                                         : new NoteLabel(QStringLiteral("IPI ") + writer.ipi, 11, this);
        // applyMetrics gives this label the same fixed width in every row, so right alignment
        // lines the IPI numbers up in one column at the row's end.
        ipi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ipi_ = ipi;
        row->addWidget(ipi);
        applyMetrics();
    }

protected:
    // The plate is 4 % white under the children, with a corner radius that scales with the zoom.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const double r = themed_.z(8);
        path.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.04f));
    }

private:
    // Margins and the IPI column width are both derived from the zoom, so this runs from the
    // constructor and again from the themed_ callback.
    void applyMetrics() {
        layout()->setContentsMargins(themed_.ui().pad(8));
        ipi_->setFixedWidth(themed_.zi(130));
    }
    QLabel* ipi_ = nullptr;
    kit::Themed themed_;
};

}  // namespace

// A function-local static built on the first call and returned by reference, so the button and any
// other caller share one object.
const QUrl& PublishingTab::copyrightOfficeUrl() {
    static const QUrl url(QStringLiteral("https://www.copyright.gov/registration/"));
    return url;
}

// writers_ is created here without a parent; it gets one when the LabeledField below takes it.
PublishingTab::PublishingTab(AppContext& app, QWidget* parent)
    : FormColumn(18, parent), app_(app), writers_(new QWidget) {
    setProperty(LibraryTabs::followsDraftProperty, true);
    InspectorDraft& draft = app_.draft();
    // ISWC is the only code field here given a formatter, offered to the user under the "Format
    // as" text.
    iswc_ =
        new CodeField(draft, QStringLiteral("ISWC (musical work code)"), QStringLiteral("T-123.456.789-C"), &Song::iswc,
                      CodeCheck::iswc, nullptr, CodeCheck::formatISWC, QStringLiteral("Format as T-123.456.789-C"));
    // Both lambdas call the same checker; only the allowed prefixes differ, so "SR …" passes the
    // recording field but not the composition field.
    const auto recording = [](const QString& text) { return CodeCheck::copyrightReg(text, kRecordingPrefixes); };
    const auto work = [](const QString& text) { return CodeCheck::copyrightReg(text, kWorkPrefixes); };
    sr_ = new CodeField(draft, QStringLiteral("SR registration (recording)"), QStringLiteral("SR 0000123456"),
                        &Song::srNumber, recording);
    pa_ = new CodeField(draft, QStringLiteral("PA registration (composition)"), QStringLiteral("PA 0000123456"),
                        &Song::paNumber, work);
    auto* writerRows = new QVBoxLayout(writers_);
    writerRows->setContentsMargins(0, 0, 0, 0);

    // The buttons are created without a parent and reparented to the button row below, which then
    // owns them.
    splitSheet_ = new NeonButton(QStringLiteral("Split Sheet PDF…"), nullptr, true);
    splitSheet_->setSymbol(QStringLiteral("doc.richtext"));
    office_ = new NeonButton(QStringLiteral("US Copyright Office"), nullptr, false);
    office_->setSymbol(QStringLiteral("safari"));
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    splitSheet_->setParent(buttons);
    office_->setParent(buttons);
    buttonRow->addWidget(splitSheet_);
    buttonRow->addWidget(office_);
    buttonRow->addStretch(1);
    // The song id is read when the button is clicked, not when the tab is built, so the export
    // follows the draft to its current song.
    connect(splitSheet_, &QAbstractButton::clicked, this,
            [this] { app_.actions().exportSplitSheet(app_.draft().song().id); });
    connect(office_, &QAbstractButton::clicked, this, [this] { app_.services().openUrl(copyrightOfficeUrl()); });

    add(new GroupTitle(QStringLiteral("Publishing")));
    add(new FormRow(
        {textField(draft, QStringLiteral("Publisher"), QStringLiteral("Publishing company"), &Song::publisher),
         textField(draft, QStringLiteral("Publishing administrator"),
                   QStringLiteral("e.g. your publishing administrator"), &Song::publishingAdmin)}));
    add(iswc_);
    add(new LabeledField(QStringLiteral("PRO registrations by writer"), writers_));
    addSpace(4);
    add(new GroupTitle(QStringLiteral("Copyright")));
    add(new FormRow({textField(draft, QStringLiteral("© line (composition)"), QStringLiteral("© 2026 Publisher Name"),
                               &Song::copyrightLine),
                     textField(draft, QStringLiteral("℗ line (sound recording)"), QStringLiteral("℗ 2026 Label Name"),
                               &Song::phonogramLine)}));
    add(new FormRow({sr_, publishingDateField(draft, QStringLiteral("SR effective date"), &Song::srDate)}));
    add(new FormRow({pa_, publishingDateField(draft, QStringLiteral("PA effective date"), &Song::paDate)}));
    add(new FormRow({textField(draft, QStringLiteral("Registration case number (eCO)"),
                               QStringLiteral("1-12345678901 while pending"), &Song::crCaseNumber),
                     publishingDateField(draft, QStringLiteral("Filed on"), &Song::crFiledDate)}));
    addSpace(4);
    add(new GroupTitle(QStringLiteral("PRO & mechanical")));
    add(new FormRow(
        {textField(draft, QStringLiteral("PRO work ID (BMI / ASCAP)"), QStringLiteral("Work # from your PRO"),
                   &Song::proWorkID),
         textField(draft, QStringLiteral("MLC song code"), QStringLiteral("e.g. S12345"), &Song::mlcSongCode)}));
    add(buttons);

    // Ordinary edits to the same song leave the rows alone; they are rebuilt only when the follow
    // callback reports a new song or the draft's id differs from the one last shown.
    Bind::follow(this, draft, [this](const Song& song, bool newSong) {
        if (newSong || song.id != writersShownFor_) showWriters();
    });
    // Writers are edited elsewhere, so their changes arrive through the store; only a change that
    // affects the draft's song and touches credits triggers a rebuild.
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (change.affects(app_.draft().song().id) && change.touches(RecordKind::credits)) showWriters();
    });
}

// The id is recorded before anything else so the comparison in the follow callback matches what is
// about to be shown.
void PublishingTab::showWriters() {
    const QString id = app_.draft().song().id;
    writersShownFor_ = id;
    QLayout* box = writers_->layout();
    // takeAt(0) until it returns null empties the layout; each widget and each layout item is
    // deleted.
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Credit> writers = app_.store().writersFor(id);
    // With no writers a wrapping hint replaces the rows and the function returns before the row
    // spacing is set.
    if (writers.isEmpty()) {
        auto* note = new NoteLabel(
            QStringLiteral("Add writers in Credits & Splits to see their PRO and IPI details here."), 11, writers_);
        note->setWordWrap(true);
        box->addWidget(note);
        return;
    }
    // Row spacing is read from the shared zoom each time the rows are rebuilt.
    box->setSpacing(UIState::shared().zi(4));
    for (const Credit& writer : writers) box->addWidget(new WriterRow(writer, writers_));
}

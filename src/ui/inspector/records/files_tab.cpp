/*
 * Shows the files linked to one song and lets the user add, relink, retype, preview, reveal and
 * unlink them. FilesTab rebuilds its list of FileRow widgets from the store's links for songId_
 * when built and whenever a store change touches files for that song. Each row reports its actions
 * as signals carrying its FileLink, and the tab turns them into store writes, service calls, a
 * preview toggle or a draft edit; none of these handlers edits the rows itself. DropZone and the
 * link button both pass paths to FileLinking::addFiles, and followPreview updates the play symbols
 * in place as the shared preview changes.
 */
#include "ui/inspector/records/files_tab.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/file_linker.h"
#include "app/core/inspector_draft.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "model/audio_formats.h"
#include "model/vocab.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/inspector/records/record_lines.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/inspector/records/record_write.h"
#include "ui/kit/audio_preview.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/paint.h"

namespace {

// The file name (with a "Missing" pill when the file is gone) over the full path,
// elided in the middle.
class FileText : public QWidget {
public:
    // Name and path are copied at construction; the Ignored horizontal policy lets the widget
    // shrink to any width while the text elides.
    FileText(const FileLink& link, bool exists, QWidget* parent)
        : QWidget(parent), name_(link.fileName()), path_(link.path), exists_(exists), themed_(this) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // Height is the name line, a 2 gap, then the path line, the same stack paintEvent draws.
    QSize sizeHint() const override {
        const double h = QFontMetricsF(nameFont()).height() + 2 + QFontMetricsF(pathFont()).height();
        return QSize(themed_.zi(120), int(std::ceil(h)));
    }
    QSize minimumSizeHint() const override { return QSize(themed_.zi(40), sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& theme = themed_.theme();
        const double zoom = themed_.zoom();
        const double nameH = QFontMetricsF(nameFont()).height();
        double nameW = width();
        // For a missing file the name width is capped so the pill fits after it with a 6 gap.
        // Example: width 200, pill 50, gap 6 and a 180-wide name give nameW min(180, 144) = 144,
        // the name elided, and the pill at 150.
        if (!exists_) {
            const QSizeF pill = kit::paint::pillSize(QStringLiteral("Missing"), zoom);
            const double name = QFontMetricsF(nameFont()).horizontalAdvance(name_) + 1;
            nameW = std::max(0.0, std::min(name, width() - pill.width() - themed_.z(6)));
            kit::paint::pill(p, QRectF(QPointF(nameW + themed_.z(6), (nameH - pill.height()) / 2), pill),
                             QStringLiteral("Missing"), {Theme::danger(), false}, theme, zoom);
        }
        RecordPaint::line(p, QRectF(0, 0, nameW, nameH), name_, nameFont(), theme.text);
        // The path elides in the middle so both its start and its file name stay visible.
        RecordPaint::line(p, QRectF(0, nameH + 2, width(), QFontMetricsF(pathFont()).height()), path_, pathFont(),
                          theme.text2, Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideMiddle);
    }

private:
    QFont nameFont() const { return themed_.ui().font(12, kit::Weight::semibold); }
    QFont pathFont() const { return themed_.ui().font(10); }
    QString name_, path_;
    bool exists_;
    kit::Themed themed_;
};

}  // namespace

// ---- DropZone ------------------------------------------------------------------------

DropZone::DropZone(QWidget* parent) : QWidget(parent), themed_(this, [this] { updateGeometry(); }) {
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only local file URLs with a non-empty path are kept; other URLs are dropped, and a null mime
// gives an empty list.
QStringList DropZone::localPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
    return paths;
}

namespace {
const QString dropText = QStringLiteral("Drop audio, stems folders, project files or PDFs here");
QFont dropFont(const UIState& ui) { return ui.font(11); }
}  // namespace

QSize DropZone::sizeHint() const {
    const UIState& ui = themed_.ui();
    // Top margin 14, icon 20, gap 6, text line and bottom margin 14, all zoomed, matching what
    // paintEvent draws.
    const double h = ui.z(14) + ui.z(20) + ui.z(6) + QFontMetricsF(dropFont(ui)).height() + ui.z(14);
    return QSize(ui.zi(300), int(std::ceil(h)));
}

QSize DropZone::minimumSizeHint() const { return QSize(themed_.zi(120), sizeHint().height()); }

// Repaints only when the state actually changes.
void DropZone::setTargeted(bool on) {
    if (on == targeted_) return;
    targeted_ = on;
    update();
}

void DropZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UIState& ui = themed_.ui();
    const Theme& theme = themed_.theme();
    const double radius = ui.z(12);
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    // While targeted the fill is the accent at 15 %, otherwise white at 3 %.
    QColor fill = targeted_ ? theme.accent : QColor(Qt::white);
    fill.setAlphaF(targeted_ ? 0.15f : 0.03f);
    p.fillPath(path, fill);
    QPen dash(targeted_ ? theme.accent : theme.stroke, 1.2);
    // A QPen dash pattern is counted in pen widths, so dividing by the 1.2 width gives dashes of 6
    // and gaps of 4.
    dash.setDashPattern({6 / 1.2, 4 / 1.2});  // in pen widths: 6 on, 4 off
    p.setPen(dash);
    p.drawPath(path);

    const double icon = ui.z(20);
    double y = ui.z(14);
    const QRectF iconRect((width() - icon) / 2, y, icon, icon);
    // In object mode the gradient's 0 to 1 spans the icon from left to right.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, theme.accent);
    gradient.setColorAt(1, theme.accent2);
    kit::icons::draw(p, iconRect, QStringLiteral("tray.and.arrow.down.fill"), gradient);
    y += icon + ui.z(6);
    RecordPaint::line(p, QRectF(ui.z(14), y, width() - 2 * ui.z(14), QFontMetricsF(dropFont(ui)).height()), dropText,
                      dropFont(ui), theme.text2, Qt::AlignCenter);
}

// The drag is accepted only if it carries at least one local path; otherwise it is ignored and the
// zone is not highlighted.
void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    if (localPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

// Rechecked on every move so the proposed action is accepted or refused consistently.
void DropZone::dragMoveEvent(QDragMoveEvent* event) {
    if (localPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

void DropZone::dropEvent(QDropEvent* event) {
    // No leave event follows a drop.
    setTargeted(false);
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropped(paths);
}

// ---- KindButton ----------------------------------------------------------------------

namespace {
QFont kindFont(const UIState& ui) { return ui.font(11); }
}  // namespace

// The menu is built once from the file kinds; choosing one only emits kindChosen and does not
// change the button's own text.
KindButton::KindButton(const QString& kind, QWidget* parent)
    : QAbstractButton(parent), menu_(new QMenu(this)), themed_(this) {
    setText(kind);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const QString& option : Vocab::fileKinds())
        menu_->addAction(kit::menuText(option), this, [this, option] { emit kindChosen(option); });
    // The menu opens just below the button's bottom-left corner.
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
}

QSize KindButton::sizeHint() const {
    const UIState& ui = themed_.ui();
    const QFontMetricsF m(kindFont(ui));
    // Width is the text, a 4 gap and the 8 chevron, all zoomed, plus 2 pixels of slack; height is
    // one text line.
    return QSize(int(std::ceil(m.horizontalAdvance(text()) + ui.z(4) + ui.z(8))) + 2, int(std::ceil(m.height())));
}

void KindButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UIState& ui = themed_.ui();
    const Theme& theme = themed_.theme();
    const double chevron = ui.z(8);
    // The text turns to the accent while the button is pressed or under the pointer.
    const QColor color = isDown() || underMouse() ? theme.accent : theme.text;
    RecordPaint::line(p, QRectF(0, 0, width() - chevron - ui.z(4), height()), text(), kindFont(ui), color);
    kit::icons::draw(p, QRectF(width() - chevron, (height() - chevron) / 2, chevron, chevron),
                     QStringLiteral("chevron.down"), theme.text2);
}

// ---- FileRow -------------------------------------------------------------------------

FileRow::FileRow(const FileLink& link, bool exists, bool playing, QWidget* parent)
    : QWidget(parent),
      link_(link),
      exists_(exists),
      symbol_(new SymbolView(RecordLines::fileKindSymbol(link.kind), 16,
                             exists ? std::nullopt : std::optional<QColor>(Theme::danger()), this, 24)),
      kind_(new KindButton(link.kind, this)),
      themed_(this, [this] { applyMetrics(); }) {
    // The row starts with the kind symbol, tinted with the danger colour for a missing file, the
    // text, then the kind button; action buttons follow in the order they are created below.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(new FileText(link_, exists_, this), 1, Qt::AlignVCenter);
    row->addWidget(kind_, 0, Qt::AlignVCenter);
    connect(kind_, &KindButton::kindChosen, this, [this](const QString& kind) { emit kindChosen(link_, kind); });
    // Preview is offered only for existing audio, artwork only for existing files of kind
    // "Artwork", reveal for any existing file and relink, in the warning colour, only for a
    // missing one; unlink is always added last.
    if (exists_ && link_.isAudio())
        preview_ = action(QStringLiteral("play.fill"), QStringLiteral("Preview"), &FileRow::previewRequested);
    if (exists_ && link_.kind == QLatin1String("Artwork"))
        artwork_ = action(QStringLiteral("photo.badge.checkmark"), QStringLiteral("Use as song artwork"),
                          &FileRow::artworkRequested);
    if (exists_)
        reveal_ =
            action(QStringLiteral("magnifyingglass"), QStringLiteral("Reveal in Files"), &FileRow::revealRequested);
    else
        relink_ = action(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Relink to a new location"),
                         &FileRow::relinkRequested, Theme::warn());
    unlink_ = action(QStringLiteral("xmark.circle"), QStringLiteral("Unlink"), &FileRow::unlinkRequested);
    // Sets the preview symbol to match the current playback; without a preview button this does
    // nothing.
    setPlaying(playing);
    applyMetrics();
}

// Appends a button to the end of the row and emits the given signal with the row's link on click,
// called through the member pointer.
IconButton* FileRow::action(const QString& symbol, const QString& help, void (FileRow::*signal)(const FileLink&),
                            std::optional<QColor> tint) {
    auto* button = new IconButton(symbol, help, this, tint);
    layout()->addWidget(button);
    static_cast<QHBoxLayout*>(layout())->setAlignment(button, Qt::AlignVCenter);
    connect(button, &QAbstractButton::clicked, this, [this, signal] { emit(this->*signal)(link_); });
    return button;
}

// Only the symbol changes: stop while playing, play otherwise.
void FileRow::setPlaying(bool playing) {
    if (preview_) preview_->setSymbol(playing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
}

// Padding and spacing follow the zoom, so this runs from the constructor and from the themed_
// callback.
void FileRow::applyMetrics() {
    layout()->setContentsMargins(themed_.ui().pad(9));
    layout()->setSpacing(themed_.zi(10));
}

void FileRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    RecordPaint::plate(p, rect(), themed_.z(10));
}

// ---- FilesTab ------------------------------------------------------------------------

FilesTab::FilesTab(AppContext& app, const QString& songId, QWidget* parent)
    : FormColumn(12, parent),
      app_(app),
      songId_(songId),
      linkFiles_(new NeonButton(QStringLiteral("Link Files\u2026"), nullptr, true)),
      drop_(new DropZone),
      banner_(new QWidget),
      bannerText_(new NoteLabel({}, 11, nullptr, kit::Weight::regular, [](const Theme&) { return Theme::warn(); })),
      list_(new QWidget),
      empty_(new NoteLabel(QStringLiteral("Nothing linked yet."), 12)),
      themed_(this, [this] { applyMetrics(); }) {
    linkFiles_->setSymbol(QStringLiteral("link.badge.plus"));
    // The banner is a warning icon pinned to the top beside wrapping text that refresh() fills in.
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    bannerRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, Theme::warn()), 0,
                         Qt::AlignTop);
    bannerText_->setWordWrap(true);
    bannerRow->addWidget(bannerText_, 1);
    auto* list = new QVBoxLayout(list_);
    list->setContentsMargins(0, 0, 0, 0);

    add(new TabHeading(QStringLiteral("Files & attachments"),
                       QStringLiteral("Masters, stems, project files, contracts and split sheets. Files stay where "
                                      "they are on disk."),
                       {linkFiles_}));
    add(drop_);
    add(banner_);
    add(list_);
    add(empty_);
    connect(linkFiles_, &QAbstractButton::clicked, this, &FilesTab::chooseFiles);
    connect(drop_, &DropZone::dropped, this, &FilesTab::addFiles);
    // Only changes to files that affect this tab's song rebuild the list.
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (change.touches(RecordKind::files) && change.affects(songId_)) refresh();
    });
    // Playback changes update the row symbols without rebuilding the list.
    connect(&app_.preview(), &AudioPreview::playingPathChanged, this, &FilesTab::followPreview);
    applyMetrics();
    // The first build runs after the layouts exist and applyMetrics has set their spacing.
    refresh();
}

void FilesTab::applyMetrics() {
    list_->layout()->setSpacing(themed_.zi(12));
    banner_->layout()->setSpacing(themed_.zi(6));
}

// Empty while the banner is hidden, since refresh() leaves old text in the label when nothing is
// missing.
QString FilesTab::bannerText() const { return banner_->isHidden() ? QString() : bannerText_->text(); }

// Rows are children of list_, so this finds every row currently shown.
QList<FileRow*> FilesTab::rows() const { return list_->findChildren<FileRow*>(); }

// Clears the list, deleting each row and layout item, then builds one row per link. Example: three
// links with one missing show the list, hide the "Nothing linked yet." note and show the banner
// with missingBanner(1).
void FilesTab::refresh() {
    QLayout* list = list_->layout();
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<FileLink> links = app_.store().filesFor(songId_);
    qsizetype missing = 0;
    for (const FileLink& link : links) {
        const bool exists = link.exists();  // asked once per row (answered from the cache)
        if (!exists) ++missing;
        // Each row starts with the preview's current state for its path.
        auto* row = new FileRow(link, exists, app_.preview().isPlaying(link.path), list_);
        connect(row, &FileRow::kindChosen, this, &FilesTab::setKind);
        connect(row, &FileRow::previewRequested, this, [this](const FileLink& l) { app_.preview().toggle(l.path); });
        connect(row, &FileRow::artworkRequested, this, &FilesTab::useAsArtwork);
        connect(row, &FileRow::revealRequested, this,
                [this](const FileLink& l) { app_.services().revealInFiles(l.path); });
        connect(row, &FileRow::relinkRequested, this, &FilesTab::relink);
        connect(row, &FileRow::unlinkRequested, this, &FilesTab::unlink);
        list->addWidget(row);
    }
    list_->setVisible(!links.isEmpty());
    empty_->setVisible(links.isEmpty());
    banner_->setVisible(missing > 0);
    // The text is set only when the banner shows.
    if (missing > 0) bannerText_->setText(RecordLines::missingBanner(missing));
}

// Asks the preview about each row's path and sets its symbol, for every row, not just the one that
// changed.
void FilesTab::followPreview() {
    for (FileRow* row : rows()) row->setPlaying(app_.preview().isPlaying(row->link().path));
}

// Both drops and the chooser go through FileLinking::addFiles with this tab's song id.
void FilesTab::addFiles(const QStringList& paths) { FileLinking::addFiles(app_, songId_, paths); }

void FilesTab::chooseFiles() {
    addFiles(app_.services().openFiles(QStringLiteral("Choose files or folders to link to this song")));
}

// The chooser opens in the old file's folder if it still exists, otherwise in the home folder; an
// empty old path also falls back to home.
void FilesTab::relink(const FileLink& link) {
    // The old folder when it is still there; a folder that is gone cannot be opened.
    const QFileInfo old(link.path);
    const QString folder = old.absolutePath();
    OpenSpec spec;
    spec.anyItem = true;
    spec.message = QStringLiteral("Locate \u201C") + link.fileName() + QStringLiteral("\u201D");
    spec.startFolder = !link.path.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
    const std::optional<QString> chosen = app_.services().openFile(spec);
    // Cancelling or an empty choice leaves the link as it is.
    if (!chosen || chosen->isEmpty()) return;
    // A copy with only the path changed; kind and every other field carry over.
    FileLink moved = link;
    moved.path = *chosen;
    // Said only once stored: a failed write leaves its error on screen.
    if (RecordWrite::save(app_.store(), app_.toasts(), moved))
        app_.toasts().notify(QStringLiteral("Relinked ") + AudioFormats::lastPathComponent(*chosen));
}

// Asks for a destructive confirmation, then removes only the link from the store.
void FilesTab::unlink(const FileLink& link) {
    Alert alert;
    alert.message = QStringLiteral("Unlink \u201C") + link.fileName() + QStringLiteral("\u201D?");
    alert.informative = QStringLiteral("The file itself stays on disk; only the link is removed.");
    alert.acceptText = QStringLiteral("Unlink");
    alert.destructive = true;
    if (!app_.services().confirm(alert)) return;
    app_.store().remove(link);
}

// Saves a copy of the link with the chosen kind; the row itself is not touched here.
void FilesTab::setKind(const FileLink& link, const QString& kind) {
    FileLink changed = link;
    changed.kind = kind;
    app_.store().save(changed);
}

// Writes only when the draft still holds this tab's song, since the draft may have moved to
// another song; the path goes in through draft.edit like any other draft change.
void FilesTab::useAsArtwork(const FileLink& link) {
    InspectorDraft& draft = app_.draft();
    if (draft.songID() != songId_) return;
    draft.edit([&](Song& song) { song.artworkPath = link.path; });
}

/*
 * Builds the top of the inspector for the draft's song: the cover, a title edited in place,
 * artist, pills, rating and favorite, a health ring, and a preview row with play button, waveform
 * and length. The title and rating are bound through `Bind`; favorite and artwork change the song
 * through `draft.edit`. Every change of the draft runs `showSong`, which redraws all parts from
 * the song. `findMaster` looks up the master audio when the song switches or the store changes.
 * `showPreview` matches the waveform and play button to the peaks cache and the preview player.
 * Health is recomputed through `health_`, whose callback scores the draft.
 */
#include "ui/inspector/inspector_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/inspector_draft.h"
#include "app/core/services.h"
#include "checks/health/health_check.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/inspector/bind.h"
#include "ui/kit/artwork_view.h"
#include "ui/kit/audio_preview.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/waveform_cache.h"
#include "ui/kit/waveform_peaks.h"
#include "ui/kit/waveform_view.h"

namespace {

// The cover's side before zoom. Both the artwork view and the button's size hint use it.
constexpr double kCoverSize = 84;

// The cover as a button, with a soft glow behind it.
class CoverButton : public QAbstractButton {
public:
    CoverButton(ArtworkView* view, QWidget* parent) : QAbstractButton(parent), view_(view), themed_(this) {
        view_->setParent(this);
        // Clicks pass through the artwork view to the button, so a click anywhere on the cover
        // chooses artwork.
        view_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const int side = themed_.zi(kCoverSize);
        // The zoomed side plus a margin on each side for the glow; at zoom 1 this gives 84 + 12 =
        // 96.
        return QSize(side + 2 * margin(), side + 2 * margin());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The view is inset by the margin, leaving the border free for the shadow painted below
        // it.
        view_->setGeometry(rect().adjusted(margin(), margin(), -margin(), -margin()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF cover = QRectF(view_->geometry());
        // The glow spreads by 18% of the cover's width, e.g. about 15 pixels for an 84-pixel
        // cover.
        kit::paint::glassShadow(p, cover, cover.width() * 0.18, true, themed_.theme());
    }

private:
    int margin() const { return 6; }
    ArtworkView* view_;
    kit::Themed themed_;
};

// Draws a line edit without its well: the title is edited in place.
class InPlaceStyle : public QProxyStyle {
public:
    // Built on Fusion, with only the line edit's panel and frame skipped, so the title draws as
    // bare text with its cursor and selection.
    InPlaceStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelLineEdit || element == PE_FrameLineEdit) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// The master's waveform, faint while there is no file to play.
class HeaderWaveform : public WaveformView {
public:
    explicit HeaderWaveform(QWidget* parent) : WaveformView(parent), themed_(this) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // With no master file the waveform is disabled and drawn at 55% opacity.
        p.setOpacity(isEnabled() ? 1.0 : 0.55);
        kit::paint::waveform(p, rect(), peaks(), progress(), 1.5, themed_.theme());
    }

private:
    kit::Themed themed_;
};

QLabel* makeLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// ---- PlayButton ----------------------------------------------------------------------

PlayButton::PlayButton(QWidget* parent) : QAbstractButton(parent), themed_(this) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlayButton::setPlaying(bool playing) {
    // An unchanged state returns early, so frequent calls from `showPreview` cause no repaint.
    if (playing == playing_) return;
    playing_ = playing;
    update();
}

QSize PlayButton::sizeHint() const {
    // The circle's zoomed side plus 8 pixels for the glow ring; at zoom 1 this is 42.
    const int side = themed_.zi(34) + 8;
    return QSize(side, side);
}

void PlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    const Theme& theme = themed_.theme();
    const double side = themed_.z(34);
    const QRectF circle(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    // The glow ring sits one pixel outside the circle and is drawn only while a master can be
    // played.
    if (isEnabled()) {
        QColor glow = theme.glow;
        glow.setAlphaF(0.7f);
        p.setPen(QPen(glow, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(theme.accentGradient(circle));
    p.drawEllipse(circle);
    const double icon = themed_.z(13);
    // The symbol shows the action a click takes: stop while playing, play otherwise.
    kit::icons::draw(p, QRectF(circle.center().x() - icon / 2, circle.center().y() - icon / 2, icon, icon),
                     playing_ ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"),
                     QColor::fromRgbF(0, 0, 0, 0.85f));
}

// ---- InspectorHeader -----------------------------------------------------------------

InspectorHeader::InspectorHeader(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      artwork_(new ArtworkView({}, {}, kCoverSize)),
      title_(new QLineEdit(this)),
      artist_(new ElidedNote(13, this)),
      version_(new Pill({}, this)),
      status_(new Pill({}, this)),
      key_(new CamelotBadge({}, this)),
      bpm_(new Pill({}, this)),
      rating_(new RatingStars(0, this)),
      favorite_(new IconButton(QStringLiteral("heart"), QStringLiteral("Add to favorites"), this)),
      ring_(new HealthRing(100, this, 46, 4, true)),
      healthCaption_(makeLabel(this)),
      play_(new PlayButton(this)),
      wave_(new HeaderWaveform(this)),
      duration_(makeLabel(this)),
      health_([this] { recomputeHealth(); }),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    // The button reparents the artwork view into itself and places it inside its margins.
    artworkButton_ = new CoverButton(artwork_, this);
    artworkButton_->setToolTip(QStringLiteral("Click to choose artwork"));
    title_->setFrame(false);
    auto* inPlace = new InPlaceStyle;
    // A widget does not take ownership of a style set on it, so the style is made a child of the
    // title and deleted with it.
    inPlace->setParent(title_);
    title_->setStyle(inPlace);
    title_->setPlaceholderText(QStringLiteral("Song title"));
    title_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Ignoring the artist's preferred width keeps a long artist line from widening the header.
    artist_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    healthCaption_->setText(QStringLiteral("HEALTH"));
    healthCaption_->setAlignment(Qt::AlignCenter);
    duration_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // The pills wrap onto a second line rather than being cut.
    pills_ = new QWidget(this);
    // The pills' spacing here is the zoom at construction; `applyMetrics` updates it later.
    auto* pills = new FlowLayout(pills_, ui().zi(5));
    for (QWidget* w : {static_cast<QWidget*>(version_), static_cast<QWidget*>(status_), static_cast<QWidget*>(key_),
                       static_cast<QWidget*>(bpm_)}) {
        w->setParent(pills_);
        pills->addWidget(w);
    }
    auto* ratingRow = new QHBoxLayout;
    ratingRow->setContentsMargins(0, 0, 0, 0);
    ratingRow->addWidget(rating_, 0, Qt::AlignVCenter);
    ratingRow->addWidget(favorite_, 0, Qt::AlignVCenter);
    ratingRow->addStretch(1);
    auto* identity = new QVBoxLayout;
    identity->setContentsMargins(0, 0, 0, 0);
    identity->addWidget(title_);
    identity->addWidget(artist_);
    identity->addWidget(pills_);
    identity->addLayout(ratingRow);
    auto* health = new QVBoxLayout;
    health->setContentsMargins(0, 0, 0, 0);
    health->setSpacing(3);
    health->addWidget(ring_, 0, Qt::AlignHCenter);
    health->addWidget(healthCaption_, 0, Qt::AlignHCenter);
    health->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(artworkButton_, 0, Qt::AlignTop);
    top->addLayout(identity, 1);
    top->addLayout(health);
    auto* preview = new QHBoxLayout;
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(play_, 0, Qt::AlignVCenter);
    preview->addWidget(wave_, 1);
    preview->addWidget(duration_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addLayout(preview);

    InspectorDraft& draft = app_.draft();
    Bind::text(title_, draft, &Song::title);
    Bind::rating(rating_, draft);
    // `showSong` runs now and after each change of the draft, whether the song changed or another
    // song is shown.
    Bind::follow(this, draft, [this](const Song&, bool) { showSong(); });
    connect(artworkButton_, &QAbstractButton::clicked, this, &InspectorHeader::chooseArtwork);
    connect(favorite_, &QAbstractButton::clicked, this,
            [this] { app_.draft().edit([](Song& song) { song.favorite = !song.favorite; }); });
    connect(play_, &QAbstractButton::clicked, this, [this] {
        // A click with no playable master does nothing; the button is disabled then anyway.
        if (path_) app_.preview().toggle(*path_);
    });
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        // A store change to this song may link or unlink the master, or change what the health
        // check reads, so both are looked at again.
        if (change.affects(app_.draft().song().id)) {
            findMaster();
            health_.request();
        }
    });
    connect(&app_.waveforms(), &WaveformCache::peaksReady, this, [this](const QString& path) {
        // Peaks arrive later for a file; only those for the current master redraw the waveform.
        if (path_ && *path_ == path) showPreview();
    });
    connect(&app_.preview(), &AudioPreview::playingPathChanged, this, &InspectorHeader::showPreview);
    connect(&app_.preview(), &AudioPreview::progressChanged, this, &InspectorHeader::showPreview);
    applyMetrics();
    applyTheme();
    showSong();
}

void InspectorHeader::applyMetrics() {
    const UIState& ui = themed_.ui();
    title_->setFont(ui.font(22, kit::Weight::heavy));
    // Names carry marks above capitals ("Ö Ünal") that reach past the font's ascent.
    title_->setTextMargins(0, int(std::ceil(kit::fonts::markRoom(title_->font()))), 0, 0);
    artist_->setContentsMargins(0, int(std::ceil(kit::fonts::markRoom(ui.font(13)))), 0, 0);
    QFont caption = ui.font(8, kit::Weight::bold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    healthCaption_->setFont(caption);
    duration_->setFont(ui.font(11, kit::Weight::medium));
    wave_->setFixedHeight(ui.zi(44));
    // These casts rely on the order the constructor built the layouts: column item 0 is the top
    // row and item 1 the preview row; top item 1 is the identity column; identity item 3 is the
    // rating row. Reordering them breaks this.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setSpacing(ui.zi(12));
    auto* top = static_cast<QHBoxLayout*>(column->itemAt(0)->layout());
    top->setSpacing(ui.zi(14));
    auto* identity = static_cast<QVBoxLayout*>(top->itemAt(1)->layout());
    identity->setSpacing(ui.zi(5));
    static_cast<FlowLayout*>(pills_->layout())->setFlowSpacing(ui.zi(5));
    static_cast<QHBoxLayout*>(identity->itemAt(3)->layout())->setSpacing(ui.zi(10));
    static_cast<QHBoxLayout*>(column->itemAt(1)->layout())->setSpacing(ui.zi(10));
}

void InspectorHeader::applyTheme() {
    const Theme& theme = themed_.theme();
    kit::setTextColor(title_, theme.text);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    title_->setPalette(palette);
    kit::setTextColor(healthCaption_, theme.text2);
    kit::setTextColor(duration_, theme.text2);
    // `showSong` uses theme colours for status, BPM and favorite, so a theme change redraws them.
    showSong();
}

void InspectorHeader::showSong() {
    const Song& song = app_.draft().song();
    const Theme& theme = themed_.theme();
    // The master is looked up only when another song is shown; store changes trigger their own
    // lookup.
    if (song.id != shownSongId_) {
        shownSongId_ = song.id;
        findMaster();
    }
    artwork_->setArtwork(song.artworkPath, song.title);
    const QString artistLine = song.artistLine();
    const QString artist = artistLine.isEmpty() ? QStringLiteral("No artist") : artistLine;
    artist_->setFullText(artist);
    version_->setText(song.version);
    status_->setText(song.status);
    // A status of "Released" gets the OK colour; every other status gets the accent.
    status_->setColor(song.status == QLatin1String("Released") ? Theme::ok() : theme.accent);
    const QString camelot = song.camelot();
    key_->setCode(camelot);
    key_->setVisible(!camelot.isEmpty());
    // A tempo of 0 or less means none, so the pill hides and its text is left as it was.
    bpm_->setVisible(song.bpm > 0);
    if (song.bpm > 0) bpm_->setText(Fmt::bpm(song.bpm) + QStringLiteral(" BPM"));
    bpm_->setColor(theme.text2);
    favorite_->setSymbol(song.favorite ? QStringLiteral("heart.fill") : QStringLiteral("heart"));
    favorite_->setTint(song.favorite ? theme.accent : theme.text2);
    favorite_->setToolTip(song.favorite ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
    const QString length = song.durationText();
    // The text is set only when it differs, which avoids a relayout on each edit of the draft.
    if (duration_->text() != length) duration_->setText(length);
    health_.request();
    showPreview();
}

void InspectorHeader::findMaster() {
    const std::optional<FileLink> master = app_.store().masterAudio(app_.draft().song().id);
    // A linked file that is gone counts as no master.
    path_ = master && master->exists() ? std::optional<QString>(master->path) : std::nullopt;
    showPreview();
}

void InspectorHeader::showPreview() {
    const Song& song = app_.draft().song();
    std::vector<float> peaks;
    // Cached peaks for the master are used when present and not empty. Otherwise 120 synthetic
    // peaks are made from the song's id and its energy clamped to 0–10, e.g. an energy of 14
    // counts as 10.
    if (path_)
        if (const auto found = app_.waveforms().peaks(*path_); found && !found->empty()) peaks = *found;
    if (peaks.empty()) peaks = kit::peaks::synthetic(song.id, 120, int(std::clamp<std::int64_t>(song.energy, 0, 10)));
    // Peaks are replaced only when they differ, since this runs on every progress tick.
    if (peaks != wave_->peaks()) wave_->setPeaks(std::move(peaks));
    const bool playing = path_ && app_.preview().isPlaying(*path_);
    // Progress shows only while this song's master is the path being played.
    wave_->setProgress(playing ? std::optional<double>(app_.preview().progress()) : std::nullopt);
    play_->setEnabled(path_.has_value());
    play_->setPlaying(playing);
    // Three tooltips: link a master when there is none, stop while playing, play otherwise.
    play_->setToolTip(!path_    ? QStringLiteral("Link a master audio file in the Files tab to preview it")
                      : playing ? QStringLiteral("Stop preview")
                                : QStringLiteral("Play preview"));
    wave_->setEnabled(path_.has_value());
}

int InspectorHeader::healthScore() const { return ring_->score(); }

void InspectorHeader::recomputeHealth() {
    // The song as edited, before it is saved.
    ring_->setScore(HealthCheck::score(HealthCheck::issues(app_.draft().song(), app_.store())));
}

void InspectorHeader::chooseArtwork() {
    OpenSpec spec;
    spec.types = {FileType{QStringLiteral("Images"),
                           {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                            QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
                            QStringLiteral("webp"), QStringLiteral("heic")}}};
    spec.message = QStringLiteral("Choose cover artwork for this song");
    const std::optional<QString> path = app_.services().openFile(spec);
    // A cancelled dialog leaves the artwork as it was.
    if (!path) return;
    // The path goes into the draft; the draft's change then runs `showSong`, which shows the new
    // cover.
    app_.draft().edit([&](Song& song) { song.artworkPath = *path; });
}

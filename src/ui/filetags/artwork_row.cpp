/*
 * Holds two widgets. EmbeddedArt draws one picture as a rounded, cropped thumbnail whose decode
 * runs through JobRunner and lands back in image_. ArtworkRow lays out the file's first embedded
 * pictures with their type captions, a "New cover" thumbnail for a pending replacement, a note
 * when there are none, and link buttons that pass straight to the session. rebuild recreates the
 * picture widgets from the session's metadata and then calls refresh. refresh only dims,
 * recolours, shows and hides from the pending ArtworkChange and the editing state.
 */
#include "ui/filetags/artwork_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/job_runner.h"
#include "audio/reader/core/byte_count.h"
#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/thumbnail_cache.h"

namespace {

constexpr int kMostPictures = 4;
constexpr double kDimmed = 0.35;

// The actions under the picture: small links in the second accent.
const LinkButton::Style kArtworkAction{.size = 11, .color = [](const Theme& t) { return t.accent2; }};

// Multiplies the theme's text2 alpha, so an alpha of 0.8 at 0.35 opacity gives 0.28.
ThemeColor text2At(double opacity) {
    return [opacity](const Theme& t) {
        QColor c = t.text2;
        c.setAlphaF(float(c.alphaF() * opacity));
        return c;
    };
}

// A picture above its caption, two points apart.
QWidget* pictureColumn(QWidget* picture, QWidget* caption) {
    // The column has no parent until the caller adds it to a layout.
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(picture, 0, Qt::AlignHCenter);
    box->addWidget(caption, 0, Qt::AlignHCenter);
    return column;
}

}  // namespace

// ---- EmbeddedArt -----------------------------------------------------------------------------

EmbeddedArt::EmbeddedArt(JobRunner& jobs, const QByteArray& data, double size, QWidget* parent)
    : QWidget(parent), jobs_(jobs), data_(data), size_(size), themed_(this, [this] { applyMetrics(); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyMetrics();
    decode();
}

void EmbeddedArt::applyMetrics() {
    // Fixed to the zoomed square. paintEvent scales the stored image to whatever this size is.
    setFixedSize(sizeHint());
    // A new zoom does not decode again: the picture is the same, only drawn larger.
}

QSize EmbeddedArt::sizeHint() const { return QSize(themed_.zi(size_), themed_.zi(size_)); }

// Twice the zoomed side, rounded by ThumbnailCache::bucket: a 64-point picture at zoom 1 asks for
// 128 pixels.
int EmbeddedArt::pixelSize() const { return ThumbnailCache::bucket(themed_.z(size_) * 2); }

void EmbeddedArt::setData(const QByteArray& data) {
    // decode skips the new decode when the byte count is unchanged.
    data_ = data;
    decode();
}

void EmbeddedArt::setDimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    update();
}

void EmbeddedArt::decode() {
    // The tooltip is rewritten on every call, even when no decode follows. Data whose pixel size
    // cannot be read leaves no tooltip.
    if (const std::optional<QSize> pixels = ThumbnailCache::pixelSize(data_))
        setToolTip(QString::number(pixels->width()) + QStringLiteral("×") + QString::number(pixels->height()) +
                   QStringLiteral(" px · ") + ByteCount::fileStyle(uint64_t(data_.size())));
    else
        setToolTip({});
    // Keyed by the byte count: the same count is taken for the same picture.
    if (data_.size() == decodedFor_) return;
    // Recorded before the job starts, so repeated calls with the same byte count start no second
    // decode.
    decodedFor_ = data_.size();
    // Empty data clears the picture at once, without a job.
    if (data_.isEmpty()) {
        image_ = QImage();
        update();
        return;
    }
    decoding_ = true;
    // The bytes and the size are captured by value, so the job reads nothing from the widget. The
    // size is fixed at the zoom of this moment.
    const QByteArray data = data_;
    const int px = pixelSize();
    jobs_.run(
        {QStringLiteral("Drawing artwork…"), {}, this},
        [data, px](const JobContext&) { return ThumbnailCache::decodeData(data, px).image; },
        [this](QImage image) {
            // The old thumbnail stays until a new one is there; a picture that cannot be
            // decoded leaves the placeholder.
            image_ = std::move(image);
            decoding_ = false;
            update();
            emit decoded();
        });
}

// The faint fill is drawn even when there is no image and, while dimmed, at the lowered opacity.
void EmbeddedArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (dimmed_) p.setOpacity(kDimmed);
    const QRectF square = QRectF(rect());
    const double radius = themed_.z(8);
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    p.fillPath(clip, QColor::fromRgbF(1, 1, 1, 0.06f));
    if (image_.isNull()) return;
    p.setClipPath(clip);
    // Scaled to fill the square, keeping its shape: the longer side is cropped.
    const QSizeF scaled = QSizeF(image_.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
    // Centred, so any excess is cropped evenly. A 200×100 image in a 64×64 square scales to
    // 128×64, drawn from x = -32, losing 32 pixels on each side.
    const QRectF target(square.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    p.drawImage(target, image_);
}

// ---- ArtworkRow ------------------------------------------------------------------------------

ArtworkRow::ArtworkRow(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      row_(new QHBoxLayout(this)),
      pictureRow_(new QHBoxLayout),
      newColumn_(nullptr),
      newCover_(new EmbeddedArt(session.app().jobs(), {})),
      none_(new ValueText(QStringLiteral("No embedded artwork"),
                          {.size = 11, .color = [](const Theme& t) { return t.text2; }, .selectable = false})),
      buttons_(new QWidget),
      replace_(new LinkButton(QStringLiteral("Replace Artwork…"), kArtworkAction)),
      useSong_(new LinkButton(QStringLiteral("Use Song Artwork"), kArtworkAction)),
      remove_(new LinkButton(QStringLiteral("Remove Artwork"), kArtworkAction)),
      keep_(new LinkButton(QStringLiteral("Keep Current Artwork"), kArtworkAction)),
      themed_(this, [this] {
          // Repeats the constructor's zoom-scaled spacings and the note's minimum height, so they
          // follow later zoom changes.
          row_->setSpacing(themed_.zi(10));
          pictureRow_->setSpacing(themed_.zi(10));
          static_cast<QVBoxLayout*>(buttons_->layout())->setSpacing(themed_.zi(4));
          none_->setMinimumHeight(themed_.zi(64));
      }) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(themed_.zi(10));
    pictureRow_->setContentsMargins(0, 0, 0, 0);
    pictureRow_->setSpacing(themed_.zi(10));
    row_->addLayout(pictureRow_);

    // Built in the body because the column needs the already constructed newCover_.
    newColumn_ = pictureColumn(
        newCover_, new ValueText(QStringLiteral("New cover"), {.size = 9,
                                                               .weight = kit::Weight::bold,
                                                               .color = [](const Theme&) { return Theme::warn(); },
                                                               .maxLines = 1,
                                                               .selectable = false}));
    // Left to right the row holds the file's pictures, the new cover, the note, the buttons and a
    // stretch that keeps them all at the left.
    row_->addWidget(newColumn_, 0, Qt::AlignTop);
    none_->setMinimumHeight(themed_.zi(64));
    // Maximum width keeps the note from taking more room than its text.
    none_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row_->addWidget(none_, 0, Qt::AlignTop);

    auto* buttons = new QVBoxLayout(buttons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(themed_.zi(4));
    for (TextButton* button : {replace_, useSong_, remove_, keep_}) buttons->addWidget(button, 0, Qt::AlignLeft);
    row_->addWidget(buttons_, 0, Qt::AlignTop);
    row_->addStretch(1);

    // Replace and Use Song Artwork go to session slots. Remove and Keep set the session's
    // ArtworkChange directly.
    connect(replace_, &QAbstractButton::clicked, &session_, &FileTagsSession::replaceArtwork);
    connect(useSong_, &QAbstractButton::clicked, &session_, &FileTagsSession::useSongArtwork);
    connect(remove_, &QAbstractButton::clicked, this, [this] { session_.setArtwork(ArtworkChange::remove()); });
    connect(keep_, &QAbstractButton::clicked, this, [this] { session_.setArtwork(ArtworkChange::keep()); });
    rebuild();
}

void ArtworkRow::rebuild() {
    clearLayout(pictureRow_);
    pictures_.clear();
    captions_.clear();
    if (const FileMetadata* meta = session_.meta()) {
        // At most kMostPictures are shown, so a file with 6 pictures shows its first 4.
        for (qsizetype i = 0; i < std::min<qsizetype>(kMostPictures, meta->pictures.size()); ++i) {
            const Picture& picture = meta->pictures[i];
            auto* art = new EmbeddedArt(session_.app().jobs(), picture.data);
            auto* caption = new ValueText(
                picture.typeName(), {.size = 9, .color = text2At(1), .maxLines = 1, .width = 64, .selectable = false});
            pictureRow_->addWidget(pictureColumn(art, caption), 0, Qt::AlignTop);
            pictures_ << art;
            captions_ << caption;
        }
    }
    // Reset to keep, so a Replace still pending after new metadata differs from it and refresh
    // hands its image to newCover_ again.
    shown_ = ArtworkChange::keep();
    refresh();
}

void ArtworkRow::refresh() {
    const FileMetadata* meta = session_.meta();
    const ArtworkChange& artwork = session_.edits().artwork;
    // Any pending change other than Keep dims the file's pictures and their captions.
    const bool keep = artwork.kind == ArtworkChange::Kind::Keep;
    const bool replacing = artwork.kind == ArtworkChange::Kind::Replace;
    for (EmbeddedArt* art : pictures_) art->setDimmed(!keep);
    for (QWidget* caption : captions_) static_cast<ValueText*>(caption)->setColor(text2At(keep ? 1 : kDimmed));
    // The new cover is decoded again only when its bytes change.
    if (replacing && !(artwork == shown_)) newCover_->setData(artwork.image);
    shown_ = artwork;
    newColumn_->setVisible(replacing);
    const bool hasPictures = meta && !meta->pictures.isEmpty();
    // The note shows only when the file has no pictures and nothing is pending.
    none_->setVisible(!hasPictures && keep);

    const bool editing = session_.editing();
    // The buttons' own visibility is set regardless, so it is right whenever editing shows the
    // column.
    buttons_->setVisible(editing);
    // Use Song Artwork needs a path, Remove needs pictures in the file, and Keep appears only
    // while another change is pending.
    useSong_->setVisible(!session_.songArtworkPath().isEmpty());
    remove_->setVisible(hasPictures);
    keep_->setVisible(!keep);
}

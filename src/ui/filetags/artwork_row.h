#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QWidget>

#include "audio/writer/tag_edit.h"
#include "ui/kit/themed.h"

class FileTagsSession;
class JobRunner;
class LinkButton;
class QHBoxLayout;
class QVBoxLayout;
class ValueText;

// One embedded picture as a rounded square of `size` design points: a faint placeholder,
// and over it the picture scaled to fill (cropped), once decoded. Decoding runs off the
// main thread at twice the shown side, bucketed (128 pixels at zoom 1), and again only when
// the number of bytes changes; the old thumbnail stays until the new one is there. Its
// tooltip gives the pixel size and the byte count.
class EmbeddedArt : public QWidget {
    Q_OBJECT

public:
    EmbeddedArt(JobRunner& jobs, const QByteArray& data, double size = 64, QWidget* parent = nullptr);

    void setData(const QByteArray& data);
    // Drawn at 0.35 opacity while a replacement or removal is pending.
    void setDimmed(bool dimmed);
    bool dimmed() const { return dimmed_; }
    const QImage& image() const { return image_; }
    // The thumbnail size asked for at the current zoom.
    int pixelSize() const;
    // Whether a decode is under way.
    bool decoding() const { return decoding_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void decoded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void decode();
    void applyMetrics();

    JobRunner& jobs_;
    QByteArray data_;
    double size_;
    bool dimmed_ = false;
    bool decoding_ = false;
    qsizetype decodedFor_ = -1;
    QImage image_;
    kit::Themed themed_;
};

// The Tags view's row of the file's pictures (the first four, with their type) and the
// pending cover change ("New cover"), and while editing the choices for the next write:
// another image file, the song's own artwork, no pictures, or the file's pictures kept.
class ArtworkRow : public QWidget {
    Q_OBJECT

public:
    explicit ArtworkRow(FileTagsSession& session, QWidget* parent = nullptr);

    // New metadata: the pictures are built anew.
    void rebuild();
    // Pending change, editing state and the song's artwork path.
    void refresh();

    const QList<EmbeddedArt*>& pictures() const { return pictures_; }
    EmbeddedArt* newCover() const { return newCover_; }
    ValueText* noArtwork() const { return none_; }
    LinkButton* replaceButton() const { return replace_; }
    LinkButton* songArtworkButton() const { return useSong_; }
    LinkButton* removeButton() const { return remove_; }
    LinkButton* keepButton() const { return keep_; }

private:
    FileTagsSession& session_;
    QHBoxLayout* row_;
    QHBoxLayout* pictureRow_;
    QList<EmbeddedArt*> pictures_;
    QList<QWidget*> captions_;
    QWidget* newColumn_;
    EmbeddedArt* newCover_;
    ValueText* none_;
    QWidget* buttons_;
    LinkButton* replace_;
    LinkButton* useSong_;
    LinkButton* remove_;
    LinkButton* keep_;
    ArtworkChange shown_;
    kit::Themed themed_;
};

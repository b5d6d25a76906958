#pragma once

#include <QAbstractButton>
#include <QStringList>

#include "model/file_link.h"
#include "ui/kit/form_parts.h"

class AppContext;
class IconButton;
class NeonButton;
class QMenu;
class QMimeData;
class SymbolView;

// Where files are dropped to link them: a dashed rounded box with a tray symbol and a
// line of guidance, lit in the accent colour while a drag with local files hovers over
// it. Only local file locations are taken; a drag without any is refused.
class DropZone : public QWidget {
    Q_OBJECT

public:
    explicit DropZone(QWidget* parent = nullptr);

    bool targeted() const { return targeted_; }
    // The local file paths a drag carries, in order (web and other remote URLs left out).
    static QStringList localPaths(const QMimeData* mime);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool on);
    bool targeted_ = false;
    kit::Themed themed_;
};

// A borderless pop-up of the ten file kinds labelled with a link's kind.
class KindButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit KindButton(const QString& kind, QWidget* parent = nullptr);
    QMenu* menu() const { return menu_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void kindChosen(const QString& kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu_;
    kit::Themed themed_;
};

// One linked file: the kind's symbol (red when the file is missing), the file name with
// a "Missing" pill when it is, the full path, the kind menu, and the actions the file
// allows: Preview (existing audio), Use as song artwork (existing "Artwork"), Reveal in
// Files (existing) or Relink (missing), and Unlink.
class FileRow : public QWidget {
    Q_OBJECT

public:
    FileRow(const FileLink& link, bool exists, bool playing, QWidget* parent = nullptr);

    const FileLink& link() const { return link_; }
    bool fileExists() const { return exists_; }
    KindButton* kindButton() const { return kind_; }
    SymbolView* kindSymbol() const { return symbol_; }
    IconButton* previewButton() const { return preview_; }  // null when not offered
    IconButton* artworkButton() const { return artwork_; }  // null when not offered
    IconButton* revealButton() const { return reveal_; }    // null when missing
    IconButton* relinkButton() const { return relink_; }    // null when present
    IconButton* unlinkButton() const { return unlink_; }
    void setPlaying(bool playing);

signals:
    void kindChosen(const FileLink& link, const QString& kind);
    void previewRequested(const FileLink& link);
    void artworkRequested(const FileLink& link);
    void revealRequested(const FileLink& link);
    void relinkRequested(const FileLink& link);
    void unlinkRequested(const FileLink& link);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();
    IconButton* action(const QString& symbol, const QString& help, void (FileRow::*signal)(const FileLink&),
                       std::optional<QColor> tint = std::nullopt);

    FileLink link_;
    bool exists_;
    SymbolView* symbol_;
    KindButton* kind_;
    IconButton* preview_ = nullptr;
    IconButton* artwork_ = nullptr;
    IconButton* reveal_ = nullptr;
    IconButton* relink_ = nullptr;
    IconButton* unlink_ = nullptr;
    kit::Themed themed_;
};

// The inspector's "Files" tab for one song: the heading with "Link Files…", the drop
// zone, a banner counting the links whose files are missing, and one row per link in
// the catalogue's order (or "Nothing linked yet."). Files are never moved, copied or
// deleted: the tab only makes, changes and removes links. Follows every change of the
// song's links and of the preview player.
class FilesTab : public FormColumn {
    Q_OBJECT

public:
    FilesTab(AppContext& app, const QString& songId, QWidget* parent = nullptr);

    NeonButton* linkButton() const { return linkFiles_; }
    DropZone* dropZone() const { return drop_; }
    // The missing banner's text, or empty when it is hidden.
    QString bannerText() const;
    NoteLabel* emptyNote() const { return empty_; }
    QList<FileRow*> rows() const;

    // Links the locations (the drop zone and "Link Files…" hand them over).
    void addFiles(const QStringList& paths);
    // Asks for files and folders to link.
    void chooseFiles();
    // Asks where a missing file went and points the link there.
    void relink(const FileLink& link);
    // Asks before removing the link (the file stays).
    void unlink(const FileLink& link);
    void setKind(const FileLink& link, const QString& kind);
    void useAsArtwork(const FileLink& link);

private:
    void refresh();
    void followPreview();
    void applyMetrics();

    AppContext& app_;
    QString songId_;
    NeonButton* linkFiles_;
    DropZone* drop_;
    QWidget* banner_;
    NoteLabel* bannerText_;
    QWidget* list_;
    NoteLabel* empty_;
    kit::Themed themed_;
};

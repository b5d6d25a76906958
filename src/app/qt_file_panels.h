#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

class QTreeView;

#include "app/core/services.h"
#include "exchange/file_panels.h"

// The file panels as Qt's file dialogs, modal over a window. The dialog for several files
// and folders is Qt's own (not the desktop's), the only one that can select both at once.
// Each dialog opens in its own start folder when it names one, else where the last dialog
// of its kind chose (FileDialogFolders).
class QtFilePanels : public FilePanels {
public:
    explicit QtFilePanels(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<QString> save(const QString& name, const QList<FileType>& types) override;
    std::optional<QString> open(const QList<FileType>& types, bool folders, const QString& message) override;
    std::optional<QString> open(const OpenSpec& spec);
    QStringList openFiles(const QString& message) override;

private:
    QPointer<QWidget> parent_;
};

// Lays a file dialog out, for as long as it lives, as a list of whole names and their times:
// Qt's own dialog in its details view, the name column as wide as the longest name and the
// time beside it (size and kind left out), the dialog widened to show both within its
// screen's free area (the places list beside the files gives way when even that is too
// narrow), and kept inside that area. The dialog's look (view, columns, places) is put back
// when this ends, so that the next file dialog opens as before.
class WholeNamesLayout {
public:
    explicit WholeNamesLayout(QFileDialog& dialog);
    ~WholeNamesLayout();
    WholeNamesLayout(const WholeNamesLayout&) = delete;
    WholeNamesLayout& operator=(const WholeNamesLayout&) = delete;

private:
    // The columns of Qt's file list.
    static constexpr int nameColumn = 0, sizeColumn = 1, typeColumn = 2, timeColumn = 3;

    // How many pixels the list lacks to show the names and times whole (none when <= 0).
    int shortBy() const;
    void fit();

    QFileDialog& dialog_;
    QTreeView* tree_ = nullptr;
    // The look put back at the end.
    QFileDialog::ViewMode keptMode_ = QFileDialog::List;
    QByteArray keptColumns_;
};

// Qt's own file dialog choosing any number of existing files and folders together.
// "Choose" takes every selected entry, files and folders alike; a double-click or Enter
// on a file chooses it. A double-click on a folder opens it, and so does a folder path
// typed into the name field followed by Enter.
class FilesAndFoldersDialog : public QFileDialog {
    Q_OBJECT

public:
    FilesAndFoldersDialog(QWidget* parent, const QString& message);

    void accept() override;

private:
    void keepChooseLabel();
};

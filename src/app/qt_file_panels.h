#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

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

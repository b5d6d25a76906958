#pragma once

#include <QPointer>
#include <QWidget>

#include "exchange/file_panels.h"

// The file panels as Qt's file dialogs, modal over a window. The dialog for several files
// and folders is Qt's own (not the desktop's), the only one that can select both at once.
class QtFilePanels : public FilePanels {
public:
    explicit QtFilePanels(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<QString> save(const QString& name, const QList<FileType>& types) override;
    std::optional<QString> open(const QList<FileType>& types, bool folders, const QString& message) override;
    QStringList openFiles(const QString& message) override;

private:
    QPointer<QWidget> parent_;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A kind of file a panel offers: a name for the user and the file-name extensions that
// belong to it, without dots ("CSV", {"csv"}).
struct FileType {
    QString name;
    QStringList suffixes;
};

// How the whole program asks the user for a file location: one save panel and two open
// panels, each modal on the main thread; a cancelled panel gives nothing. Callers supply
// the suggested names, types and messages. The real form (QtFilePanels, in the
// application shell) shows Qt's file dialogs; tests use ScriptedFilePanels, so that no test
// ever opens a dialog.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    // A location to save to, starting from the suggested name and limited to the types;
    // the panel may create folders.
    virtual std::optional<QString> save(const QString& name, const QList<FileType>& types) = 0;
    // One folder when `folders` is true (the types do not apply), else one file of the types.
    virtual std::optional<QString> open(const QList<FileType>& types, bool folders, const QString& message) = 0;
    // Any number of existing files and folders, chosen together, of any type; empty when
    // cancelled.
    virtual QStringList openFiles(const QString& message) = 0;
};

namespace FileTypes {

// File-dialog filters: "CSV (*.csv)", one per type.
QStringList nameFilters(const QList<FileType>& types);
// Whether the path's extension (any case) belongs to one of the types; true without types.
bool accepts(const QList<FileType>& types, const QString& path);

}  // namespace FileTypes

// The panels as a script: each request is recorded and answered with the next queued
// answer; with none left, a panel answers as if cancelled.
class ScriptedFilePanels : public FilePanels {
public:
    enum class Panel { save, open, openFiles };
    struct Request {
        Panel panel;
        QString name;  // suggested name (save)
        QList<FileType> types;
        bool folders = false;
        QString message;
    };

    // The locations of the next answer: the first for save and open (nothing when the list is
    // empty), all of them for openFiles.
    void answer(const QStringList& locations) { answers_.append(locations); }
    void cancelNext() { answers_.append(QStringList()); }

    const QList<Request>& requests() const { return requests_; }

    std::optional<QString> save(const QString& name, const QList<FileType>& types) override;
    std::optional<QString> open(const QList<FileType>& types, bool folders, const QString& message) override;
    QStringList openFiles(const QString& message) override;

private:
    QStringList next();

    QList<QStringList> answers_;
    QList<Request> requests_;
};

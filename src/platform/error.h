#pragma once

#include <QString>
#include <stdexcept>

// The base of every error that crosses a layer: where it comes from and one sentence
// the user can read. The store and the screens show text() in a toast; lower layers
// derive their own kinds (DBError, StoreError, MediaError, TagWriteError, ...).
class AppError : public std::runtime_error {
public:
    enum class Domain {
        database,  // SQLite: opening, statements
        store,     // the catalogue's files and folders, backups that are not catalogues
        media,     // decoding and encoding through the media framework
        tagWrite,  // writing or restoring the tags of an audio file
        file,      // reading or writing any other file
        data,      // a document or sheet that cannot be read (CSV, JSON, settings)
    };

    AppError(Domain domain, const QString& text);

    Domain domain() const { return domain_; }
    // The whole user-readable sentence; what() holds the same text in UTF-8.
    const QString& text() const { return text_; }

private:
    Domain domain_;
    QString text_;
};

// The user-readable text of any exception: an AppError's text, else what() as UTF-8.
QString errorText(const std::exception& error);

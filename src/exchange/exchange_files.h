#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class QFile;

// Reading the files that imports take and writing the files that exports make.
namespace ExchangeFiles {

// The whole file. Throws AppError (file) naming the file when it cannot be read.
QByteArray read(const QString& path);
// The whole file as UTF-8 text (a byte-order mark stays for the reader to drop). Throws
// AppError (file) when it cannot be read or is not UTF-8 (see checkText).
QString readText(const QString& path);

// Throws AppError (file) naming the file when `bytes`, which start at `offset` in it, are not
// UTF-8 text: bytes that are no UTF-8 and NUL bytes, which UTF-8 allows but no text holds
// (UTF-16 or UTF-32 text without a byte-order mark passes as UTF-8 otherwise). The message
// names the encoding the bytes likely are. `bytes` must end between two characters.
void checkText(QByteArrayView bytes, qint64 offset, const QString& path);
// Replaces the file as a whole or not at all, first removing what killed saves left in its
// folder (SafeSave::removeLeftovers): a folder listing, so off the main thread. Throws
// AppError (file) when it cannot.
void write(const QString& path, const QByteArray& bytes);

// Catalogue text made fit to be one path component, for every file name made from catalogue
// data: path separators ("/" and "\\") become hyphens; control characters, bidirectional
// controls (which can disguise an extension) and unpaired surrogates are dropped; white space
// is trimmed and so are leading dots, so the name is never hidden, "." or "..". May be empty.
QString cleanComponent(const QString& text);

// A UTF-8 text file read a block at a time, every block checked (checkText) and decoded as it
// is read, so that a large file is never held whole. Blocks end between characters.
class TextFile {
public:
    // Throws AppError (file) naming the file when it cannot be opened.
    explicit TextFile(const QString& path, qsizetype blockBytes = 1 << 20);
    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;
    ~TextFile();

    // The next block of text; empty once the whole file is read. Throws AppError (file)
    // naming the file when it cannot be read or is not UTF-8 text.
    QString readBlock();

    const QString& path() const { return path_; }
    qint64 size() const { return size_; }
    qint64 position() const { return position_; }

private:
    std::unique_ptr<QFile> file_;
    QString path_;
    qsizetype blockBytes_;
    qint64 size_ = 0;
    qint64 position_ = 0;  // of the bytes checked and decoded
    QByteArray carry_;     // the start of a character the last block cut
};

// A file name made from a title: one path component as cleanComponent() makes it, at most
// 255 bytes of UTF-8 with the extension, cut on a character boundary. "Untitled" stands in
// for a title with nothing left.
QString safeFileName(const QString& title, const QString& extension);

}  // namespace ExchangeFiles

#pragma once

#include <QDir>
#include <QString>

// Whether `path` is `folder` itself or lies inside it, comparing whole path components of
// the cleaned absolute paths: ".../layout2" is not inside ".../layout".
bool isInsideFolder(const QString& path, const QString& folder);

// A folder of the self-test's own: named by a prefix and a new upper-case UUID inside the
// temporary folder, made at once (private to the user, and only when nothing is there yet).
// remove() deletes it with everything in it, and only the folder this object made: nothing
// when making it failed, and never a path that is empty, is the temporary folder itself or
// lies outside it. The destructor removes it too; failures are ignored.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString& prefix, const QString& parent = QDir::tempPath());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, also when it could not be made (whoever writes there then fails).
    const QString& path() const { return path_; }
    // A path inside the folder.
    QString file(const QString& name) const { return path_ + QLatin1Char('/') + name; }
    bool made() const { return made_; }

    void remove();

private:
    QString parent_;
    QString path_;
    bool made_ = false;
};

#include "backup_ledger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "store/backup_files.h"

std::set<QString> BackupLedger::namesNow() const {
    std::set<QString> names;
    for (const QFileInfo& entry : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden))
        if (BackupFiles::isBackupName(entry.fileName())) names.insert(entry.fileName());
    return names;
}

QStringList BackupLedger::made(const std::set<QString>& before, int catalogue, const QStringList& songs) {
    QStringList paths;
    for (const QString& name : namesNow()) {
        const QString path = folder_ + QLatin1Char('/') + name;
        if (before.contains(name) || backups_.contains(path)) continue;
        backups_[path] = Made{catalogue, songs};
        order_[catalogue] << path;
        paths << path;
    }
    return paths;
}

void BackupLedger::addUsersOwn() {
    const QStringList folders{QStringLiteral("Old mixes"), QStringLiteral("Cadenzo_2031-01-01_10-00-00_auto.sqlite")};
    const QStringList files{QStringLiteral("Notes about these backups.txt"), QStringLiteral("Old mixes/take 1.txt")};
    for (const QString& name : folders) QDir().mkpath(folder_ + QLatin1Char('/') + name);
    for (const QString& name : files) {
        QFile file(folder_ + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly)) file.write("the user's own, " + name.toUtf8());
    }
    const catalogue_files::Tree now = catalogue_files::treeOf(folder_);
    for (const QString& name : folders) usersOwn_[name + QLatin1Char('/')] = {};
    for (const QString& name : files) usersOwn_[name] = now.contains(name) ? now.at(name) : QByteArray();
}

QStringList BackupLedger::lost() const {
    QStringList gone;
    for (const auto& [catalogue, paths] : order_)
        for (qsizetype i = std::max<qsizetype>(0, paths.size() - keep_); i < paths.size(); ++i)
            if (!QFileInfo(paths[i]).isFile()) gone << paths[i];
    const catalogue_files::Tree now = catalogue_files::treeOf(folder_);
    for (const auto& [path, bytes] : usersOwn_) {
        const auto found = now.find(path);
        if (found == now.end() || found->second != bytes) gone << folder_ + QLatin1Char('/') + path;
    }
    return gone;
}

// A user's session with the program's window over their catalogue, run by a program of its
// own (catalogue_session_helper) as an ordinary user: the commands it is given, one a line,
// and what it prints after each, one line of JSON.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

#include "support/ordinary_user.h"

namespace catalogue_states {

using testsupport::OrdinaryUser;

// What a session prints: one line per step.
struct Seen {
    bool fallback = false;
    QString folder;
    qint64 songs = -1;
    QString bar;
    QStringList buttons;
    QString toast;
    bool error = false;
    bool provisional = false;
    QStringList said;
    QString backedUp;     // the status bar's last backup
    qint64 counted = -1;  // the backups of the open catalogue, as the settings count them

    static Seen from(const QByteArray& line) {
        const QJsonObject json = QJsonDocument::fromJson(line).object();
        Seen seen;
        seen.fallback = json[QStringLiteral("fallback")].toBool();
        seen.folder = json[QStringLiteral("folder")].toString();
        seen.songs = json[QStringLiteral("songs")].toInteger(-1);
        seen.bar = json[QStringLiteral("bar")].toString();
        for (const QJsonValue& button : json[QStringLiteral("buttons")].toArray()) seen.buttons << button.toString();
        seen.buttons.sort();
        seen.toast = json[QStringLiteral("toast")].toString();
        seen.error = json[QStringLiteral("error")].toBool();
        seen.provisional = json[QStringLiteral("provisional")].toBool();
        for (const QJsonValue& text : json[QStringLiteral("said")].toArray()) seen.said << text.toString();
        seen.backedUp = json[QStringLiteral("backedUp")].toString();
        seen.counted = json[QStringLiteral("counted")].toInteger(-1);
        return seen;
    }
};

// A session with the program's window, as the user.
class Session {
public:
    explicit Session(const OrdinaryUser& user) : process_(user.start()) {}
    ~Session() {
        process_->closeWriteChannel();
        if (!process_->waitForFinished(60'000)) process_->kill();
    }
    Seen next() {
        while (!process_->canReadLine())
            if (!process_->waitForReadyRead(120'000)) {
                ADD_FAILURE() << "the session said nothing: " << process_->readAllStandardError().toStdString();
                return {};
            }
        return Seen::from(process_->readLine());
    }
    Seen run(const QString& command) {
        process_->write(command.toUtf8() + '\n');
        return next();
    }

private:
    std::unique_ptr<QProcess> process_;
};

// The status bar's last backup once a backup was made by the step just seen: "now", or, on a
// machine slow enough that the backup took more than a second, the seconds it took.
inline void expectBackedUpJustNow(const Seen& seen, const QString& after = {}) {
    static const QRegularExpression justNow(QStringLiteral("^Backed up (now|[0-9]+ seconds? ago)(.*)$"));
    const QRegularExpressionMatch match = justNow.match(seen.backedUp);
    EXPECT_TRUE(match.hasMatch() && match.captured(2) == after) << seen.backedUp.toStdString();
}

}  // namespace catalogue_states

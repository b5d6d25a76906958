#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <optional>

#include "app/core/services.h"

// The services as a script for tests: every alert and panel must be expected, in order,
// with the answer to give. An unexpected call, a call that does not match the next
// entry, or an entry left unused when the script is verified (or destroyed) fails the
// running test. Links, reveals and beeps are only recorded; the clock is pinned when a
// test sets it and the timing can be shortened.
//
//     services.expectConfirm("Erase the entire catalog?", true);
//     services.expectOpen("Choose a CSV file of songs", path);
//     services.expectSave("Cadenzo Songs 2026-03-07.csv", std::nullopt);  // cancelled
class ScriptedServices : public Services {
public:
    ScriptedServices() = default;
    ~ScriptedServices() override;

    // The next alert, by its message; answers whether the first button was pressed.
    ScriptedServices& expectConfirm(const QString& message, bool answer);
    // The next open panel (file or folder), by its message; none answers as cancelled.
    ScriptedServices& expectOpen(const QString& message, std::optional<QString> answer);
    // The next save panel, by its suggested name.
    ScriptedServices& expectSave(const QString& suggestedName, std::optional<QString> answer);
    // The next panel for several files, by its message; an empty list is a cancel.
    ScriptedServices& expectOpenFiles(const QString& message, QStringList answer);

    // Fails the test for every entry not used yet, and forgets them.
    void verify();
    bool scriptDone() const { return script_.empty(); }

    bool confirm(const Alert& alert) override;
    std::optional<QString> openFile(const OpenSpec& spec) override;
    std::optional<QString> saveFile(const SaveSpec& spec) override;
    QStringList openFiles(const QString& message) override;
    void openUrl(const QUrl& url) override { urls.append(url); }
    void reveal(const QString& path) override { reveals.append(path); }
    void beep() override { ++beeps; }
    Date now() const override { return now_ ? *now_ : Date::now(); }
    const Timing& timing() const override { return timing_; }

    void setNow(const Date& now) { now_ = now; }
    Timing& mutableTiming() { return timing_; }

    // What the program asked for.
    QList<Alert> alerts;
    QList<OpenSpec> opens;
    QList<SaveSpec> saves;
    QList<QUrl> urls;
    QStringList reveals;
    int beeps = 0;

private:
    enum class Kind { confirm, open, save, openFiles };
    struct Entry {
        Kind kind;
        QString key;  // the message or the suggested name
        bool accept = false;
        std::optional<QString> path;
        QStringList paths;
    };

    // The next entry when it is of `kind` with `key`; otherwise fails the test.
    std::optional<Entry> take(Kind kind, const QString& key);

    std::deque<Entry> script_;
    std::optional<Date> now_;
    Timing timing_;
};

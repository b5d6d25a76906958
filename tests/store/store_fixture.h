#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "model/file_status.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "support/temp_env.h"

// The time zone of this process (the TZ variable) for as long as the object lives.
class TimeZone {
public:
    explicit TimeZone(const char* zone) : was_(qgetenv("TZ")) { set(zone); }
    ~TimeZone() { set(was_.isNull() ? nullptr : was_.constData()); }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;
    static void set(const char* zone) {
        if (zone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray was_;
};

// A fresh data folder and fresh settings per test; the clock is pinned and moved by hand.
// What the stores opened by open() report is kept as the toast the window would show.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        folder = testsupport::makeTempDir(QStringLiteral("store"));
    }

    std::unique_ptr<CatalogStore> open(CatalogStore::HealthRules rules = {}) {
        auto store = std::make_unique<CatalogStore>(folder, QStringLiteral("Cadenzo.sqlite"), std::move(rules));
        store->setClock([this] { return clock; });
        QObject::connect(store.get(), &CatalogStore::failed, store.get(), [this](const QString& message) {
            reported = Reported{message, true, false};
        });
        QObject::connect(store.get(), &CatalogStore::reported, store.get(),
                         [this](const QString& message, bool canUndo) {
                             reported = Reported{message, false, canUndo};
                         });
        return store;
    }

    // From now on every `op` ("INSERT", "DELETE") on `table` fails inside SQLite.
    static void injectFailure(CatalogStore& store, const std::string& table, const std::string& op) {
        store.db().exec("CREATE TRIGGER fail_" + table + "_" + op + " BEFORE " + op + " ON " + table +
                        " BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    }
    static void clearFailure(CatalogStore& store, const std::string& table, const std::string& op) {
        store.db().exec("DROP TRIGGER fail_" + table + "_" + op + ";");
    }

    static Song songNamed(const QString& title, double addedAt = 1000) {
        Song song;
        song.title = title;
        song.addedAt = Date{addedAt};
        return song;
    }

    // The last parts of the paths (a backup list's file names).
    static QStringList fileNames(const QStringList& paths) {
        QStringList out;
        for (const QString& path : paths) out << QFileInfo(path).fileName();
        return out;
    }

    // The newest failure or report of a store, as its toast shows it.
    struct Reported {
        QString message;
        bool isError = false;
        bool canUndo = false;
    };

    QString folder;
    Date clock{1'780'000'000};
    std::optional<Reported> reported;
};

#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>

#include "app/app_shell.h"
#include "store/sqlite_db.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/library/library_fixture.h"

// A fresh application with the library's and the record tabs registered, one song shown
// in the inspector, and helpers that put records straight into the catalogue.
class InspectorTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        RecordTabsUI::install(app());
        song = addSong("Night Drive");
        selection().setIds({song.id});
    }

    template <class R>
    R put(R record) {
        store().edit([&](StoreEdit& edit) { record = edit.save(record); });
        return record;
    }
    template <class Tab>
    std::unique_ptr<Tab> open(const QString& songId) {
        auto tab = std::make_unique<Tab>(app(), songId);
        tab->resize(420, 1400);
        tab->show();
        settle();
        return tab;
    }
    // Makes every write to a table fail, as a full disk would.
    void failWrites(const std::string& table) {
        store().db().exec("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                          " BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    }
    // Types into a field as a user does (each keystroke announced).
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The text field under a caption in a form.
    static QLineEdit* field(QWidget* form, const QString& caption);
    // Whether a sheet is still open (a closed one deletes itself).
    template <class Sheet>
    static bool isOpen(const QPointer<Sheet>& sheet) {
        return sheet && sheet->isVisible();
    }

    Song song;
};

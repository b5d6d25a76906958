#pragma once

#include <QString>
#include <functional>
#include <map>

#include "model/app_section.h"
#include "model/detail_tab.h"

class AppContext;
class QDialog;
class QWidget;

// Factories by key, filled by the program's main() (and by tests) with what the other
// interface folders provide. The shell builds through them, so it never depends on the
// folders above it; a key without a factory gets a stand-in (see the users).
template <class Key, class Factory>
class FactoryRegistry {
public:
    void set(Key key, Factory factory) { factories_[key] = std::move(factory); }
    void remove(Key key) { factories_.erase(key); }
    bool has(Key key) const { return factories_.count(key) != 0; }
    // The factory of `key`, or null.
    const Factory* find(Key key) const {
        const auto it = factories_.find(key);
        return it == factories_.end() ? nullptr : &it->second;
    }

private:
    std::map<Key, Factory> factories_;
};

// The screen of a sidebar section, built anew each time the section is chosen (so a
// screen's own state starts afresh) and owned by `parent`.
using SectionScreenFactory = std::function<QWidget*(AppContext& app, QWidget* parent)>;

// The song inspector's tab of one song, built anew for each song shown. Tabs that edit
// the song's own fields go through app.draft(); tabs of child records save through
// app.store() at once.
using InspectorTabFactory = std::function<QWidget*(AppContext& app, const QString& songId, QWidget* parent)>;

// A sheet over the main window (the batch editor): a dialog the window opens with
// open(), whose closing the window observes.
using SheetFactory = std::function<QDialog*(AppContext& app, QWidget* parent)>;

class SectionScreens : public FactoryRegistry<AppSection, SectionScreenFactory> {
public:
    // The registered screen, else the kit's empty state titled with the section.
    QWidget* make(AppContext& app, AppSection section, QWidget* parent) const;
};

class InspectorTabs : public FactoryRegistry<DetailTab, InspectorTabFactory> {
public:
    // The registered tab, else the kit's empty state titled with the tab.
    QWidget* make(AppContext& app, DetailTab tab, const QString& songId, QWidget* parent) const;
};

// The sheets the main window presents, by name.
namespace Sheets {
inline const QString batchEdit = QStringLiteral("batchEdit");
}
using SheetFactories = FactoryRegistry<QString, SheetFactory>;

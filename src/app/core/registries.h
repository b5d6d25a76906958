#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <map>

#include "model/app_section.h"
#include "model/detail_tab.h"

class AppContext;
class CatalogReader;
class QDialog;
class QPainter;
class QRectF;
class QWidget;
struct RoyaltyEntry;
struct SyncDeal;
struct Theme;

// Factories by key, filled by the program (program/program_interface) and by tests with what
// the feature folders provide. The shell and the features build through them, so none of them
// depends on another. The program registers a builder for every section and inspector tab (a
// test checks it); a test that installs only some features gets no widget for the others.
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
    // The registered screen; null when none is registered.
    QWidget* make(AppContext& app, AppSection section, QWidget* parent) const;
};

class InspectorTabs : public FactoryRegistry<DetailTab, InspectorTabFactory> {
public:
    // The registered tab; null when none is registered.
    QWidget* make(AppContext& app, DetailTab tab, const QString& songId, QWidget* parent) const;
};

// A pane that one screen shows beside its own content (the inspector beside the song
// table), with the width it needs at a zoom to show its forms whole.
struct PaneFactory {
    std::function<QWidget*(AppContext& app, QWidget* parent)> make;
    std::function<double(double zoom)> neededWidth;
};

// The panes, by name: the inspector beside the song table, and the panel the inspector's
// place shows while several songs are selected.
namespace Panes {
inline const QString inspector = QStringLiteral("inspector");
inline const QString multiSelection = QStringLiteral("multiSelection");
}  // namespace Panes
using PaneFactories = FactoryRegistry<QString, PaneFactory>;

// The sheets the main window presents, by name.
namespace Sheets {
inline const QString batchEdit = QStringLiteral("batchEdit");
}
using SheetFactories = FactoryRegistry<QString, SheetFactory>;

// What the library feature tells the rest of the program about the songs it shows.
struct LibraryView {
    // How many of the songs `ids` names the library's search and filters hide right now;
    // null: nothing is hidden.
    std::function<qsizetype(AppContext& app, const QSet<QString>& ids)> hiddenCount;
};

// The editor sheets of single records that one feature provides and other screens open (the
// inspector's royalty line and sync deal editors, opened from the royalties screen and the
// sync board too). Each makes the sheet of a copy of the record, owned by `parent` and not
// yet shown; null when no feature provides one.
struct RecordSheets {
    std::function<QDialog*(AppContext& app, const RoyaltyEntry& line, QWidget* parent)> royaltyLine;
    std::function<QDialog*(AppContext& app, const SyncDeal& deal, QWidget* parent)> syncDeal;
    // The card of a deal as the inspector paints it, for lists that paint their cards
    // without a widget each (the sync board's columns). The song line is the name of the
    // deal's song, empty when the catalogue lacks it; `hover` runs from 0 (resting) to 1.
    struct DealCardPainter {
        std::function<QString(const CatalogReader& catalog, const SyncDeal& deal)> songLine;
        // How far the hover glow reaches beyond the card, on every side.
        std::function<double(double zoom)> outset;
        std::function<double(const SyncDeal& deal, const QString& songLine, double width, double zoom)> height;
        std::function<void(QPainter& p, const QRectF& card, const SyncDeal& deal, const QString& songLine, double hover,
                           const Theme& theme, double zoom)>
            paint;
    } dealCard;
};

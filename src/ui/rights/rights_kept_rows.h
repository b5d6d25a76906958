#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>

#include "ui/rights/rights_model.h"
#include "ui/rights/rights_read.h"

class AppContext;
class RowListener;
struct StoreChange;

// How the rights section reads its lists.
struct RightsScreenOptions {
    // A catalogue of this many songs or more is read on the pool, from a snapshot: the
    // screen shows at once and its rows arrive when read (the notices of the meantime are
    // followed then). A smaller one is read at once.
    qsizetype readInBackgroundFrom = 20'000;
};

// The rows of the rights section, kept from the first time it shows for as long as the
// program runs, so that coming back to the section shows its rows at once rather than
// reading and sorting every song again (at 100,000 songs that takes several times the
// time a switch may take). While no screen shows them they still follow the store record
// by record, unheard; a change that wants every row read again (a whole-catalogue change,
// an import) drops them instead, to be read when the section next shows.
//
// A shown screen lends its table as the listener of every row step and a way to run a
// change that resets its table; only one screen at a time (the latest shown).
class RightsKeptRows : public QObject {
    Q_OBJECT

public:
    using Options = RightsScreenOptions;

    explicit RightsKeptRows(AppContext& app, Options options = {});

    RightsModel& model() { return model_; }
    const Options& options() const { return options_; }
    // Whether the rows are being read in the background.
    bool reading() const { return read_.reading; }

    // What a shown screen lends the rows.
    struct Shown {
        RowListener* table = nullptr;
        // Runs a change that replaces every row, inside a reset of the table.
        std::function<void(const std::function<void()>&)> resetting;
        // After rows were read in.
        std::function<void()> read;
    };
    // A screen shows the rows: they are read now unless kept.
    void show(Shown shown);
    // That screen goes; a later screen's loan stays.
    void hide(const RowListener* table);

private:
    void followStore(const StoreChange& change);
    void followRows(const StoreChange& change);
    void load();
    void resetting(const std::function<void()>& change);

    AppContext& app_;
    Options options_;
    RightsModel model_;
    RightsListRead read_;
    bool kept_ = false;  // whether the rows stand for the catalogue (read, or being read)
    Shown shown_;
};

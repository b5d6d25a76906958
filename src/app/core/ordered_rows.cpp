/*
 * Supplies the listener that RowListener::none() hands out, whose every notice does nothing, for
 * row lists no view shows.
 */
#include "app/core/ordered_rows.h"

namespace {

class DeafListener final : public RowListener {
public:
    void beginRemoveRow(qsizetype) override {}
    void endRemoveRow() override {}
    void beginInsertRow(qsizetype) override {}
    void endInsertRow() override {}
    void beginMoveRow(qsizetype, qsizetype) override {}
    void endMoveRow() override {}
    void rowChanged(qsizetype) override {}
};

}  // namespace

RowListener& RowListener::none() {
    // One shared instance, built on the first call; every caller gets this same listener.
    static DeafListener deaf;
    return deaf;
}

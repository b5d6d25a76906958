/*
 * Each toast gets a fresh random id; equality needs the same id and flags, and text equal by
 * Text::equal.
 */
#include "app/core/toast.h"

#include <utility>

#include "model/text.h"

Toast::Toast(QString text, bool error, bool undo, bool forNow)
    : id(QUuid::createUuid()), message(std::move(text)), isError(error), canUndo(undo), provisional(forNow) {}

bool operator==(const Toast& a, const Toast& b) {
    return a.id == b.id && a.isError == b.isError && a.canUndo == b.canUndo && a.provisional == b.provisional &&
           Text::equal(a.message, b.message);
}

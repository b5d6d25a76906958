/*
 * Makes toasts, each with a fresh UUID as its id, and compares them field by field, messages in
 * NFC form.
 */
#include "store/toast.h"

#include <utility>

Toast::Toast(QString text, bool error, bool undo)
    : id(QUuid::createUuid()), message(std::move(text)), isError(error), canUndo(undo) {}

// Two toasts compare equal only when they share an id, so equality means a copy of the same toast.
bool operator==(const Toast& a, const Toast& b) {
    // NFC normalisation makes a precomposed "é" and "e" plus a combining accent compare equal.
    return a.id == b.id && a.isError == b.isError && a.canUndo == b.canUndo &&
           a.message.normalized(QString::NormalizationForm_C) == b.message.normalized(QString::NormalizationForm_C);
}

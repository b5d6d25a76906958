/*
 * Keeps one static slot for the current context: each constructor takes it, and resign or
 * destruction empties it only while this context holds it.
 */
#include "app/core/app_context.h"

#include <QtGlobal>

namespace {

AppContext*& currentSlot() {
    static AppContext* slot = nullptr;
    return slot;
}

}  // namespace

AppContext::AppContext() { currentSlot() = this; }

AppContext::~AppContext() { resign(); }

void AppContext::resign() {
    if (currentSlot() == this) currentSlot() = nullptr;
}

AppContext& AppContext::current() {
    if (!currentSlot()) qFatal("AppContext::current() without an application context");
    return *currentSlot();
}

bool AppContext::exists() { return currentSlot() != nullptr; }

/*
 * Stores and restores a window's geometry in QSettings under a key built from its object name, so
 * windows with the same name share one entry.
 */
#include "ui/kit/window_memory.h"

#include <QSettings>
#include <QWidget>

namespace WindowMemory {

namespace {

QString geometryKey(const QWidget& window) { return window.objectName() + QStringLiteral("/geometry"); }

}  // namespace

bool restore(QWidget& window) {
    const QByteArray saved = QSettings().value(geometryKey(window)).toByteArray();
    return !saved.isEmpty() && window.restoreGeometry(saved);
}

void save(const QWidget& window) { QSettings().setValue(geometryKey(window), window.saveGeometry()); }

}  // namespace WindowMemory

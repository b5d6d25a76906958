#include "checks/isrc/isrc_prefix.h"

#include <QSettings>
#include <QVariant>

namespace {

const QString kKey = QStringLiteral("isrcPrefix");

}  // namespace

namespace CatalogTools {

QString isrcPrefix() {
    // A list or another non-text value reads as empty.
    return QSettings().value(kKey).toString();
}

void setIsrcPrefix(const QString& value) {
    QSettings settings;
    settings.setValue(kKey, value.toUpper());
    settings.sync();
}

QString isrcPrefixPlace() { return QStringLiteral("Edit \u25B8 Preferences\u2026 \u25B8 Catalog"); }

}  // namespace CatalogTools

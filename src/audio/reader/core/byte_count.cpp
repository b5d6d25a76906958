/*
 * Formats byte counts as short file-size text in decimal units, with the unit chosen by magnitude.
 */
#include "audio/reader/core/byte_count.h"

#include <QLocale>

namespace ByteCount {

QString fileStyle(uint64_t bytes) {
    // The C locale always writes "." as the decimal point and no group separators, whatever the
    // user's locale.
    const QLocale c = QLocale::c();
    if (bytes == 1) return QStringLiteral("1 byte");
    if (bytes < 1000) return QString::number(bytes) + QStringLiteral(" bytes");
    const double value = static_cast<double>(bytes);
    // The limits keep rounding inside a unit: 999,499 gives "999 kB", while 999,500 would round to
    // "1000 kB" and so gives "1.0 MB".
    if (value < 999'500.0) return c.toString(value / 1e3, 'f', 0) + QStringLiteral(" kB");
    if (value < 999'950'000.0) return c.toString(value / 1e6, 'f', 1) + QStringLiteral(" MB");
    return c.toString(value / 1e9, 'f', 2) + QStringLiteral(" GB");
}

}  // namespace ByteCount

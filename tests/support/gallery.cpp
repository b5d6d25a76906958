/*
 * Prepares a screenshot run. The constructor points the home, config and data folders and
 * QSettings at a temporary directory, fixes an English, United States locale, turns animations off
 * and creates the output folder. save then writes each picture as a PNG named from the prefix,
 * refusing blank ones, and report prints how many it wrote.
 */
#include "support/gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/kit/themed.h"

Gallery::Gallery(int argc, char** argv, const QString& prefix)
    : prefix_(prefix), folder_(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")) {
    // home_ is declared before the other members, so its directory exists by the time the body
    // sets the variables from its path.
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home_.path() + QStringLiteral("/data")).toUtf8());
    // A bus address at a path that does not exist, so nothing reaches a real session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    // Money and dates as an American user sees them.
    qputenv("LANG", "en_US.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoGallery"));
    const QString config = home_.path() + QStringLiteral("/config");
    // Both formats point at the scratch config, so QSettings in either format reads and writes
    // only there.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    kit::setAnimationsEnabled(false);
    QDir().mkpath(folder_);
}

Gallery::~Gallery() = default;

QString Gallery::scratch(const QString& name) const { return home_.filePath(name); }

void Gallery::save(QWidget& widget, const QString& name) { save(widget.grab(), name); }

void Gallery::save(const QPixmap& picture, const QString& name) {
    const QString file = QDir(folder_).filePath(prefix_ + QLatin1Char('-') + name + QStringLiteral(".png"));
    // A blank picture ends the program with status 1 before anything is written, and so does a
    // failed write below.
    require(!isBlank(picture.toImage()), file + QStringLiteral(" is not blank"));
    if (!picture.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        std::exit(1);
    }
    // Counted only after a successful write; report prints this number.
    ++written_;
}

void Gallery::require(bool holds, const QString& what) {
    if (holds) return;
    std::fprintf(stderr, "picture check failed: %s\n", qPrintable(what));
    std::exit(1);
}

bool Gallery::isBlank(const QImage& picture) {
    if (picture.isNull()) return true;
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    // Every pixel is compared with the top-left one after conversion to ARGB32, so a difference in
    // alpha alone makes a picture not blank, and a 1×1 picture is always blank.
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        if (std::any_of(line, line + pixels.width(), [first](QRgb pixel) { return pixel != first; })) return false;
    }
    return true;
}

void Gallery::report(const char* what) const {
    std::printf("%d %s pictures in %s\n", written_, what, qPrintable(QDir(folder_).absolutePath()));
}

QString Gallery::fileName(const QString& title) {
    // Lowercases the title, then turns each run of characters outside a-z and 0-9 into one dash,
    // leaving a dash at either end where such a run sits there.
    return title.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
}

#include "support/gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QSettings>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "ui/kit/themed.h"

Gallery::Gallery(int argc, char** argv, const QString& prefix)
    : prefix_(prefix), folder_(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")) {
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home_.path() + QStringLiteral("/data")).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    // Money and dates as an American user sees them.
    qputenv("LANG", "en_US.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoGallery"));
    const QString config = home_.path() + QStringLiteral("/config");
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
    if (!picture.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        std::exit(1);
    }
    ++written_;
}

void Gallery::report(const char* what) const {
    std::printf("%d %s pictures in %s\n", written_, what, qPrintable(QDir(folder_).absolutePath()));
}

QString Gallery::fileName(const QString& title) {
    return title.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
}

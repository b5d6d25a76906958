#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "platform/date.h"
#include "platform/toast_sink.h"

// What the Copyright Prep screen asks of the application outside its own widgets: the
// clock, the folder panel, the file manager, the browser, the help window, the saving
// of a text file and the toasts. The screen's installer fills it from the application; tests drive it
// through the application's scripted services.
struct PrepHost {
    std::function<Date()> now;
    // A folder chosen in a panel showing `message` with `acceptText` on its button; none
    // when cancelled.
    std::function<std::optional<QString>(const QString& message, const QString& acceptText)> chooseFolder;
    std::function<void(const QString& path)> reveal;
    std::function<void(const QUrl& url)> openUrl;
    std::function<void(const QString& topic)> openHelp;
    // Asks where to save a text (suggesting `name`), then builds it with `build` off the
    // main thread, writes it, reports and reveals it.
    std::function<void(std::function<QString()> build, const QString& name)> saveText;
    // Where the export's outcome is shown.
    ToastSink* toasts = nullptr;
};

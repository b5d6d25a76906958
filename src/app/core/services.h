#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include "exchange/file_panels.h"
#include "platform/date.h"

// A modal question with two buttons (or one): the first button is the one that acts.
struct Alert {
    enum class Style { warning, critical, information };

    QString message;                                // the question, in bold ("Erase the entire catalog?")
    QString informative;                            // what will happen
    QString acceptText;                             // the first button ("Erase Everything")
    QString cancelText = QStringLiteral("Cancel");  // empty: a one-button notice
    Style style = Style::warning;
    bool destructive = false;  // the first button destroys data: Return does not press it

    // A failure the user must read before going on: one "OK" button, critical style.
    static Alert failure(const QString& message, const QString& informative) {
        Alert alert;
        alert.message = message;
        alert.informative = informative;
        alert.acceptText = QStringLiteral("OK");
        alert.cancelText.clear();
        alert.style = Style::critical;
        return alert;
    }
};

// An open panel: one file of the types, or one folder, or (anyItem) one file or folder
// of any kind; optionally starting in a folder.
struct OpenSpec {
    QList<FileType> types;
    bool folders = false;
    QString message;
    QString startFolder;  // empty: the panel's own choice
    bool anyItem = false;
    QString acceptText;  // the confirming button's text; empty: the panel's own
    // The files listed with their whole names and their times, the panel as wide as that
    // needs within the screen: for folders of long names that differ only near their ends.
    bool wholeNames = false;
};

// A save panel: the suggested name and the allowed types; the panel may create folders.
struct SaveSpec {
    QString name;
    QList<FileType> types;
};

// How long timed things wait. Tests shorten them.
struct Timing {
    std::chrono::milliseconds autosave{350};    // the inspector draft's delayed save
    std::chrono::milliseconds toast{4500};      // a notice on screen
    std::chrono::milliseconds undoToast{8000};  // a notice that offers "Undo"
    // How often a time on screen said relative to now ("Backed up 5 minutes ago") is said
    // again while it shows: often enough for the minutes, with no work every second.
    std::chrono::milliseconds relativeTimes{30000};
};

// Everything the application asks of the desktop and the user outside its own windows:
// alerts, file panels, links, showing a file in the file manager, the alert sound and
// the clock. The program runs on QtServices; every test runs on a scripted form
// (tests/support/scripted_services.h), in which an unexpected dialog fails the test.
// Main thread only.
//
// Services is also the FilePanels of the import and export code, so callers of that
// interface can be handed the application's services as they are.
class Services : public FilePanels {
public:
    // Shows the alert and returns whether its first button was pressed. Any other way
    // of closing it (Escape, the window's close button) answers false.
    virtual bool confirm(const Alert& alert) = 0;
    virtual std::optional<QString> openFile(const OpenSpec& spec) = 0;
    virtual std::optional<QString> saveFile(const SaveSpec& spec) = 0;
    // openFiles(message) comes from FilePanels.

    // Hands a link (a web page, an e-mail address) to the desktop.
    virtual void openUrl(const QUrl& url) = 0;
    // Shows the item selected in the desktop's file manager, or its folder when the file
    // manager cannot select items. Never opens the item itself.
    virtual void reveal(const QString& path) = 0;
    virtual void beep() = 0;
    virtual Date now() const = 0;
    virtual const Timing& timing() const = 0;

    // Reveals the item when something exists at `path`; beeps otherwise.
    void revealInFiles(const QString& path);

    // FilePanels, answered through openFile() and saveFile().
    std::optional<QString> save(const QString& name, const QList<FileType>& types) final;
    std::optional<QString> open(const QList<FileType>& types, bool folders, const QString& message) final;
};

#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <optional>

class QWidget;

// The widget that Edit ▸ Undo, Redo, Cut, Copy, Paste and Select All act on: the one with
// the keyboard focus in the main window (kept while another window, a menu among them, is
// active), followed as the focus moves. A text field (a line edit, also the one inside a
// spin box, a date field or an editable combo box, a text or plain-text edit) takes each
// of them as its own context menu offers it; a list or table that selects several rows
// takes Select All. Anything else takes none, and the commands are disabled.
//
// The menu bar and the menus take the focus for a moment while the user opens a menu with
// the keyboard; the target stays the widget that had it.
class EditTarget : public QObject {
    Q_OBJECT

public:
    enum class Edit { undo, redo, cut, copy, paste, selectAll };

    // Follows the focus among the widgets of `window`.
    explicit EditTarget(QWidget& window, QObject* parent = nullptr);

    QWidget* widget() const { return widget_; }
    // Whether `edit` would do something on the target now.
    bool can(Edit edit) const;
    // Does `edit` on the target; nothing when it cannot.
    void run(Edit edit);
    // Takes the window's focus widget again and announces changed() (the Edit menu opens:
    // a field may have become read-only meanwhile, which no signal tells).
    void follow();

signals:
    // The target changed, or what it can do (a selection, its undo history, the clipboard).
    void changed();

private:
    bool clipboardHasText() const;

    QWidget& window_;
    QPointer<QWidget> widget_;
    QList<QMetaObject::Connection> watched_;
    // Asked of the clipboard once after each change of it, not at every keystroke: on X11
    // the answer may come from another program.
    mutable std::optional<bool> clipboardText_;
};

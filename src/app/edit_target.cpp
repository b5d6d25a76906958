/*
 * Follows the window's focused widget, tells which edit commands (undo, redo, cut, copy, paste,
 * select all) apply to it, and runs them. follow() runs on every focus change, moves its signal
 * connections to the new widget and emits changed. The watched editor's text, selection and undo
 * signals emit changed, and so does every clipboard change, so menu items can be updated. can()
 * and run() test widget kinds in the same order: a line edit (also one inside a spin box or combo
 * box), QTextEdit, QPlainTextEdit, then an item view, which only selects all. Whether the
 * clipboard holds text is cached until the clipboard changes.
 */
#include "app/edit_target.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <utility>

namespace {

using EditKind = EditTarget::Edit;

// The line edit a focused widget edits: itself, or the one inside a spin box (a date field
// among them) or an editable combo box, which keep the focus themselves.
QLineEdit* lineEditOf(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line;
    // A combo box that is not editable has no line edit, so this gives nullptr and such a box
    // offers no edit.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(widget))
        return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// As the field's own context menu offers them.
bool lineCan(const QLineEdit& line, EditKind edit, bool clipboardText) {
    const bool writable = !line.isReadOnly();
    // In password or no-echo mode the selection counts as not shown, so cut and copy stay off.
    const bool selectionShown = line.hasSelectedText() && line.echoMode() == QLineEdit::Normal;
    switch (edit) {
        case EditKind::undo:
            return writable && line.isUndoAvailable();
        case EditKind::redo:
            return writable && line.isRedoAvailable();
        case EditKind::cut:
            return writable && selectionShown;
        case EditKind::copy:
            return selectionShown;
        case EditKind::paste:
            return writable && clipboardText;
        case EditKind::selectAll:
            return !line.text().isEmpty();
    }
    // Reached only for a value outside the enum.
    return false;
}

// QTextEdit and QPlainTextEdit share these members without a common base.
template <class TextEdit>
bool textCan(const TextEdit& text, EditKind edit, bool clipboardText) {
    const bool writable = !text.isReadOnly();
    switch (edit) {
        case EditKind::undo:
            // Undo and redo state is read from the document, which both editor kinds expose.
            return writable && text.document()->isUndoAvailable();
        case EditKind::redo:
            return writable && text.document()->isRedoAvailable();
        case EditKind::cut:
            return writable && text.textCursor().hasSelection();
        case EditKind::copy:
            return text.textCursor().hasSelection();
        case EditKind::paste:
            return writable && clipboardText;
        case EditKind::selectAll:
            return !text.document()->isEmpty();
    }
    return false;
}

template <class Editable>
void performEdit(Editable& target, EditKind edit) {
    switch (edit) {
        case EditKind::undo:
            // Each case returns a void call, which compiles because performEdit() itself returns
            // void.
            return target.undo();
        case EditKind::redo:
            return target.redo();
        case EditKind::cut:
            return target.cut();
        case EditKind::copy:
            return target.copy();
        case EditKind::paste:
            return target.paste();
        case EditKind::selectAll:
            return target.selectAll();
    }
}

bool selectsSeveralRows(const QAbstractItemView& view) {
    const QAbstractItemView::SelectionMode mode = view.selectionMode();
    // Only these three modes let selectAll() select more than one row; in any other mode select
    // all stays off.
    return mode == QAbstractItemView::ExtendedSelection || mode == QAbstractItemView::MultiSelection ||
           mode == QAbstractItemView::ContiguousSelection;
}

}  // namespace

EditTarget::EditTarget(QWidget& window, QObject* parent) : QObject(parent), window_(window) {
    connect(qApp, &QApplication::focusChanged, this, &EditTarget::follow);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // The cached answer is dropped, so the next paste check reads the clipboard again.
        clipboardText_.reset();
        emit changed();
    });
    follow();
}

bool EditTarget::clipboardHasText() const {
    // The clipboard text is read at most once between clipboard changes, even though this method
    // is const.
    if (!clipboardText_) clipboardText_ = !QGuiApplication::clipboard()->text().isEmpty();
    return *clipboardText_;
}

bool EditTarget::can(Edit edit) const {
    QWidget* widget = widget_;
    // With no focused widget, no command applies.
    if (!widget) return false;
    // Only paste asks the clipboard.
    const auto pasteable = [&] { return edit == Edit::paste && clipboardHasText(); };
    if (QLineEdit* line = lineEditOf(widget)) return lineCan(*line, edit, pasteable());
    if (auto* text = qobject_cast<QTextEdit*>(widget)) return textCan(*text, edit, pasteable());
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) return textCan(*text, edit, pasteable());
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return edit == Edit::selectAll && view->model() && selectsSeveralRows(*view);
    return false;
}

void EditTarget::run(Edit edit) {
    QWidget* widget = widget_;
    // Checking can() first keeps an unavailable command from acting, such as paste with an empty
    // clipboard.
    if (!can(edit)) return;
    if (QLineEdit* line = lineEditOf(widget)) return performEdit(*line, edit);
    if (auto* text = qobject_cast<QTextEdit*>(widget)) return performEdit(*text, edit);
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) return performEdit(*text, edit);
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) view->selectAll();
}

void EditTarget::follow() {
    QWidget* focus = window_.focusWidget();
    // Opening a menu from the keyboard lends the menu bar the focus until the menu closes.
    if (qobject_cast<QMenuBar*>(focus) || qobject_cast<QMenu*>(focus)) return;
    // Focus coming back to the same widget, as after a menu closes, keeps its connections and only
    // emits changed.
    if (focus == widget_) {
        emit changed();
        return;
    }
    // The previous widget's connections are cut, so its signals no longer emit changed.
    for (const QMetaObject::Connection& connection : std::as_const(watched_)) disconnect(connection);
    watched_.clear();
    widget_ = focus;
    if (QLineEdit* line = lineEditOf(focus)) {
        watched_ << connect(line, &QLineEdit::textChanged, this, &EditTarget::changed)
                 << connect(line, &QLineEdit::selectionChanged, this, &EditTarget::changed);
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        watched_ << connect(text, &QTextEdit::textChanged, this, &EditTarget::changed)
                 << connect(text, &QTextEdit::copyAvailable, this, &EditTarget::changed)
                 << connect(text, &QTextEdit::undoAvailable, this, &EditTarget::changed)
                 << connect(text, &QTextEdit::redoAvailable, this, &EditTarget::changed);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        watched_ << connect(plain, &QPlainTextEdit::textChanged, this, &EditTarget::changed)
                 << connect(plain, &QPlainTextEdit::copyAvailable, this, &EditTarget::changed)
                 << connect(plain, &QPlainTextEdit::undoAvailable, this, &EditTarget::changed)
                 << connect(plain, &QPlainTextEdit::redoAvailable, this, &EditTarget::changed);
    }
    // Emitted also when the newly focused widget is none of these kinds, so the commands that
    // applied to the old widget are turned off.
    emit changed();
}

/*
 * Provides the app's services through Qt: message boxes for confirmations, file dialogs through
 * QtFilePanels, opening and revealing on the desktop, and the beep. Every dialog is parented to
 * whichever window is active at the moment of the call.
 */
#include "app/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include "app/desktop_reveal.h"
#include "app/qt_file_panels.h"

namespace {

// Null when none of the app's windows is active, and the dialog then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

QMessageBox::Icon iconOf(Alert::Style style) {
    switch (style) {
        case Alert::Style::critical:
            return QMessageBox::Critical;
        case Alert::Style::information:
            return QMessageBox::Information;
        case Alert::Style::warning:
            break;
    }
    // Warning, and any value not listed in the switch, map to the warning icon.
    return QMessageBox::Warning;
}

}  // namespace

bool QtServices::confirm(const Alert& alert) {
    QMessageBox box(dialogParent());
    box.setIcon(iconOf(alert.style));
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    // Roles, never the order of buttons, decide what acts: desktops order them differently.
    QPushButton* accept =
        box.addButton(alert.acceptText, alert.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (!alert.cancelText.isEmpty()) {
        cancel = box.addButton(alert.cancelText, QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    }
    // A destructive action makes cancel the default, so Enter does not destroy anything; without a
    // cancel button, accept stays the default.
    box.setDefaultButton(alert.destructive && cancel ? cancel : accept);
    box.exec();
    // Any way out other than pressing the accept button, such as Escape, cancel or closing the
    // box, returns false.
    return box.clickedButton() == accept;
}

// A new QtFilePanels on each call, so the parent is looked up again every time.
std::optional<QString> QtServices::openFile(const OpenSpec& spec) { return QtFilePanels(dialogParent()).open(spec); }

std::optional<QString> QtServices::saveFile(const SaveSpec& spec) {
    return QtFilePanels(dialogParent()).save(spec.name, spec.types);
}

QStringList QtServices::openFiles(const QString& message) { return QtFilePanels(dialogParent()).openFiles(message); }

void QtServices::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

void QtServices::reveal(const QString& path) {
    DesktopReveal::reveal(path, [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
}

void QtServices::beep() { QApplication::beep(); }

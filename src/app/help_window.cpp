/*
 * Shows the bundled help page in a reusable top-level window around a QTextBrowser. The browser
 * never follows links itself: each click reaches follow(), which asks linkAction() whether to
 * scroll, load another help page, hand the link to the desktop through Services, or ignore it.
 * Size and place come back through WindowMemory on construction and are saved on each close.
 */
#include "app/help_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/core/services.h"
#include "ui/kit/screen_keeper.h"
#include "ui/kit/sheet_size.h"
#include "ui/kit/window_memory.h"

namespace {

// A link counts only if it resolves to an existing help resource, e.g. qrc:/help/a.html must exist
// as ":/help/a.html".
bool isHelpPage(const QUrl& url) {
    return url.scheme() == QLatin1String("qrc") && url.path().startsWith(QLatin1String("/help/")) &&
           url.path().endsWith(QLatin1String(".html")) && QFile::exists(QLatin1Char(':') + url.path());
}

}  // namespace

HelpWindow::LinkAction HelpWindow::linkAction(const QUrl& link, const QUrl& current) {
    const QString scheme = link.scheme().toLower();
    // Compared lowercased, so "HTTPS:" and "MailTo:" go outside too.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return LinkAction::openOutside;
    // Every other scheme, such as file:, does nothing.
    if (!scheme.isEmpty() && scheme != QLatin1String("qrc")) return LinkAction::ignore;
    // A bare "#section" scrolls the current page without being resolved.
    if (scheme.isEmpty() && link.path().isEmpty() && link.hasFragment()) return LinkAction::scrollToAnchor;
    // Relative links resolve against the current page: "other.html#x" from qrc:/help/help.html
    // becomes qrc:/help/other.html#x.
    const QUrl target = current.resolved(link);
    if (!isHelpPage(target)) return LinkAction::ignore;
    // Same page with a fragment scrolls; the same page without one is loaded again.
    if (target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment) && target.hasFragment())
        return LinkAction::scrollToAnchor;
    return LinkAction::showPage;
}

bool HelpWindow::pageExists() { return QFile::exists(QStringLiteral(":/help/help.html")); }

HelpWindow::HelpWindow(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), browser_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("Vorlix Cadenzo Help"));
    setObjectName(QStringLiteral("VorlixHelpWindow"));
    setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    browser_->document()->setDocumentMargin(24);
    // With both off, every click goes through follow() and its rules.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);

    if (!WindowMemory::restore(*this)) {
        resize(defaultWidth, defaultHeight);
        // First opened on the screen the user works on.
        SheetSize::centreOn(*this, SheetSize::workingScreen());
    }
    // Its first size, or the size and place it was left at on a larger screen or on one
    // that is gone, gives way to the screen it opens on.
    ScreenKeeper::keep(*this);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::showAt(const QString& anchor) {
    QUrl target(pageUrl);
    if (!anchor.isEmpty()) target.setFragment(anchor);
    // The page already shown is not loaded again: an empty anchor scrolls to its top instead.
    if (browser_->source().adjusted(QUrl::RemoveFragment) == target.adjusted(QUrl::RemoveFragment)) {
        if (anchor.isEmpty())
            browser_->verticalScrollBar()->setValue(0);
        else
            browser_->scrollToAnchor(anchor);
    } else {
        browser_->setSource(target);
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::follow(const QUrl& link) {
    switch (linkAction(link, browser_->source())) {
        case LinkAction::scrollToAnchor:
            browser_->scrollToAnchor(link.fragment());
            break;
        case LinkAction::showPage:
            // Resolved against the current source, as linkAction() did when it chose this case.
            browser_->setSource(browser_->source().resolved(link));
            break;
        case LinkAction::openOutside:
            services_.openUrl(link);
            break;
        case LinkAction::ignore:
            break;
    }
}

QImage HelpWindow::snapshot() const { return browser_->grab().toImage(); }

void HelpWindow::closeEvent(QCloseEvent* event) {
    // Saved before the window hides, so the next construction restores this size and place.
    WindowMemory::save(*this);
    event->accept();  // hidden, kept for the next request
}

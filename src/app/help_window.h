#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class Services;

// The help: one HTML page from the program's resources (written for Qt's rich text),
// shown in one reused window that remembers its size, place and state (maximised or not)
// and opens whole on its screen. Links decide by kind:
// jumps within the page and other help pages stay in the window, web pages and e-mail
// addresses go to the desktop, anything else is ignored.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString pageUrl = QStringLiteral("qrc:/help/help.html");
    static constexpr int defaultWidth = 920, defaultHeight = 760;
    static constexpr int minimumWidth = 560, minimumHeight = 420;

    enum class LinkAction { scrollToAnchor, showPage, openOutside, ignore };
    // What a link of the page at `current` does.
    static LinkAction linkAction(const QUrl& link, const QUrl& current);
    // Whether the program carries its help page.
    static bool pageExists();

    explicit HelpWindow(Services& services, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Shows the page at `anchor` (empty: its top), bringing the window to the front.
    void showAt(const QString& anchor = {});
    // Follows a link as the window does when it is clicked.
    void follow(const QUrl& link);
    QTextBrowser* browser() const { return browser_; }
    // A picture of the page as shown.
    QImage snapshot() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Services& services_;
    QTextBrowser* browser_;
};

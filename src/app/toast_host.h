#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>

class AppShell;
class ToastView;
class QWidget;

// Shows the toast board's toast at the bottom centre of `host`, 34 pixels above its
// bottom edge (above the status bar). Every new toast gets a new view and its own
// timer: 4.5 s, or 8 s when it offers "Undo". A timer hides the toast only if it is
// still the one it was started for, so a newer toast keeps its full time and a toast
// closed by hand is never hidden again by an old timer. An error has no timer: it
// stays, with its whole text, until it is closed or a newer toast replaces it.
class ToastHost : public QObject {
    Q_OBJECT

public:
    static constexpr int bottomGap = 34;

    ToastHost(AppShell& app, QWidget* host);

    ToastView* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    AppShell& app_;
    QWidget* host_;
    QPointer<ToastView> view_;
};

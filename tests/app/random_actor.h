#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <random>

class QWidget;

// Plays a user who does random things to a window, as input events at widget positions:
// clicks and double clicks on what is visible, keys to the focused widget (Tab, Return,
// Escape, Delete, Ctrl+Z, Ctrl+N, Ctrl+Shift+B, Ctrl+1…8, arrows, zoom), typed words,
// wheel turns, drags, window resizes and pauses. Input goes where a user's would: to an open
// menu, else to the modal sheet, else (now and then) to another window of the program,
// else to the main window.
//
// Every choice comes from the random source, so a seed repeats a run as far as the
// program's own timing allows. A menu shown in a nested event loop gets a click on one of
// its items or is closed; a dialog that blocks the window in its own loop is a fault
// (dialogs open as sheets or through the services) and is rejected.
class RandomActor {
public:
    RandomActor(QWidget& window, std::mt19937_64& random);

    // Does one action and lets the program handle it. Returns what was done.
    QString act();
    // Faults met while acting, as sentences.
    const QStringList& faults() const { return faults_; }

private:
    QWidget* target();
    QWidget* pickWidget(QWidget& top);
    QPoint pickPoint(QWidget& widget);
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    QString click(QWidget& top, bool twice);
    QString key(QWidget& top);
    QString type(QWidget& top);
    QString wheel(QWidget& top);
    QString drag(QWidget& top);
    QString resize();
    QString pause();

    // Sends the events of one action, watching for loops that would block it.
    void dispatch(const std::function<void()>& send);
    void unblock();

    QWidget& window_;
    std::mt19937_64& random_;
    QTimer watchdog_;
    bool dispatching_ = false;
    bool unblocking_ = false;
    QPointer<QWidget> modalBefore_;
    QStringList faults_;
};

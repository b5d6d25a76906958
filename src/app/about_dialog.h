#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class QAbstractButton;
class QLabel;

// The about window: the program's icon, name, maker, version and build, what it is for,
// a small waveform and links to the maker's web site. Every size is fixed (it does not
// follow the zoom); its colours follow the theme. The links call `visitWebsite`.
class AboutDialog : public QWidget {
    Q_OBJECT

public:
    AboutDialog(std::function<void()> visitWebsite, QWidget* parent = nullptr);

    // "Version 1.0 (1)": the application's version ("1.0" when it has none) and build
    // ("1" when none is set in the application's "cadenzoBuild" property).
    static QString versionLine();

    const QList<QAbstractButton*>& links() const { return links_; }
    bool showsIcon() const { return icon_ != nullptr; }

private:
    void applyTheme();

    std::function<void()> visitWebsite_;
    QWidget* icon_ = nullptr;
    QList<QLabel*> secondary_;
    QLabel* description_;
    QList<QAbstractButton*> links_;
    kit::Themed themed_;
};

#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>

namespace testsupport {

// An item's text as a menu shows it: Qt reads "&&" as "&" and a single "&" as the mark of
// the access key after it, shown underlined (written "_" here: "Rights & Splits" shows as
// "Rights _ Splits").
inline QString shownTitle(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&') || i + 1 == text.size()) {
            shown += text[i];
        } else if (text[i + 1] == QLatin1Char('&')) {
            shown += text[++i];
        } else {
            shown += QLatin1Char('_');
        }
    }
    return shown;
}

// The titles of a menu's items as it shows them, its submenus' items after their own.
inline QStringList shownTitles(const QMenu& menu) {
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        titles << shownTitle(action->text());
        if (action->menu()) titles << shownTitles(*action->menu());
    }
    return titles;
}

}  // namespace testsupport

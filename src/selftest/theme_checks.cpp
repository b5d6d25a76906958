/*
 * Checks the theme list (eight entries, unique ids and names, a black and a gray theme whose
 * backgrounds differ from the steel one), then that choosing a theme through the shared UIState
 * both stores its id in the settings and applies it, and finally puts back the theme that was
 * chosen before.
 */
#include <QSet>
#include <QSettings>
#include <QStringList>

#include "selftest/store_checks.h"
#include "ui/kit/theme.h"
#include "ui/kit/ui_state.h"

namespace SelfTest {

namespace {

// Three comparisons cover every pair, so any two equal colours fail.
template <class Colour>
bool pairwiseDistinct(const Colour& a, const Colour& b, const Colour& c) {
    return a != b && a != c && b != c;
}

// Reads the stored id from QSettings directly rather than through UIState, so the persistence
// checks see what was written.
QString storedThemeID() { return QSettings().value(QLatin1String(UIState::themeKey)).toString(); }

}  // namespace

void themeChecks(const SelfTestCheck& check) {
    const std::vector<Theme>& themes = Theme::all();
    QStringList names;
    QSet<QString> ids;
    for (const Theme& theme : themes) {
        names << theme.name;
        ids.insert(theme.id);
    }
    check(QStringLiteral("8 color themes"), themes.size() == 8, names.join(QStringLiteral(", ")));
    // A duplicate id or name makes its set smaller than the list: for example, eight themes with
    // two sharing a name give a set of seven.
    check(QStringLiteral("theme IDs and names are unique"),
          size_t(ids.size()) == themes.size() &&
              size_t(QSet<QString>(names.begin(), names.end()).size()) == themes.size(),
          {});

    bool black = false;
    bool graphite = false;
    for (const Theme& theme : themes) {
        black = black || (theme.id == QStringLiteral("black") && theme.name == QStringLiteral("Black Chrome"));
        graphite =
            graphite || (theme.id == QStringLiteral("graphite") && theme.name == QStringLiteral("Graphite Gray"));
    }
    check(QStringLiteral("plain black and plain gray themes exist"), black && graphite, {});

    const Theme& blackTheme = Theme::named(QStringLiteral("black"));
    const Theme& grayTheme = Theme::named(QStringLiteral("graphite"));
    const Theme& steelTheme = Theme::named(QStringLiteral("steel"));
    check(QStringLiteral("black, gray and Mono Steel backgrounds are distinct"),
          pairwiseDistinct(blackTheme.bgTop, grayTheme.bgTop, steelTheme.bgTop) &&
              pairwiseDistinct(blackTheme.bgBottom, grayTheme.bgBottom, steelTheme.bgBottom),
          {});

    UIState& ui = UIState::shared();
    // Kept so that the user's own choice is set again once the checks have switched themes.
    const QString remembered = ui.themeID();
    ui.setThemeID(QStringLiteral("graphite"));
    check(QStringLiteral("theme choice persists"),
          storedThemeID() == QStringLiteral("graphite") && ui.theme().name == QStringLiteral("Graphite Gray"),
          ui.theme().name);
    ui.setThemeID(QStringLiteral("black"));
    // Both the in-memory theme and the stored id, resolved again through Theme::named, must give
    // the black theme.
    check(QStringLiteral("switching theme applies it"),
          ui.theme().name == QStringLiteral("Black Chrome") &&
              Theme::named(storedThemeID()).name == QStringLiteral("Black Chrome"),
          ui.theme().name);
    ui.setThemeID(remembered);
}

}  // namespace SelfTest

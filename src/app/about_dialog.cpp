/*
 * Builds the about window as one column on a themed background: an optional glowing application
 * icon, a gradient title, link buttons, the version label, a wrapped description, a synthetic
 * waveform and the credits. Two local widgets paint the title and the icon, and each reads its
 * theme while painting. The `link` lambda makes each link button, sends its click to
 * `visitWebsite_` and records it in `links_`. `applyTheme` colours the labels in `secondary_` and
 * the description; it runs once in the constructor and again from the callback given to `themed_`.
 */
#include "app/about_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/website.h"
#include "ui/kit/fonts.h"
#include "ui/kit/link_button.h"
#include "ui/kit/paint.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_keeper.h"
#include "ui/kit/waveform_peaks.h"
#include "ui/kit/waveform_view.h"

namespace {

// The window's fixed width. The constructor derives the height from it once the layout is built.
constexpr int kWidth = 420;

// Text drawn with the accent gradient, at a fixed size.
class GradientTitle : public QWidget {
public:
    GradientTitle(const QString& text, const QFont& font, QWidget* parent)
        : QWidget(parent), text_(text), font_(font), themed_(this) {
        const QFontMetrics metrics(font_);
        // The size is fixed from the text measured once: its advance plus 4 pixels, and one line
        // of the font in height.
        setFixedSize(metrics.horizontalAdvance(text_) + 4, metrics.height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient is built from the current rect and theme on each paint, so a theme change
        // shows on the next repaint.
        kit::paint::gradientText(p, rect(), text_, font_, themed_.theme().accentGradient(rect()));
    }

private:
    QString text_;
    QFont font_;
    kit::Themed themed_;
};

// The application icon at 112 × 112 with a glow in the theme's colour.
class GlowingIcon : public QWidget {
public:
    GlowingIcon(const QIcon& icon, QWidget* parent) : QWidget(parent), icon_(icon), themed_(this) {
        // The 112-pixel icon plus a 20-pixel margin on every side, which leaves room for the glow.
        setFixedSize(112 + 40, 112 + 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect iconRect(20, 20, 112, 112);
        // The shadow is painted first so the icon lies over it. Its rect is inset 10 pixels inside
        // the icon (30 to 122 on each axis) and spreads out with a radius of 24.
        kit::paint::glassShadow(p, QRectF(iconRect).adjusted(10, 10, -10, -10), 24, true, themed_.theme());
        icon_.paint(&p, iconRect);
    }

private:
    QIcon icon_;
    kit::Themed themed_;
};

}  // namespace

QString AboutDialog::versionLine() {
    const QString version = QCoreApplication::applicationVersion();
    // The check on the instance lets this static work before a QCoreApplication exists; in that
    // case the build falls back to "1".
    const QString build =
        QCoreApplication::instance() ? QCoreApplication::instance()->property("cadenzoBuild").toString() : QString();
    // For example, version "2.3" with no build property gives "Version 2.3 (2.3 → 1)", that is,
    // "Version 2.3 (1)".
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("1.0") : version) + QStringLiteral(" (") +
           (build.isEmpty() ? QStringLiteral("1") : build) + QLatin1Char(')');
}

AboutDialog::AboutDialog(std::function<void()> visitWebsite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      visitWebsite_(std::move(visitWebsite)),
      themed_(this, {}, [this] { applyTheme(); }) {
    setWindowTitle(QStringLiteral("About Vorlix Cadenzo"));
    setObjectName(QStringLiteral("about"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BackgroundWidget(this);
    outer->addWidget(background);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(14);

    const QIcon appIcon = QApplication::windowIcon();
    // The icon widget exists only when the application has a window icon, so `icon_` stays null
    // otherwise and `showsIcon` reports false.
    if (!appIcon.isNull()) {
        icon_ = new GlowingIcon(appIcon, background);
        column->addWidget(icon_, 0, Qt::AlignHCenter);
    }
    column->addWidget(new GradientTitle(QStringLiteral("Vorlix Cadenzo"),
                                        kit::fonts::font(24, kit::Weight::heavy, kit::Design::rounded), background),
                      0, Qt::AlignHCenter);
    // Each link is centred and ignores zoom, whatever style is passed in. Every link opens the
    // same `visitWebsite_`, whatever its text.
    const auto link = [&](const QString& text, LinkButton::Style style, QLayout* into) {
        style.alignment = Qt::AlignHCenter;
        style.followsZoom = false;  // the window keeps its size at every zoom
        auto* button = new LinkButton(text, style, background);
        button->setToolTip(Website::url().toString());
        connect(button, &QAbstractButton::clicked, this, [this] { visitWebsite_(); });
        into->addWidget(button);
        into->setAlignment(button, Qt::AlignHCenter);
        links_.append(button);
    };
    link(QStringLiteral("by Quorvane · Vorlix"), {.size = 13, .weight = kit::Weight::semibold}, column);

    auto* version = new QLabel(versionLine(), background);
    version->setFont(kit::fonts::font(12));
    version->setAlignment(Qt::AlignCenter);
    secondary_.append(version);
    column->addWidget(version);

    description_ =
        new QLabel(QStringLiteral("The catalog, rights and royalties database for independent artists, "
                                  "producers and labels — every song, split, deal and dollar in one catalog."),
                   background);
    description_->setFont(kit::fonts::font(12));
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignCenter);
    description_->setFixedWidth(340);
    column->addWidget(description_, 0, Qt::AlignHCenter);

    auto* wave = new WaveformView(background);
    wave->setPeaks(kit::peaks::synthetic(QStringLiteral("about"), 60, 8));
    wave->setFixedHeight(30);
    auto* waveRow = new QHBoxLayout;
    waveRow->setContentsMargins(30, 0, 30, 0);
    waveRow->addWidget(wave);
    column->addLayout(waveRow);

    auto* credits = new QVBoxLayout;
    credits->setSpacing(3);
    auto* createdBy = new QLabel(QStringLiteral("Created by"), background);
    createdBy->setFont(kit::fonts::font(10));
    createdBy->setAlignment(Qt::AlignCenter);
    secondary_.append(createdBy);
    credits->addWidget(createdBy);
    link(QStringLiteral("Quorvane"), {.size = 13, .weight = kit::Weight::semibold}, credits);
    link(Website::url().toString(), {.size = 11}, credits);
    column->addLayout(credits);

    // This needs the labels to exist first: it dereferences `description_` and colours every label
    // in `secondary_`.
    applyTheme();
    // The height follows the content at the fixed width (the description wraps).
    setFixedWidth(kWidth);
    // The height is computed at 420 wide, because the description wraps at 340. A longer
    // description gives a taller window, not a clipped one.
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
    ScreenKeeper::keep(*this);
}

void AboutDialog::applyTheme() {
    const Theme& theme = themed_.theme();
    // Secondary labels (the version and "Created by") take the theme's `text2`, while the
    // description takes the main `text` colour.
    for (QLabel* label : secondary_) kit::setTextColor(label, theme.text2);
    kit::setTextColor(description_, theme.text);
    update();
}

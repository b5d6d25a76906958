#pragma once

#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/kit/paint.h"
#include "ui/kit/panels.h"
#include "ui/kit/themed.h"

class QBoxLayout;
class QAbstractButton;

// A health score (0 to 100) as a ring that fills in proportion, coloured ok from 85,
// warn from 60 and danger below, with the number inside. A newly shown ring sweeps up
// over 0.8 s; a score change moves the arc over 0.5 s (colour and number at once).
// Tooltip: "Metadata health N%". Without a score (not known yet) only the empty track shows.
class HealthRing : public QWidget {
    Q_OBJECT

public:
    explicit HealthRing(int score, QWidget* parent = nullptr, double size = 26, double lineWidth = 3,
                        bool showLabel = true);

    int score() const { return score_; }
    bool hasScore() const { return hasScore_; }
    void setScore(int score);
    // Shows no score until the next setScore().
    void clearScore();
    // The drawn fraction of the turn right now.
    double shown() const { return shown_; }
    QColor color() const { return kit::paint::healthColor(score_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sweepTo(double target, int durationMs);

    int score_;
    bool hasScore_ = true;
    kit::paint::RingLook look_;
    double shown_ = 0;
    QVariantAnimation sweep_;
    kit::Themed themed_;
};

// A glass tile with a symbol and an upper-case title, one large gradient value and an
// optional detail line. Its size hint has room for all of them whole. In less room the value
// shrinks to fit; a figure (kit::paint::isFigure) never ends in "…" (the tile asks for room
// for it at half size at least), a name is shortened below half size. A figure in the
// detail line shrinks too; the title and words are shortened.
class StatTile : public GlassPanel {
    Q_OBJECT

public:
    StatTile(const QString& title, const QString& value, QWidget* parent = nullptr, const QString& detail = {},
             const QString& symbol = QStringLiteral("sparkles"));

    void setValue(const QString& value);
    void setDetail(const QString& detail);
    void setTitle(const QString& title);
    const QString& value() const { return value_; }
    const QString& detail() const { return detail_; }
    // The title as shown (upper case).
    QString shownTitle() const { return title_.toUpper(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A detail of words too long for the tile's width takes the lines it needs (up to three).
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The height with `detailLines` lines of detail.
    double heightWith(int detailLines) const;
    // The lines the detail takes at `width`: more than one for words only.
    int detailLines(double width) const;
    // The texts changed: measure them afresh.
    void forgetMeasures();

    QString title_, value_, detail_, symbol_;
    // A layout pass asks for the size hint and the height at a width many times: the texts
    // are measured once per change of a text or of the zoom.
    struct Measures {
        double zoom = 0;
        std::optional<QSize> hint;
        int width = -1, height = 0;  // the last heightForWidth()
    };
    mutable Measures measures_;
    // The measures, forgotten first when the zoom changed since they were taken.
    Measures& measuresAtZoom() const;
    kit::Themed themed_;
};

// Stat tiles side by side sharing the width equally, `spacing` design points apart. When a
// share is too narrow for a tile's title, value and detail whole, the tiles go on even
// lines (four: two and two, then one a line). Height follows the width.
class TileRow : public QWidget {
    Q_OBJECT

public:
    explicit TileRow(const QList<StatTile*>& tiles, QWidget* parent = nullptr, double spacing = 10);
    // How many tiles each line holds now.
    int perLine() const;

private:
    double spacing_;
    kit::Themed themed_;
};

// A screen's large heading (26 heavy, text → accent gradient) with an optional subtitle.
// The subtitle is shortened with "…" when the title is narrower than its size hint (down to
// leastWidth() in the kit's headers).
class SectionTitle : public QWidget {
    Q_OBJECT

public:
    explicit SectionTitle(const QString& title, QWidget* parent = nullptr, const QString& subtitle = {});

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // A subtitle that wraps goes on as many lines as the width needs (the height follows the
    // width) instead of being shortened on one.
    void setSubtitleWraps(bool wraps);
    // The least width that shortens nothing a reader needs whole: the heading, and a subtitle
    // that tells a count ("Showing 3 of 12 songs"), for a figure is never shortened; a
    // subtitle of words alone may be. A subtitle that wraps is never shortened: the least
    // width holds it on two lines, no word cut.
    int leastWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The height of the subtitle's lines at `width` (wrapped when it wraps).
    double subtitleHeight(double width) const;
    // The least width at which the subtitle, wrapped, takes no more than `lines` lines.
    int wrappedWidth(int lines) const;

    QString title_, subtitle_;
    bool wraps_ = false;
    kit::Themed themed_;
};

// What a screen or list shows when it has nothing: a glowing symbol, a title, a
// message and a row of actions (the first prominent, the rest plain), centred in all
// the space it is given.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    using Action = std::pair<QString, std::function<void()>>;

    EmptyState(const QString& symbol, const QString& title, const QString& message, QWidget* parent = nullptr,
               std::vector<Action> actions = {});

    // The action buttons, in order (for tests and keyboard focus).
    QList<QAbstractButton*> actionButtons() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMetrics();
    void applyTheme();
    void fitActions();
    void fitHeight();

    QWidget* icon_;
    QLabel* title_;
    QLabel* message_;
    QString messageText_;
    QWidget* actionRow_;
    QBoxLayout* actionLayout_;
    kit::Themed themed_;
};

#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

#include "store/health_issue.h"
#include "ui/kit/display_views.h"
#include "ui/kit/fonts.h"
#include "ui/kit/link_button.h"
#include "ui/kit/panels.h"
#include "ui/kit/themed.h"

class AppContext;
class QLabel;

// Small pieces the health and tools screens share.
namespace HealthWidgets {

// The colour of a severity: info accent2, warning warn, critical danger.
QColor severityColor(HealthIssue::Severity severity, const Theme& theme);

// A text in a zoomed size, weight and theme colour (text2 unless told otherwise).
QLabel* label(const QString& text, double size, kit::Weight weight = kit::Weight::regular,
              std::function<QColor(const Theme&)> color = {});

// A link of these screens ("Open", "Show all"): 12 medium, centred with a little room,
// in the accent unless told otherwise.
LinkButton* link(const QString& text, LinkButton::Color color = {});

// Shows the song in the library on `tab`; a song deleted since it was listed is not opened:
// the toast says so.
void openSong(AppContext& app, const QString& songId, DetailTab tab);

}  // namespace HealthWidgets

// A glass panel the whole of which can be clicked.
class ClickPanel : public GlassPanel {
    Q_OBJECT

public:
    explicit ClickPanel(QWidget* parent = nullptr, double cornerRadius = 16, bool glow = false);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A statistic tile that can be clicked and marked: a 2-point border and a soft shadow in
// the mark's colour.
class MarkTile : public StatTile {
    Q_OBJECT

public:
    MarkTile(const QString& title, const QString& value, const QString& detail, const QString& symbol,
             QWidget* parent = nullptr);
    void setMark(std::optional<QColor> color);
    const std::optional<QColor>& mark() const { return mark_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QColor> mark_;
    kit::Themed themed_;
};

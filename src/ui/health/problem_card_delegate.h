#pragma once

#include <QRectF>
#include <array>
#include <vector>

#include "ui/health/card_list.h"
#include "ui/health/problem_card_model.h"

class AppContext;

// Paints the problem cards of a ProblemCardModel and does what their parts do.
//
// A card, top to bottom, on a glass panel: the header that opens and closes it (severity
// dot, the guide's symbol, title and meaning — one line while closed, all of it while open —
// the severity and song pills and the chevron); while open, the guide (why it matters, how
// to fix it), the fix, "Open …" and batch buttons (on as many lines as the width needs),
// and one line per affected song (name, the detail, "Fix in Song"), at most 200,
// then "… and N more". Every text that does not fit is elided with "…" or wrapped.
//
// Heights are kept per card until its content, the width or the zoom changes.
class ProblemCardDelegate : public CardDelegate {
    Q_OBJECT

public:
    enum Part { header = 0, fixButton = 1, jumpButton = 2, batchButton = 3, firstLine = 100 };

    // Where each part of a card lies, for painting, clicks and the keyboard.
    struct Geometry {
        QRectF card, header, dot, symbol, title, meaning, severityPill, songsPill, chevron;
        QRectF whyLabel, why, stepsLabel;
        std::vector<QRectF> steps;
        std::vector<std::pair<Part, QRectF>> buttons;
        QRectF affectedLabel;
        std::vector<QRectF> lines, links;
        QRectF more;
        double bottom = 0;  // the row's height
    };

    // A button of an open card: which part, its words and look.
    struct Button {
        Part part;
        QString label;
        bool prominent;
        QString symbol;
    };
    // The buttons of an open card of this kind, in their order: the automatic fix
    // (prominent), "Open …" (prominent without a fix), "Batch Edit These Songs…".
    static std::vector<Button> buttons(HealthKind kind);

    ProblemCardDelegate(AppContext& app, ProblemCardModel& model, CardList* view);

    Geometry geometry(int row, const QRectF& rect) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    std::vector<CardPart> parts(const QModelIndex& index, const QRect& rect) const override;
    void activate(const QModelIndex& index, int part) override;
    bool enabled(const QModelIndex& index, int part) const override;

signals:
    // The header was activated: the screen opens or closes the card.
    void toggled(HealthTally::GroupKey key);

private:
    struct Height {
        quint64 version = 0;
        int width = -1;
        double zoom = 0;
        int height = 0;
    };
    double zoom() const;
    int cardWidth() const;
    void runFix(int row);

    AppContext& app_;
    ProblemCardModel& model_;
    CardList* view_;
    // By group (kind and severity).
    mutable std::array<Height, size_t(kHealthKindCount) * 3> heights_{};
};

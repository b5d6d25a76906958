/*
 * Builds the registration type step: one clickable ModeCard per registration mode, then a scope
 * combo box and an include-registered check box, all kept in step with a shared PrepSession. User
 * actions only call into the session (chooseMode, setScope, setIncludeRegistered). The session's
 * choicesChanged and dayChanged signals come back through follow and followDay, which set each
 * card's mark, the combo index, the check state and each card's fee line. ModeCard paints its own
 * rounded background from its selected, hovered and focused state. Both classes give applyMetrics
 * to their kit::Themed member as its callback and also call it once when constructed.
 */
#include "ui/registration/type_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/kit/badges.h"
#include "ui/kit/flow_layout.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_widgets.h"

using prep::TextLabel;
using prep::Tone;

namespace {

// Symbol names for the selection mark. setSelected switches mark_ between them, using the accent
// tone when selected and text2 otherwise.
const QString kSelected = QStringLiteral("largecircle.fill.circle");
const QString kUnselected = QStringLiteral("circle");

}  // namespace

// themed_ is declared after row_, text_ and nameRow_, so those layouts exist before the Themed
// member that holds the applyMetrics callback. mark_ starts on kUnselected to agree with selected_
// being false.
ModeCard::ModeCard(RegMode mode, QWidget* parent)
    : QAbstractButton(parent),
      mode_(mode),
      mark_(new prep::Symbol(kUnselected, 14, Tone::text2)),
      fees_(new TextLabel({}, {.size = 10.5, .weight = kit::Weight::semibold, .tone = Tone::accent2, .wrap = false})),
      row_(new QHBoxLayout(this)),
      text_(new QVBoxLayout),
      nameRow_(new FlowLayout),
      themed_(this, [this] { applyMetrics(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repainted as the pointer enters and leaves
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(RegModes::id(mode));
    nameRow_->addWidget(new TextLabel(RegModes::id(mode), {.size = 13, .weight = kit::Weight::bold, .wrap = false}));
    if (mode == RegMode::automatic) nameRow_->addWidget(new Pill(QStringLiteral("Recommended"), nullptr, Theme::ok()));
    // fees_ starts empty. Its text arrives through showFees, which TypeChooser calls from
    // followDay.
    nameRow_->addWidget(fees_);
    text_->setContentsMargins(0, 0, 0, 0);
    text_->addLayout(nameRow_);
    text_->addWidget(new TextLabel(RegModes::headline(mode), {.size = 11.5}));
    text_->addWidget(
        new TextLabel(QStringLiteral("Limits: ") + RegModes::limits(mode), {.size = 10.5, .tone = Tone::text2}));
    row_->addWidget(mark_, 0, Qt::AlignTop);
    row_->addWidget(new prep::Symbol(RegModes::symbol(mode), 14, std::nullopt, nullptr, 20), 0, Qt::AlignTop);
    row_->addLayout(text_, 1);
    // The whole card is the button: its parts take no clicks of their own.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyMetrics();
}

void ModeCard::setSelected(bool selected) {
    // follow sets every card on each choicesChanged. Cards whose state has not changed return here
    // without a repaint.
    if (selected == selected_) return;
    selected_ = selected;
    mark_->set(selected ? kSelected : kUnselected, selected ? Tone::accent : Tone::text2);
    update();
}

void ModeCard::showFees(const Date& today) { fees_->showText(RegModes::feeText(mode_, today)); }

QString ModeCard::fees() const { return fees_->text(); }

void ModeCard::applyMetrics() {
    row_->setContentsMargins(themed_.ui().pad(10));
    row_->setSpacing(themed_.zi(10));
    text_->setSpacing(themed_.zi(2));
    nameRow_->setFlowSpacing(themed_.zi(8));
}

void ModeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const double radius = themed_.z(10);
    // The half-pixel inset puts the one-pixel border on pixel centres, so the widget's edge does
    // not cut it.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Fill alpha is 0.14 accent when selected, 0.04 white at rest and 0.07 white when hovered.
    // Hovering a selected card leaves it at 0.14.
    QColor fill = selected_ ? theme.accent : QColor(Qt::white);
    fill.setAlphaF(selected_ ? 0.14f : 0.04f);
    if (underMouse() && !selected_) fill.setAlphaF(0.07f);
    p.setBrush(fill);
    if (selected_) {
        QColor border = theme.accent;
        border.setAlphaF(0.6f);
        p.setPen(QPen(border, 1));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        QColor ring = theme.accent2;
        ring.setAlphaF(0.5f);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ring, 1.5));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
}

TypeChooser::TypeChooser(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      scope_(new QComboBox),
      include_(new QCheckBox(QStringLiteral("Include songs already registered or filed"))),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    for (const RegMode mode : RegModes::allCases()) {
        auto* card = new ModeCard(mode);
        // A click only tells the session. The card's mark changes when choicesChanged comes back
        // through follow.
        connect(card, &QAbstractButton::clicked, this, [this, mode] { session_.chooseMode(mode); });
        cards_.push_back(card);
        column_->addWidget(card);
    }
    // Items are added in RegScopes::allCases order, so a combo index is a position in that list
    // both ways: activated maps an index to a scope, and follow maps the session's scope back to
    // an index.
    for (const RegScope scope : RegScopes::allCases()) scope_->addItem(RegScopes::id(scope));
    scope_->setAccessibleName(QStringLiteral("Cover"));
    auto* picker = new QWidget;
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(new TextLabel(QStringLiteral("Cover"), {.size = 13, .wrap = false}));
    pickerRow->addWidget(scope_);
    auto* options = new QWidget;
    auto* flow = new FlowLayout(options);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(picker);
    flow->addWidget(include_);
    column_->addWidget(options);

    connect(scope_, &QComboBox::activated, this,
            [this](int index) { session_.setScope(RegScopes::allCases()[size_t(index)]); });
    connect(include_, &QCheckBox::toggled, this, [this](bool on) { session_.setIncludeRegistered(on); });
    connect(&session_, &PrepSession::choicesChanged, this, &TypeChooser::follow);
    connect(&session_, &PrepSession::dayChanged, this, &TypeChooser::followDay);
    applyMetrics();
    // Fills the widgets from the session once, because the signals only report later changes.
    follow();
    followDay();
}

void TypeChooser::followDay() {
    const Date today = session_.now();
    for (ModeCard* card : cards_) card->showFees(today);
}

void TypeChooser::follow() {
    for (ModeCard* card : cards_) card->setSelected(card->mode() == session_.mode());
    const auto& scopes = RegScopes::allCases();
    const int index = int(std::find(scopes.begin(), scopes.end(), session_.scope()) - scopes.begin());
    // Both setters run under signal blockers, so showing the session's state does not emit signals
    // that would call back into the session.
    const QSignalBlocker blockScope(scope_);
    scope_->setCurrentIndex(index);
    const QSignalBlocker blockInclude(include_);
    include_->setChecked(session_.includeRegistered());
}

void TypeChooser::applyMetrics() {
    column_->setSpacing(themed_.zi(8));
    // Relies on include_ still sitting in the options widget whose layout is the FlowLayout made
    // in the constructor.
    auto* flow = static_cast<FlowLayout*>(include_->parentWidget()->layout());
    flow->setFlowSpacing(themed_.zi(10));
    scope_->parentWidget()->layout()->setSpacing(themed_.zi(6));
    // The picker with its caption stays within 330 points.
    const int caption = scope_->parentWidget()->layout()->itemAt(0)->sizeHint().width();
    scope_->setMaximumWidth(std::max(themed_.zi(120), themed_.zi(330) - caption - themed_.zi(6)));
}

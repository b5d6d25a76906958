/*
 * Dims the parent window with a translucent layer and centres a card holding a spinner, the busy
 * message, an optional progress bar and a Cancel button. BusyOverlay::follow() reads AppState each
 * time busyChanged fires: it hides the overlay when no message is set, or else fills in the card
 * and shows the overlay over the whole parent. An event filter on the parent keeps the overlay and
 * card sized and centred as the parent resizes. The progress bar holds a reference to the
 * overlay's progress_ and reads it on every paint.
 */
#include "app/busy_overlay.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/core/app_state.h"
#include "ui/kit/buttons.h"
#include "ui/kit/panels.h"

namespace {

// An indeterminate spinner: an accent arc turning once a second (still when animations
// are off, so pictures are steady).
class Spinner : public QWidget {
public:
    // Each 16 ms tick adds 6 degrees, so one full turn takes 60 ticks, about 960 ms.
    explicit Spinner(QWidget* parent) : QWidget(parent), themed_(this) {
        setFixedSize(32, 32);
        timer_.setInterval(16);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 6) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the spinner is shown and animations are on; with animations off
    // angle_ stays 0 and the arc is drawn in the same place on every paint.
    void showEvent(QShowEvent*) override {
        if (kit::animationsEnabled()) timer_.start();
    }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        QColor track = themed_.theme().text2;
        track.setAlphaF(0.25);
        p.setPen(QPen(track, 3));
        p.drawEllipse(r);
        p.setPen(QPen(QBrush(themed_.theme().accentGradient(r)), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arc angles in sixteenths of a degree, counterclockwise from 3 o'clock.
        // Starting at 90 − angle_ puts the head at 12 o'clock when angle_ is 0 and moves it
        // clockwise as angle_ grows. The negative span draws 100 degrees clockwise from there.
        p.drawArc(r, (90 - angle_) * 16, -100 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
    kit::Themed themed_;
};

// The operation's progress as a thin accent bar.
class ProgressBar : public QWidget {
public:
    // progress_ refers to the overlay's own field, so the bar has nothing to update itself;
    // whoever changes that field must call update() on the bar.
    ProgressBar(QWidget* parent, const double& progress) : QWidget(parent), progress_(progress), themed_(this) {
        setFixedHeight(4);
        setMinimumWidth(200);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = themed_.theme().text2;
        track.setAlphaF(0.2);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 2, 2);
        // The filled width is the clamped fraction of the full width: at progress 0.5 a 200 px bar
        // fills 100 px, and a negative value fills nothing.
        const QRectF done(0, 0, width() * std::clamp(progress_, 0.0, 1.0), height());
        p.setBrush(themed_.theme().accentGradient(rect()));
        p.drawRoundedRect(done, 2, 2);
    }

private:
    const double& progress_;
    kit::Themed themed_;
};

}  // namespace

// The themed_ callbacks re-run applyMetrics() when the zoom or metrics change and recolour the
// message when the theme changes.
BusyOverlay::BusyOverlay(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      card_(new GlassPanel(this, 18, true)),
      spinner_(new Spinner(card_)),
      message_(new QLabel(card_)),
      bar_(new ProgressBar(card_, progress_)),
      cancel_(new NeonButton(QStringLiteral("Cancel"), card_, false)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { kit::setTextColor(message_, themed_.theme().text); }) {
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(14);
    layout->addWidget(spinner_, 0, Qt::AlignHCenter);
    layout->addWidget(message_, 0, Qt::AlignHCenter);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    message_->setAlignment(Qt::AlignCenter);
    kit::setTextColor(message_, themed_.theme().text);
    // Cancel only asks AppState to cancel; the overlay goes away only when busyChanged reports
    // that the message has been cleared.
    connect(cancel_, &QAbstractButton::clicked, &state_, &AppState::requestBusyCancel);
    connect(&state_, &AppState::busyChanged, this, &BusyOverlay::follow);
    // Covers its parent whatever its size.
    parent->installEventFilter(this);
    // Strong focus lets follow() take the keyboard focus, so key presses do not reach the widgets
    // beneath while the overlay is up.
    setFocusPolicy(Qt::StrongFocus);
    applyMetrics();
    // The first follow() hides the overlay when nothing is busy, or shows it at once when an
    // operation is already running.
    follow();
}

QString BusyOverlay::message() const { return message_->text(); }

void BusyOverlay::applyMetrics() {
    message_->setFont(themed_.ui().font(13, kit::Weight::medium));
    place();
}

void BusyOverlay::follow() {
    const std::optional<QString>& busy = state_.busy();
    if (!busy) {
        hide();
        return;
    }
    message_->setText(*busy);
    // A missing progress becomes -1, which both hides the bar and is what shownProgress() reports.
    progress_ = state_.busyProgress().value_or(-1);
    bar_->setVisible(progress_ >= 0);
    bar_->update();
    cancel_->setVisible(state_.busyCancellable());
    // Geometry, raising and focus are set only when the overlay appears; later message changes
    // while it is already visible only refill the card and re-centre it.
    if (!isVisible()) {
        setGeometry(parentWidget()->rect());
        raise();
        show();
        setFocus();  // keys go nowhere beneath
    }
    place();
}

void BusyOverlay::place() {
    card_->adjustSize();
    // The card is at least 260 px wide. In an 800×600 overlay, a card 300×180 lands at (250, 210).
    const QSize size = card_->sizeHint().expandedTo(QSize(260, 0));
    card_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Only the parent's resizes matter; returning the base result passes every event on unchanged.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Black at alpha int(0.45 × 255) = 114 dims everything beneath.
    p.fillRect(rect(), QColor(0, 0, 0, int(0.45 * 255)));
    // The card's glass has no window background of its own behind it here: give it one.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor backing = themed_.theme().bgMid;
    backing.setAlphaF(0.92);
    p.setBrush(backing);
    p.drawRoundedRect(QRectF(card_->geometry()), card_->radiusPx(), card_->radiusPx());
}

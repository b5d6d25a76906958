#include "ui/kit/screen_page.h"

#include <QVBoxLayout>

#include "ui/kit/panels.h"

namespace {

// Holds the content: it asks for its minimum height only, so that a short view scrolls only
// when the content could not have that, and takes whatever height is left beyond it.
class LeastHeight : public QWidget {
public:
    explicit LeastHeight(QWidget* content) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(content);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), minimumSizeHint().height()); }
};

}  // namespace

ScreenPage::ScreenPage(QWidget* parent)
    : QScrollArea(parent),
      page_(new PanelHost),
      column_(new QVBoxLayout(page_)),
      themed_(this, [this] { applyMetrics(); }) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setWidget(page_);
    page_->setAutoFillBackground(false);  // after setWidget(), which switches it on: the background shows through
    applyMetrics();
}

void ScreenPage::addPart(QWidget* part) { column_->addWidget(part); }

void ScreenPage::setContent(QWidget* content) { column_->addWidget(new LeastHeight(content), 1); }

void ScreenPage::applyMetrics() {
    column_->setContentsMargins(themed_.ui().pad(18, 14, 18, 10));
    column_->setSpacing(themed_.zi(12));
}

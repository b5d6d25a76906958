#include "app/catalog_opening.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/parallel.h"
#include "ui/kit/themed.h"
#include "ui/kit/ui_state.h"

namespace CatalogOpening {

const char* const windowName = "catalogOpeningWindow";

QString waitingText() { return QStringLiteral("Waiting for another program to let go of the catalog…"); }

namespace {

// Stands in for the main window while the opening waits; closing it ends the program once
// the opening returns.
class OpeningWaitWindow : public QWidget {
public:
    OpeningWaitWindow()
        : text_(new QLabel(waitingText(), this)),
          themed_(
              this, [this] { applyMetrics(); }, [this] { kit::setTextColor(text_, themed_.theme().text); }) {
        setObjectName(QLatin1String(windowName));
        setWindowTitle(QStringLiteral("Cadenzo"));
        // Closing it ends the program, but only once the opening has returned.
        setAttribute(Qt::WA_QuitOnClose, false);
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(true);
        text_->setAlignment(Qt::AlignCenter);
        auto* column = new QVBoxLayout(this);
        column->addWidget(text_);
        applyMetrics();
        kit::setTextColor(text_, themed_.theme().text);
    }
    bool closedByUser() const { return closed_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        closed_ = true;
        event->accept();
    }

private:
    void applyMetrics() {
        layout()->setContentsMargins(themed_.ui().pad(28, 24, 28, 24));
        text_->setFont(themed_.ui().font(13, kit::Weight::medium));
        setMinimumWidth(themed_.zi(380));
    }

    QLabel* text_;
    kit::Themed themed_;
    bool closed_ = false;
};

// What the opening thread hands the main thread.
struct Outcome {
    std::mutex mutex;
    std::optional<CatalogStore::Opened> opened;
    std::exception_ptr failure;
};

}  // namespace

std::optional<CatalogStore::Opened> open(const QString& folder) {
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    bool ended = false;
    std::unique_ptr<OpeningWaitWindow> window;
    // Both are posted to the loop, which runs until the end has arrived; the loop lives
    // until then, so what is posted to it always finds it.
    QEventLoop* const to = &loop;
    const auto showWaiting = [&window] {
        if (window) return;
        window = std::make_unique<OpeningWaitWindow>();
        window->show();
    };
    const auto end = [&loop, &ended] {
        ended = true;
        loop.quit();
    };
    Parallel::detachWaiting([outcome, folder, to, showWaiting, end] {
        const auto waiting = [to, showWaiting] { QMetaObject::invokeMethod(to, showWaiting, Qt::QueuedConnection); };
        std::optional<CatalogStore::Opened> opened;
        std::exception_ptr failure;
        try {
            opened = CatalogStore::openFiles(folder, waiting);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(outcome->mutex);
            outcome->opened = std::move(opened);
            outcome->failure = failure;
        }
        QMetaObject::invokeMethod(to, end, Qt::QueuedConnection);
    });
    // The application quitting (its last window closed elsewhere) ends every loop: this one
    // runs again until the opening has ended.
    while (!ended) loop.exec();
    const bool closed = window && window->closedByUser();
    window.reset();
    std::lock_guard lock(outcome->mutex);
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    if (closed) return std::nullopt;
    return std::move(outcome->opened);
}

}  // namespace CatalogOpening

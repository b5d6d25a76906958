/*
 * Shows one song's credits as rows split into writers and other contributors, with a split meter
 * and the buttons that add, divide and export. `refresh` reads the store, keeps the writers for
 * `splitEvenly`, feeds the meter and rebuilds both lists through `fillRows`. It runs at
 * construction and whenever the store reports a change to this song's credits. Each `CreditRow`
 * holds a copy of its credit and emits it on Edit or Remove. The tab answers by opening a
 * `CreditEditor` or asking before removing. Rows are never changed in place; they are rebuilt from
 * the store.
 */
#include "ui/inspector/credits_tab.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/catalog_actions.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "model/fmt.h"
#include "model/split_rules.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "store/store_edit.h"
#include "ui/inspector/credit_editor.h"
#include "ui/inspector/split_meter.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/paint.h"
#include "ui/kit/symbol_view.h"

namespace {

// The writer's share in a larger bold face filled with the accent gradient.
class ShareLabel : public QWidget {
public:
    // The size is fixed so the share keeps its full width beside a name that grows.
    ShareLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text), themed_(this) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Width is the text's advance rounded up plus 2 pixels, and height is the font's line
        // height rounded up. The gradient-filled text is then painted across the whole rect.
        const QFontMetricsF m(font16());
        return QSize(int(std::ceil(m.horizontalAdvance(text_))) + 2, int(std::ceil(m.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        kit::paint::gradientText(p, r, text_, font16(), themed_.theme().accentGradient(r));
    }

private:
    QFont font16() const { return themed_.ui().font(16, kit::Weight::bold, kit::Design::rounded); }
    QString text_;
    kit::Themed themed_;
};

// Builds a heading row with the buttons moved into it. The heading takes all the spare width, so
// the buttons sit at the right.
QWidget* header(const QString& title, const QList<QWidget*>& buttons, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    auto* heading = new NoteLabel(title, 14, host, kit::Weight::bold, [](const Theme& t) { return t.text; });
    heading->setWordWrap(true);  // beside the buttons in a narrow pane, on two lines
    row->addWidget(heading, 1);
    for (QWidget* button : buttons) {
        button->setParent(host);
        row->addWidget(button);
    }
    return host;
}

}  // namespace

// ---- CreditRow -----------------------------------------------------------------------

CreditRow::CreditRow(const Credit& credit, QWidget* parent)
    : QWidget(parent), credit_(credit), themed_(this, [this] { applyMetrics(); }) {
    // A credit's role decides everything that differs between writers and others here: the icon,
    // the society, IPI and publisher details, and the share label.
    const bool writer = credit_.isWriter();
    auto* icon = new SymbolView(writer ? QStringLiteral("pencil.and.outline") : QStringLiteral("slider.horizontal.3"),
                                18, std::nullopt, this, 22);
    icon->setGradient(SymbolView::Gradient::diagonal);
    icon_ = icon;
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(new NoteLabel(credit_.name.isEmpty() ? QStringLiteral("Unnamed") : credit_.name, 13, this,
                                  kit::Weight::semibold, [](const Theme& t) { return t.text; }));
    // In a narrow pane (stacked under the table at a large zoom) the details go on more
    // lines rather than run past the row.
    auto* detailsBox = new QWidget(this);
    details_ = new FlowLayout(detailsBox);
    details_->setContentsMargins(0, 0, 0, 0);
    details_->setCentredLines(true);
    details_->addWidget(new NoteLabel(credit_.role, 11, detailsBox));
    if (writer) {
        // A society of "None", the default `newCredit` gives non-writer roles, shows no pill, just
        // as an empty one does.
        if (!credit_.pro.isEmpty() && credit_.pro != QLatin1String("None"))
            details_->addWidget(new Pill(credit_.pro, detailsBox));
        if (!credit_.ipi.isEmpty())
            details_->addWidget(new NoteLabel(QStringLiteral("IPI ") + credit_.ipi, 11, detailsBox));
        if (!credit_.publisher.isEmpty())
            details_->addWidget(new NoteLabel(QStringLiteral("· ") + credit_.publisher, 11, detailsBox));
    }
    text->addWidget(detailsBox);

    auto* row = new QHBoxLayout(this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addLayout(text, 1);
    // The share shows only for writers; other contributors' `split` is not shown.
    if (writer) row->addWidget(new ShareLabel(Fmt::percent(credit_.split), this), 0, Qt::AlignVCenter);
    auto* edit = new IconButton(QStringLiteral("pencil"), QStringLiteral("Edit"), this);
    auto* remove = new IconButton(QStringLiteral("trash"), QStringLiteral("Remove"), this);
    row->addWidget(edit, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    // Both buttons emit the copy the row was built from. Because `refresh` rebuilds the rows after
    // each change it sees, that copy matches the store as of the last rebuild.
    connect(edit, &QAbstractButton::clicked, this, [this] { emit editRequested(credit_); });
    connect(remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(credit_); });
    applyMetrics();
}

// Runs from the constructor and again from the themed callback, so margins and spacing follow the
// zoom. It relies on `layout()` being the row's `QHBoxLayout` set in the constructor.
void CreditRow::applyMetrics() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(themed_.ui().pad(10));
    row->setSpacing(themed_.zi(10));
    details_->setFlowSpacing(themed_.zi(6));
}

void CreditRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A faint rounded backdrop whose corner radius scales with the zoom, e.g. 10 at zoom 1.
    const double r = themed_.z(10);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.04f));
}

void CreditRow::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepting the event keeps it from reaching the tab as well.
    event->accept();
    emit editRequested(credit_);
}

// ---- CreditsTab ----------------------------------------------------------------------

CreditsTab::CreditsTab(AppContext& app, const QString& songId, QWidget* parent)
    : FormColumn(16, parent),
      app_(app),
      songId_(songId),
      meter_(new SplitMeter),
      splitEvenly_(NeonButton::make(QStringLiteral("Split Evenly"), false)),
      addWriter_(NeonButton::make(QStringLiteral("Add Writer"), true, QStringLiteral("plus"))),
      addCredit_(NeonButton::make(QStringLiteral("Add Credit"), false, QStringLiteral("plus"))),
      splitSheet_(NeonButton::make(QStringLiteral("Create Split Sheet PDF…"), false, QStringLiteral("doc.richtext"))),
      noWriters_(
          new NoteLabel(QStringLiteral("No writers yet. Add every songwriter with their share of the composition "
                                       "— shares must total 100%."),
                        12)),
      noOthers_(new NoteLabel(
          QStringLiteral("Add producers, mix and mastering engineers, featured performers and musicians."), 12)),
      writers_(new QWidget),
      others_(new QWidget) {
    noWriters_->setWordWrap(true);
    noOthers_->setWordWrap(true);
    // Both boxes get a layout at once because `fillRows` uses `box->layout()` without checking it.
    for (QWidget* box : {writers_, others_}) {
        auto* list = new QVBoxLayout(box);
        list->setContentsMargins(0, 0, 0, 0);
    }
    auto* othersHeader = header(QStringLiteral("Producers, engineers & performers"), {addCredit_}, this);
    // These gaps use the zoom at construction and are not updated afterwards.
    othersHeader->setContentsMargins(0, UIState::shared().zi(6), 0, 0);
    auto* exportRow = new QWidget;
    auto* exportBox = new QHBoxLayout(exportRow);
    exportBox->setContentsMargins(0, UIState::shared().zi(6), 0, 0);
    splitSheet_->setParent(exportRow);
    exportBox->addWidget(splitSheet_);
    exportBox->addStretch(1);

    add(meter_);
    add(header(QStringLiteral("Songwriters"), {splitEvenly_, addWriter_}, this));
    add(noWriters_);
    add(writers_);
    add(othersHeader);
    add(noOthers_);
    add(others_);
    add(exportRow);

    // A new writer starts with what is left of 100. A meter total of 70 gives 30; a total of 120
    // gives 0 rather than −20.
    connect(addWriter_, &QAbstractButton::clicked, this,
            [this] { edit(newCredit(QStringLiteral("Writer"), std::max(0.0, 100.0 - meter_->total()))); });
    // Other contributors start with a share of 0.
    connect(addCredit_, &QAbstractButton::clicked, this, [this] { edit(newCredit(QStringLiteral("Producer"), 0)); });
    connect(splitEvenly_, &QAbstractButton::clicked, this, &CreditsTab::splitEvenly);
    connect(splitSheet_, &QAbstractButton::clicked, this, [this] { app_.actions().exportSplitSheet(songId_); });
    // Only changes that affect this song and touch credits, or report `all`, rebuild the rows.
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (change.affects(songId_) && (change.touches(RecordKind::credits) || change.all)) refresh();
    });
    refresh();
}

// Each row is made directly inside its box, so these lists hold the writers' and the contributors'
// rows in the order `refresh` added them.
QList<CreditRow*> CreditsTab::writerRows() const { return writers_->findChildren<CreditRow*>(); }
QList<CreditRow*> CreditsTab::contributorRows() const { return others_->findChildren<CreditRow*>(); }

void CreditsTab::fillRows(QWidget* box, const QList<Credit>& credits) {
    QLayout* list = box->layout();
    // Removes every old row and its layout item before the new ones go in; deleting the widget
    // also drops its connections to this tab.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The spacing is read from the zoom on every rebuild.
    list->setSpacing(UIState::shared().zi(8));
    for (const Credit& credit : credits) {
        auto* row = new CreditRow(credit, box);
        connect(row, &CreditRow::editRequested, this, [this](const Credit& c) { edit(c); });
        connect(row, &CreditRow::removeRequested, this, &CreditsTab::remove);
        list->addWidget(row);
    }
    // An empty box is hidden; `refresh` shows the matching note in its place.
    box->setVisible(!credits.isEmpty());
}

void CreditsTab::refresh() {
    const QList<Credit> all = app_.store().creditsFor(songId_);
    QList<Credit> writers, others;
    // Credits are split by `isWriter`, each list keeping the store's order.
    for (const Credit& credit : all) (credit.isWriter() ? writers : others) << credit;
    // `splitEvenly` later uses this list, so the shares go to the writers in the order they are on
    // screen.
    shownWriters_ = writers;
    meter_->setWriters(writers);
    // Dividing needs at least two writers; with one or none the button hides.
    splitEvenly_->setVisible(writers.size() >= 2);
    noWriters_->setVisible(writers.isEmpty());
    noOthers_->setVisible(others.isEmpty());
    fillRows(writers_, writers);
    fillRows(others_, others);
}

Credit CreditsTab::newCredit(const QString& role, double split) const {
    Credit credit;
    credit.songId = songId_;
    credit.role = role;
    credit.split = split;
    // Only the plain "Writer" role starts with a society.
    credit.pro = role == QLatin1String("Writer") ? QStringLiteral("BMI") : QStringLiteral("None");
    // The sort index is the number of credits the song has now; e.g. a song with 3 credits gives
    // the new one 3.
    credit.sortIndex = app_.store().creditsFor(songId_).size();
    return credit;
}

CreditEditor* CreditsTab::edit(const Credit& credit) {
    // The sheet is a child of the tab and edits its own copy. Nothing is stored until its Save.
    auto* editor = new CreditEditor(app_.store(), credit, this);
    editor->open();
    return editor;
}

void CreditsTab::remove(const Credit& credit) {
    Alert alert;
    alert.message = QStringLiteral("Remove ") + credit.name + QStringLiteral("?");
    alert.informative = QStringLiteral("The credit is removed from this song; this cannot be undone.");
    alert.acceptText = QStringLiteral("Remove");
    alert.destructive = true;
    // A declined confirmation returns here and removes nothing.
    if (!app_.services().confirm(alert)) return;
    // The rows are not touched here; they change only when `refresh` rebuilds them.
    app_.store().remove(credit);
}

void CreditsTab::splitEvenly() {
    // A fixed copy of the writers on screen, so the loop works on a list that cannot change while
    // the store is edited.
    const QList<Credit> writers = shownWriters_;
    const std::vector<double> shares = SplitRules::evenShares(int(writers.size()));
    // With fewer than two writers there is nothing to divide, so nothing is written.
    if (shares.size() < 2) return;
    CatalogStore& store = app_.store();
    try {
        // All writers are saved in one store edit, so every share changes together. An exception
        // thrown by the edit is shown as an error toast.
        store.edit([&](StoreEdit& edit) {
            for (qsizetype i = 0; i < writers.size(); ++i) {
                Credit credit = writers[i];
                // Shares go by position: the i-th writer shown gets the i-th share.
                credit.split = shares[size_t(i)];
                edit.save(credit);
            }
        });
    } catch (const std::exception& error) {
        app_.toasts().showError(QStringLiteral("Couldn't divide the shares: ") + errorText(error));
    }
}

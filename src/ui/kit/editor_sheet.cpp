/*
 * Builds a modal dialog frame as a themed background that holds one column: a heading row, a
 * scroll area around the form, a one-pixel divider, and a footer with Cancel and the save button
 * pushed to the right. applyMetrics finds the heading row and the footer by their positions in
 * that column (0 and 3), pads them and the form, then calls fitSize. fitSize sets a fixed size
 * from the design size and the form's current height. It runs again in showEvent, once the editor
 * has added its fields. The buttons, Return, Escape and reject() only emit saveRequested or
 * cancelRequested, and the sheet closes only through dismiss().
 */
#include "ui/kit/editor_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/buttons.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/panels.h"
#include "ui/kit/sheet_size.h"

// cancel_ and save_ are created without a parent and are reparented into the footer below. themed_
// is given applyMetrics as its callback and is the last member declared, so it is initialised
// after every widget pointer.
EditorSheet::EditorSheet(const QString& title, QWidget* parent, QSize designSize, const QString& saveTitle)
    : QDialog(parent),
      title_(title),
      designSize_(designSize),
      heading_(nullptr),
      headingRow_(nullptr),
      footer_(nullptr),
      form_(new FormColumn(14)),
      scroll_(new QScrollArea),
      cancel_(new NeonButton(QStringLiteral("Cancel"), nullptr, false)),
      save_(new NeonButton(saveTitle, nullptr, true)),
      themed_(this, [this] { applyMetrics(); }) {
    setWindowTitle(title);
    setModal(true);
    // The outer layout has zero margins, so the background fills the whole dialog. applyMetrics
    // reaches it as item 0 of the dialog's layout.
    auto* background = new BackgroundWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QWidget(background);
    headingRow_ = heading;
    auto* headingRow = new QHBoxLayout(heading);
    heading_ = new GroupTitle(title, heading, 20, kit::Weight::heavy);
    headingRow->addWidget(heading_);
    headingRow->addStretch(1);
    column->addWidget(heading);

    // The scroll area is column item 1 and has stretch 1, so it takes all the height the heading
    // and footer leave.
    scroll_->setParent(background);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar always shows, so the form's width does not depend on its height, and fitSize can
    // subtract the bar's width when it measures the form.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(form_);
    form_->setAutoFillBackground(false);  // after setWidget(), which switches it on
    column->addWidget(scroll_, 1);

    // Column item 2. Its fixed 1 px height is the "+ 1" in fitSize's needed height.
    auto* divider = new QFrame(background);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    // Column item 3. The leading stretch pushes both buttons to the right edge.
    auto* footer = new QWidget(background);
    footer_ = footer;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->addStretch(1);
    cancel_->setParent(footer);
    save_->setParent(footer);
    footerRow->addWidget(cancel_);
    footerRow->addWidget(save_);
    column->addWidget(footer);

    connect(cancel_, &QAbstractButton::clicked, this, &EditorSheet::cancelRequested);
    // This checks isEnabled again, the same guard the Return key uses, so a click reaches the
    // editor only while saving is allowed.
    connect(save_, &QAbstractButton::clicked, this, [this] {
        if (save_->isEnabled()) emit saveRequested();
    });
    // Runs once here so the margins and size are set before the sheet is first shown.
    applyMetrics();
}

void EditorSheet::applyMetrics() {
    // The parts are reached by position, not through the stored pointers. Reordering the
    // constructor's addWidget calls would pad the wrong widgets.
    auto* background = layout()->itemAt(0)->widget();
    auto* column = static_cast<QVBoxLayout*>(background->layout());
    column->itemAt(0)->widget()->layout()->setContentsMargins(themed_.ui().pad(18));
    form_->setContentsMargins(themed_.ui().pad(18, 0, 18, 12));
    column->itemAt(3)->widget()->layout()->setContentsMargins(themed_.ui().pad(14));
    // The new margins change the form's height, so the size is recomputed after them.
    fitSize();
}

void EditorSheet::setFormScrollsItself() { scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); }

void EditorSheet::fitSize() {
    const QSize zoomed(int(std::lround(themed_.z(designSize_.width()))),
                       int(std::lround(themed_.z(designSize_.height()))));
    // SheetSize::fit is measured against the parent, or against the sheet itself when it has none.
    const QWidget* anchor = parentWidget() ? parentWidget() : this;
    const int width = SheetSize::fit(zoomed, anchor).width();
    // A form taller than the design height would start out cut off at the footer.
    const int formWidth = width - scroll_->verticalScrollBar()->sizeHint().width();
    // The form is measured at the width it will have beside the always-on bar. heightForWidth is
    // used when the form offers it, so rows that wrap are counted at that width.
    const int form = form_->hasHeightForWidth() ? form_->heightForWidth(formWidth) : form_->sizeHint().height();
    // Heading, form, the 1 px divider and the footer. Example: 60 + 520 + 1 + 56 = 637, which
    // exceeds a zoomed design height of 588, so the sheet grows to 637 before fit caps it.
    const int needed = headingRow_->sizeHint().height() + form + 1 + footer_->sizeHint().height();
    // The width stays the zoomed design width; the height is the larger of the design height and
    // the needed height.
    setFixedSize(SheetSize::fit(QSize(zoomed.width(), std::max(zoomed.height(), needed)), anchor));
}

void EditorSheet::showEvent(QShowEvent* event) {
    fitSize();  // the editor has added its fields by now
    QDialog::showEvent(event);
}

void EditorSheet::setTitle(const QString& title) {
    title_ = title;
    setWindowTitle(title);
    // The in-sheet heading is updated too, so it matches the window title.
    heading_->setText(title);
}

void EditorSheet::setCanSave(bool canSave) { save_->setEnabled(canSave); }

bool EditorSheet::canSave() const { return save_->isEnabled(); }

// This is the only place the sheet closes: Accepted when saved, Rejected otherwise.
void EditorSheet::dismiss(bool saved) { QDialog::done(saved ? QDialog::Accepted : QDialog::Rejected); }

// Overriding reject keeps QDialog from closing on Escape or the window's close button. It only
// asks the editor, which answers with dismiss().
void EditorSheet::reject() { emit cancelRequested(); }

void EditorSheet::keyPressEvent(QKeyEvent* event) {
    // Return and keypad Enter are accepted even while saving is disabled, so they never reach
    // QDialog's default-button handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (save_->isEnabled()) emit saveRequested();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit cancelRequested();
        event->accept();
        return;
    }
    // Every other key takes QDialog's usual path.
    QDialog::keyPressEvent(event);
}

/*
 * Lays the scope panel and the field editor side by side, the editor taking all spare width, with
 * padding and spacing taken from the theme.
 */
#include "ui/batch/batch_edit_page.h"

#include <QHBoxLayout>

#include "ui/batch/field_editor.h"
#include "ui/batch/scope_panel.h"

BatchEditPage::BatchEditPage(BatchSession& session, QWidget* parent)
    : QWidget(parent),
      scope_(new ScopePanel(session, this)),
      fields_(new FieldEditor(session, this)),
      themed_(this, [this] { applyMetrics(); }) {
    auto* row = new QHBoxLayout(this);
    row->addWidget(scope_);
    row->addWidget(fields_, 1);
    // Runs only after the layout is installed, because applyMetrics() reaches the layout through
    // layout().
    applyMetrics();
}

void BatchEditPage::applyMetrics() {
    layout()->setContentsMargins(themed_.ui().pad(14));
    layout()->setSpacing(themed_.zi(14));
}

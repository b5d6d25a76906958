/*
 * Lays out the Tags view's controls in a wrapping flow, connects them to the FileTagsSession, and
 * swaps one set of buttons for another between viewing and editing. The buttons only call the
 * session; refresh reads the session's editing, current-metadata, writable, pending and writing
 * state back into visibility, enablement and the strip switch, so it has to run after the session
 * changes. The Fill menu is refilled each time it opens, from the catalogue action and the saved
 * batch presets.
 */
#include "ui/filetags/tags_toolbar.h"

#include <QCheckBox>
#include <QMenu>

#include "batch/batch_preset.h"
#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/menu_text.h"

namespace {

// The button is made without a parent and gets one when added to flow_; an empty help leaves no
// tooltip.
NeonButton* button(const QString& text, const QString& symbol, bool prominent, const QString& help = {}) {
    auto* made = new NeonButton(text, nullptr, prominent);
    made->setSymbol(symbol);
    made->setToolTip(help);
    return made;
}

}  // namespace

TagsToolbar::TagsToolbar(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      flow_(new FlowLayout(this)),
      edit_(button(QStringLiteral("Edit Tags"), QStringLiteral("pencil"), true)),
      import_(button(QStringLiteral("Copy into Catalog…"), QStringLiteral("arrow.down.doc"), false,
                     QStringLiteral("Copy the file's title, BPM, key, ISRC, genre… into this song's catalog fields"))),
      copy_(button(QStringLiteral("Copy Tags to Other Songs…"), QStringLiteral("doc.on.doc"), false,
                   QStringLiteral("Opens Batch Edit with these values so you can apply them to other songs' files"))),
      strip_(button(QStringLiteral("Strip All Tags…"), QStringLiteral("eraser"), false)),
      write_(button(QStringLiteral("Preview & Write…"), QStringLiteral("square.and.pencil"), true)),
      cancel_(new NeonButton(QStringLiteral("Cancel"), nullptr, false)),
      fill_(button(QStringLiteral("Fill"), QStringLiteral("wand.and.stars"), false)),
      menu_(new QMenu(this)),
      stripFirst_(new QCheckBox(QStringLiteral("Strip all first"))),
      spinner_(new BusyIndicator(14)),
      themed_(this, [this] { applyMetrics(); }) {
    flow_->setContentsMargins(0, 0, 0, 0);
    // Run once here and again by themed_ on each theme change.
    applyMetrics();
    // The menu opens under the Fill button's bottom-left corner, mapped to global coordinates.
    connect(fill_, &QAbstractButton::clicked, this,
            [this] { menu_->popup(fill_->mapToGlobal(QPoint(0, fill_->height()))); });
    stripFirst_->setToolTip(QStringLiteral("Remove every tag (and embedded artwork) before writing the fields above"));
    // All nine controls are added once; refresh only hides and shows them.
    for (QWidget* widget :
         {static_cast<QWidget*>(edit_), static_cast<QWidget*>(import_), static_cast<QWidget*>(copy_),
          static_cast<QWidget*>(strip_), static_cast<QWidget*>(write_), static_cast<QWidget*>(cancel_),
          static_cast<QWidget*>(fill_), static_cast<QWidget*>(stripFirst_), static_cast<QWidget*>(spinner_)})
        flow_->addWidget(widget);

    // Only the session changes here; the buttons swap when refresh runs.
    connect(edit_, &QAbstractButton::clicked, this, [this] { session_.setEditing(true); });
    connect(import_, &QAbstractButton::clicked, &session_, &FileTagsSession::importToCatalog);
    connect(copy_, &QAbstractButton::clicked, &session_, &FileTagsSession::copyToOtherSongs);
    connect(strip_, &QAbstractButton::clicked, &session_, &FileTagsSession::previewStrip);
    connect(write_, &QAbstractButton::clicked, &session_, &FileTagsSession::previewPending);
    connect(cancel_, &QAbstractButton::clicked, &session_, &FileTagsSession::resetEdits);
    // The switch writes stripAll into the pending edits; refresh sets the box back under a signal
    // blocker so it does not loop.
    connect(stripFirst_, &QCheckBox::toggled, this,
            [this](bool on) { session_.changeEdits([on](PendingEdits& edits) { edits.stripAll = on; }); });
    // Presets saved in the batch editor meanwhile appear without a restart.
    connect(menu_, &QMenu::aboutToShow, this, &TagsToolbar::buildFillMenu);
    // Filled once now so the menu has entries before its first aboutToShow.
    buildFillMenu();
    // Sets the first visibility and enablement from the session.
    refresh();
}

void TagsToolbar::applyMetrics() {
    // Spacing scales with the theme through zi.
    flow_->setFlowSpacing(themed_.zi(6));
    // As high as the buttons beside it, so the switch sits on their middle line.
    stripFirst_->setMinimumHeight(write_->sizeHint().height());
}

void TagsToolbar::buildFillMenu() {
    // Cleared first so reopening adds no duplicate entries.
    menu_->clear();
    menu_->addAction(QStringLiteral("Fill from Catalog (this song)"), &session_, &FileTagsSession::fillFromCatalog);
    menu_->addSeparator();
    // Each preset is captured by value, so its action keeps its own copy after the list is gone.
    for (const BatchPreset& preset : BatchPresets::load())
        menu_->addAction(kit::menuText(QStringLiteral("Template: ") + preset.name), this,
                         [this, preset] { session_.applyPreset(preset); });
}

void TagsToolbar::refresh() {
    const bool editing = session_.editing();
    const bool current = session_.metaIsCurrent();
    const bool writable = session_.canWriteNow();
    // The four viewing buttons and the four editing controls are never shown together; the spinner
    // is set apart below.
    for (QWidget* shown : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(import_), static_cast<QWidget*>(copy_),
                           static_cast<QWidget*>(strip_)})
        shown->setVisible(!editing);
    for (QWidget* shown : {static_cast<QWidget*>(write_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(fill_),
                           static_cast<QWidget*>(stripFirst_)})
        shown->setVisible(editing);
    // Nothing that writes or copies works from metadata that is not the shown file's.
    edit_->setEnabled(current && session_.meta()->canWrite());
    import_->setEnabled(current);
    copy_->setEnabled(current);
    // Strip and write follow canWriteNow; write also needs something pending.
    strip_->setEnabled(writable);
    write_->setEnabled(writable && !session_.edits().isEmpty());
    // The box is set only when it differs, and the blocker keeps toggled from calling changeEdits
    // again.
    if (stripFirst_->isChecked() != session_.edits().stripAll) {
        const QSignalBlocker block(stripFirst_);
        stripFirst_->setChecked(session_.edits().stripAll);
    }
    // The spinner shows during a write in both modes.
    spinner_->setVisible(session_.writing());
}

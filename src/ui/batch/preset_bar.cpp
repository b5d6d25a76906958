/*
 * Lays the preset controls out in a FlowLayout and passes Save, Delete and menu choices to the
 * session. refresh runs on both presetChanged and presetsChanged. It rebuilds the menu from the
 * saved presets, puts a separator and "Blank" at its end, titles the button with the current
 * preset's name and shows Delete only when that preset's id is saved. applyMetrics sizes and
 * colours the controls for the theme.
 */
#include "ui/batch/preset_bar.h"

#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "ui/batch/batch_session.h"
#include "ui/batch/preset_edits.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/menu_text.h"

PresetBar::PresetBar(BatchSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      row_(new FlowLayout(this)),
      label_(new NoteLabel(QStringLiteral("Preset"), 12, this, kit::Weight::semibold,
                           [](const Theme& t) { return t.text; })),
      menu_(new QPushButton(this)),
      name_(new CadenzoTextField(QStringLiteral("Save as… (e.g. My 2027 songs)"), this)),
      save_(new NeonButton(QStringLiteral("Save Preset"), this, false)),
      delete_(new QPushButton(QStringLiteral("Delete"), this)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyMetrics(); }) {
    row_->setContentsMargins(0, 0, 0, 0);
    // The menu, the field and the buttons differ in height (the Save button keeps room for
    // its glow around it): on their line's middle they stand level, not on its top.
    row_->setCentredLines(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row_->addWidget(label_);
    // Not auto-default, so Return pressed in the sheet never presses this button.
    menu_->setAutoDefault(false);
    // The menu belongs to the button, which pops it up when clicked.
    menu_->setMenu(new QMenu(menu_));
    row_->addWidget(menu_);
    row_->addWidget(name_);
    row_->addWidget(save_);
    delete_->setFlat(true);
    delete_->setAutoDefault(false);
    delete_->setCursor(Qt::PointingHandCursor);
    row_->addWidget(delete_);

    // Saves under the typed name, then clears the field for the next one.
    connect(save_, &QAbstractButton::clicked, this, [this] {
        session_.savePreset(name_->text());
        name_->clear();
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] { session_.deletePreset(); });
    connect(&session_, &BatchSession::presetChanged, this, &PresetBar::refresh);
    connect(&session_, &BatchSession::presetsChanged, this, &PresetBar::refresh);
    refresh();
    applyMetrics();
}

void PresetBar::refresh() {
    QMenu* menu = menu_->menu();
    // Clearing drops the previous actions and the connections made on them, so repeated refreshes
    // do not stack handlers.
    menu->clear();
    for (const BatchPreset& preset : session_.presets()) {
        QAction* action = menu->addAction(kit::menuText(preset.name));
        // The preset is captured as a copy taken at this refresh; choosing it makes that copy
        // current.
        connect(action, &QAction::triggered, this, [this, preset] { session_.setPreset(preset); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Blank")), &QAction::triggered, this,
            [this] { session_.setPreset(PresetEdits::blank()); });
    showTitle();
    // Delete stays hidden for a preset that has no saved counterpart, such as one just made from
    // "Blank".
    delete_->setVisible(PresetEdits::isSaved(session_.presets(), session_.preset()));
}

void PresetBar::showTitle() {
    // The room for the title: the button less its frame padding and the menu's arrow.
    QStyleOptionButton option;
    option.initFrom(menu_);
    option.features = QStyleOptionButton::HasMenu;
    // With empty contents the style returns the size of the padding and frame alone.
    const QSize frame = style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), menu_);
    // For example, a 220-pixel button with 20 pixels of frame and a 12-pixel arrow leaves 188
    // pixels; a longer name is cut with "…".
    const int room =
        menu_->width() - frame.width() - style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, menu_);
    const QString& name = session_.preset().name;
    const QString shown = menu_->fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, room));
    menu_->setText(kit::menuText(shown));
    // The full name is the tooltip only when the title was cut.
    menu_->setToolTip(shown == name ? QString() : name);
}

void PresetBar::applyMetrics() {
    row_->setFlowSpacing(themed_.zi(8));
    // The label stands as tall as the menu beside it.
    label_->setFixedHeight(menu_->sizeHint().height());
    for (QWidget* box : {static_cast<QWidget*>(menu_), static_cast<QWidget*>(name_)})
        box->setFixedWidth(themed_.zi(220));
    showTitle();
    delete_->setFont(themed_.ui().font(12));
    kit::setTextColor(delete_, Theme::danger());
    QPalette palette = delete_->palette();
    palette.setColor(QPalette::ButtonText, Theme::danger());
    delete_->setPalette(palette);
}

#include "ui/batch/preset_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include "ui/batch/batch_edit_sheet.h"
#include "ui/batch/preset_edits.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

PresetBar::PresetBar(BatchEditSheet& sheet, QWidget* parent)
    : QWidget(parent),
      sheet_(sheet),
      menu_(new QPushButton(this)),
      name_(new CadenzoTextField(QStringLiteral("Save as… (e.g. My 2027 songs)"), this)),
      save_(new NeonButton(QStringLiteral("Save Preset"), this, false)),
      delete_(new QPushButton(QStringLiteral("Delete"), this)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyMetrics(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new NoteLabel(QStringLiteral("Preset"), 12, this, kit::Weight::semibold,
                                 [](const Theme& t) { return t.text; }));
    menu_->setAutoDefault(false);
    menu_->setMenu(new QMenu(menu_));
    row->addWidget(menu_, 1);
    row->addWidget(name_, 1);
    row->addWidget(save_);
    delete_->setFlat(true);
    delete_->setAutoDefault(false);
    delete_->setCursor(Qt::PointingHandCursor);
    row->addWidget(delete_);
    row->addStretch(1);

    connect(save_, &QAbstractButton::clicked, this, [this] {
        sheet_.savePreset(name_->text());
        name_->clear();
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] { sheet_.deletePreset(); });
    connect(&sheet_, &BatchEditSheet::presetChanged, this, &PresetBar::refresh);
    connect(&sheet_, &BatchEditSheet::presetsChanged, this, &PresetBar::refresh);
    refresh();
    applyMetrics();
}

void PresetBar::refresh() {
    QMenu* menu = menu_->menu();
    menu->clear();
    for (const BatchPreset& preset : sheet_.presets()) {
        QAction* action = menu->addAction(preset.name);
        connect(action, &QAction::triggered, this, [this, preset] { sheet_.setPreset(preset); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Blank")), &QAction::triggered, this,
            [this] { sheet_.setPreset(PresetEdits::blank()); });
    menu_->setText(sheet_.preset().name);
    delete_->setVisible(PresetEdits::isSaved(sheet_.presets(), sheet_.preset()));
}

void PresetBar::applyMetrics() {
    layout()->setSpacing(themed_.zi(8));
    // At most 220 wide; narrower when the column is (a large zoom on a small screen).
    for (QWidget* box : {static_cast<QWidget*>(menu_), static_cast<QWidget*>(name_)}) {
        box->setMaximumWidth(themed_.zi(220));
        box->setMinimumWidth(themed_.zi(90));
        box->setSizePolicy(QSizePolicy::Preferred, box->sizePolicy().verticalPolicy());
    }
    delete_->setFont(themed_.ui().font(12));
    kit::setTextColor(delete_, Theme::danger());
    QPalette palette = delete_->palette();
    palette.setColor(QPalette::ButtonText, Theme::danger());
    delete_->setPalette(palette);
}

#include "ui/batch/scope_panel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QListView>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

namespace {

QComboBox* picker(LabeledField*& field, const QString& label, QWidget* parent) {
    auto* combo = new QComboBox;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    field = new LabeledField(label, combo, parent);
    return combo;
}

// Fills a picker with (text, value) entries, keeping the entry of `current` chosen.
void fill(QComboBox* combo, const QList<std::pair<QString, QVariant>>& entries, const QVariant& current) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& [text, value] : entries) combo->addItem(text, value);
    combo->setCurrentIndex(std::max(0, combo->findData(current)));
}

}  // namespace

ScopePanel::ScopePanel(BatchEditSheet& sheet, QWidget* parent)
    : GlassPanel(parent, 14),
      sheet_(sheet),
      group_(new QButtonGroup(this)),
      filters_(new QWidget(this)),
      count_(new NoteLabel(QString(), 12, this, kit::Weight::semibold, [](const Theme& t) { return t.accent2; })),
      list_(new QListView(this)),
      model_(new QStringListModel(this)),
      heading_(
          new NoteLabel(QStringLiteral("Songs"), 14, this, kit::Weight::bold, [](const Theme& t) { return t.text; })),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyMetrics(); }) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(heading_);
    for (BatchScope::Kind kind : BatchScope::kAllKinds) {
        QString text = BatchScope::label(kind);
        if (kind == BatchScope::Kind::selection)
            text += QStringLiteral(" (") + QString::number(sheet_.handedIDs().size()) + QLatin1Char(')');
        auto* button = new QRadioButton(text, this);
        group_->addButton(button, int(kind));
        column->addWidget(button);
    }
    group_->button(int(sheet_.scope()))->setChecked(true);

    auto* filterColumn = new QVBoxLayout(filters_);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    LabeledField* field = nullptr;
    year_ = picker(field, QStringLiteral("Year (release, else created)"), filters_);
    filterColumn->addWidget(field);
    release_ = picker(field, QStringLiteral("Album / release"), filters_);
    filterColumn->addWidget(field);
    format_ = picker(field, QStringLiteral("Master file format"), filters_);
    filterColumn->addWidget(field);
    genre_ = picker(field, QStringLiteral("Genre"), filters_);
    filterColumn->addWidget(field);
    column->addWidget(filters_);
    column->addWidget(count_);

    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    column->addWidget(list_, 1);

    connect(group_, &QButtonGroup::idClicked, this, [this](int kind) { sheet_.setScope(BatchScope::Kind(kind)); });
    for (QComboBox* combo : {year_, release_, format_, genre_})
        connect(combo, &QComboBox::activated, this, &ScopePanel::pickFilter);
    connect(&sheet_, &BatchEditSheet::targetsChanged, this, [this] {
        group_->button(int(sheet_.scope()))->setChecked(true);
        filters_->setVisible(sheet_.scope() == BatchScope::Kind::filter);
        refreshChoices();
        refreshList();
    });
    filters_->setVisible(sheet_.scope() == BatchScope::Kind::filter);
    refreshChoices();
    refreshList();
    applyMetrics();
}

QRadioButton* ScopePanel::choice(int kind) const { return static_cast<QRadioButton*>(group_->button(kind)); }

void ScopePanel::refreshChoices() {
    // The pickers' lists are read only while they show and when the catalogue moved.
    if (sheet_.scope() != BatchScope::Kind::filter) return;
    const CatalogStore& store = sheet_.app().store();
    if (choicesRevision_ == store.revision()) return;
    choicesRevision_ = store.revision();
    const BatchScope::Filter& filter = sheet_.filter();

    QList<std::pair<QString, QVariant>> years{{QStringLiteral("Any year"), 0}};
    for (int year : BatchScope::years(sheet_.facts())) years.append({QString::number(year), year});
    fill(year_, years, filter.year);

    QList<std::pair<QString, QVariant>> releases{{QStringLiteral("Any release"), QString()}};
    for (const Release& release : store.releases()) releases.append({release.title, release.id.toQString()});
    fill(release_, releases, filter.releaseID);

    QList<std::pair<QString, QVariant>> formats;
    for (const QString& format : BatchScope::formats()) formats.append({BatchScope::formatLabel(format), format});
    fill(format_, formats, filter.format);

    QList<std::pair<QString, QVariant>> genres{{QStringLiteral("Any genre"), QString()}};
    for (const QString& genre : BatchScope::genres(store)) genres.append({genre, genre});
    fill(genre_, genres, filter.genre);
}

void ScopePanel::pickFilter() {
    BatchScope::Filter filter;
    filter.year = year_->currentData().toInt();
    filter.releaseID = release_->currentData().toString();
    filter.format = format_->currentData().toString();
    filter.genre = genre_->currentData().toString();
    sheet_.setFilter(filter);
}

void ScopePanel::refreshList() {
    const std::vector<qsizetype>& targets = sheet_.targets();
    count_->setText(BatchScope::countLine(targets.size()));
    const RecordList<Song>& songs = sheet_.app().store().songs();
    QStringList lines;
    const size_t shown = std::min<size_t>(targets.size(), BatchScope::kListedSongs);
    lines.reserve(qsizetype(shown));
    for (size_t i = 0; i < shown; ++i) lines.append(BatchScope::listLine(songs[size_t(targets[i])]));
    model_->setStringList(lines);
}

void ScopePanel::applyMetrics() {
    const UIState& ui = themed_.ui();
    layout()->setContentsMargins(ui.pad(14));
    layout()->setSpacing(themed_.zi(10));
    filters_->layout()->setSpacing(themed_.zi(8));
    setFixedWidth(themed_.zi(250) + themed_.zi(28));
    QFont font = ui.font(10.5);
    list_->setFont(font);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Text, themed_.theme().text2);
    list_->setPalette(palette);
}

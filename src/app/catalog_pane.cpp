/*
 * Builds the Catalog settings column from the current preferences, then writes each user edit
 * straight back to its store. Most values go through Prefs; the ISRC prefix is kept directly in
 * QSettings under isrcPrefixKey. The claimant field also follows Prefs::changed, so edits made
 * elsewhere show up here.
 */
#include "app/catalog_pane.h"

#include <QSettings>
#include <QVBoxLayout>

#include "app/settings_parts.h"
#include "model/vocab.h"
#include "store/prefs.h"
#include "ui/kit/form_fields.h"

namespace {

// Makes a text field with a placeholder and puts the stored value into it before the pane connects
// any edit handlers.
CadenzoTextField* field(const QString& placeholder, const QString& value, QWidget* parent) {
    auto* edit = new CadenzoTextField(placeholder, parent);
    edit->setValue(value);
    return edit;
}

}  // namespace

CatalogPane::CatalogPane(QWidget* parent) : QWidget(parent), themed_(this, [this] { applyMetrics(); }) {
    QSettings settings;
    artist_ = field(QStringLiteral("Artist name"), Prefs::defaultArtist(), this);
    label_ = field(QStringLiteral("Label name"), Prefs::defaultLabel(), this);
    currency_ = new CadenzoPicker(QStringLiteral("Reporting currency"), Vocab::currencies(), Prefs::currency(), this);
    // The ISRC prefix has no Prefs accessor here and is read straight from QSettings; the key is
    // missing on first run and toString() then gives an empty field.
    prefix_ = field(QStringLiteral("e.g. US-ZK8"), settings.value(isrcPrefixKey).toString(), this);
    claimant_ = field(QStringLiteral("Ardenholt"), Prefs::regClaimant(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsHeading(QStringLiteral("New song defaults"), this));
    column->addWidget(new LabeledField(QStringLiteral("Default artist"), artist_, this));
    column->addWidget(new LabeledField(QStringLiteral("Default label"), label_, this));
    column->addWidget(new SettingsHeading(QStringLiteral("Money"), this));
    column->addWidget(currency_);
    column->addWidget(new SettingsHelp(QStringLiteral("Dashboards and totals show income recorded in this currency. "
                                                      "Lines in other currencies are kept and exported unchanged."),
                                       this));
    column->addWidget(new SettingsHeading(QStringLiteral("Codes & registration"), this));
    column->addWidget(new LabeledField(QStringLiteral("ISRC registrant prefix (only if you own one)"), prefix_, this));
    column->addWidget(new SettingsHelp(QStringLiteral("Used by “Assign Next ISRCs”. Leave empty if your distributor "
                                                      "assigns ISRCs for you."),
                                       this));
    column->addWidget(new LabeledField(QStringLiteral("Copyright claimant (Copyright Prep)"), claimant_, this));
    column->addStretch(1);

    // textEdited fires only for edits the user types, not for setValue(), so filling a field from
    // a stored value never writes it back.
    connect(artist_, &QLineEdit::textEdited, this, [](const QString& text) { Prefs::setDefaultArtist(text); });
    connect(label_, &QLineEdit::textEdited, this, [](const QString& text) { Prefs::setDefaultLabel(text); });
    connect(currency_, &CadenzoPicker::selectionEdited, this, [](const QString& code) { Prefs::setCurrency(code); });
    // A fresh QSettings object on each keystroke writes to the same application settings store as
    // the one read in the constructor.
    connect(prefix_, &QLineEdit::textEdited, this,
            [](const QString& text) { QSettings().setValue(isrcPrefixKey, text); });
    connect(claimant_, &QLineEdit::textEdited, this, [](const QString& text) { Prefs::setRegClaimant(text); });
    // The Copyright Prep screen edits the claimant too, while this window may be open.
    connect(&Prefs::shared(), &Prefs::changed, this, [this](const QString& key) {
        // Only a change to the claimant key refreshes a field. Because setValue() does not emit
        // textEdited, this update does not write the claimant back again.
        if (key == QLatin1String(Prefs::regClaimantKey)) claimant_->setValue(Prefs::regClaimant());
    });
    applyMetrics();
}

// Also run by the themed_ callback, so the spacing follows the zoom: 16 px at 100 %, scaled by
// zi().
void CatalogPane::applyMetrics() { static_cast<QVBoxLayout*>(layout())->setSpacing(themed_.zi(16)); }

#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class CadenzoPicker;
class CadenzoTextField;

// The "Catalog" pane: the artist and label of new songs and releases, the reporting
// currency, the user's ISRC prefix and the copyright claimant. Every edit is stored at
// once, exactly as typed (no trimming, no re-casing); the "Catalog Tools" and
// "Copyright Prep" screens edit the same settings.
class CatalogPane : public QWidget {
    Q_OBJECT

public:
    static inline const QString isrcPrefixKey = QStringLiteral("isrcPrefix");

    explicit CatalogPane(QWidget* parent = nullptr);

    CadenzoTextField* artistField() const { return artist_; }
    CadenzoTextField* labelField() const { return label_; }
    CadenzoPicker* currencyPicker() const { return currency_; }
    CadenzoTextField* isrcPrefixField() const { return prefix_; }
    CadenzoTextField* claimantField() const { return claimant_; }

private:
    void applyMetrics();

    CadenzoTextField* artist_;
    CadenzoTextField* label_;
    CadenzoPicker* currency_;
    CadenzoTextField* prefix_;
    CadenzoTextField* claimant_;
    kit::Themed themed_;
};

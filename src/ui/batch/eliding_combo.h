#pragma once

#include <QComboBox>

// A pop-up picker whose chosen entry is cut with "…" when it is wider than the field (a long
// release title), the whole entry then shown as its tooltip; a plain combo box would cut it
// off at the arrow.
class ElidingCombo : public QComboBox {
    Q_OBJECT

public:
    explicit ElidingCombo(QWidget* parent = nullptr);

    // The chosen entry as the field shows it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect textRect() const;
};

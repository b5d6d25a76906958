#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "platform/date.h"
#include "registration/reg_mode.h"
#include "ui/kit/themed.h"

class FlowLayout;
class PrepSession;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QVBoxLayout;

namespace prep {
class Symbol;
class TextLabel;
}  // namespace prep

// One registration type as a card: its selection mark, symbol, name, fee line, headline
// and limits. A click anywhere on it chooses the type.
class ModeCard : public QAbstractButton {
    Q_OBJECT

public:
    ModeCard(RegMode mode, QWidget* parent = nullptr);

    RegMode mode() const { return mode_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // The fee line for the day it is: the fees change once, on the new-fee day.
    void showFees(const Date& today);
    QString fees() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();

    RegMode mode_;
    bool selected_ = false;
    prep::Symbol* mark_;
    prep::TextLabel* fees_;
    QHBoxLayout* row_;
    QVBoxLayout* text_;
    FlowLayout* nameRow_;  // the fee line goes under the name when the card is narrow
    kit::Themed themed_;
};

// Step 1: the five registration types, what the registration covers and whether songs
// already registered or filed take part.
class TypeChooser : public QWidget {
    Q_OBJECT

public:
    explicit TypeChooser(PrepSession& session, QWidget* parent = nullptr);

    const std::vector<ModeCard*>& cards() const { return cards_; }
    QComboBox* scopePicker() const { return scope_; }
    QCheckBox* includeRegistered() const { return include_; }

private:
    void follow();
    void followDay();
    void applyMetrics();

    PrepSession& session_;
    std::vector<ModeCard*> cards_;
    QComboBox* scope_;
    QCheckBox* include_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

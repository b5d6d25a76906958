#pragma once

#include <QColor>
#include <QGradient>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "model/compact_text.h"
#include "model/optional_date.h"
#include "platform/date.h"
#include "ui/inspector/field_values.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/themed.h"

class CadenzoTextField;
class LabeledField;
class QDateEdit;
class QPainter;
class QRectF;

// Pieces shared by the record tabs and their editors.

// A tab's heading: the title (14 bold) with an optional line under it (11, text2), a
// flexible space and the buttons, in order.
class TabHeading : public QWidget {
    Q_OBJECT

public:
    TabHeading(const QString& title, const QString& subtitle, const QList<QWidget*>& buttons,
               QWidget* parent = nullptr);
};

namespace RecordPaint {
// The plate under a listed record: a rounded rectangle of white at `opacity`.
void plate(QPainter& p, const QRectF& rect, double radius, double opacity = 0.04);
// Text in one line, elided at the end (or in the middle) to the rectangle's width.
void line(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, Qt::TextElideMode elide = Qt::ElideRight);
}  // namespace RecordPaint

// Money amounts as typed in the editors: any sign, within what a statement may hold.
inline constexpr FieldValues::Range moneyRange = NumberBounds::money;

// A date that is always set, under a caption: a date picker for the day; the stored
// time of day is kept when another day is picked.
class DayField : public QWidget {
    Q_OBJECT

public:
    DayField(const QString& label, const Date& date, QWidget* parent = nullptr);
    const Date& date() const { return date_; }
    QDateEdit* picker() const { return picker_; }

signals:
    void dateEdited(const Date& date);

private:
    void applyMetrics();
    Date date_;
    QDateEdit* picker_;
    kit::Themed themed_;
};

// Editor fields bound to a member of a working copy the editor owns. Each field writes
// the member as the user types (numbers: as soon as the text reads as one, shown again
// in the locale's form when the field is left) and then calls `changed`.
namespace EditorFields {

LabeledField* text(QWidget* owner, const QString& label, const QString& placeholder, CompactText& member,
                   std::function<void()> changed = {});
// A decimal number; empty text is 0, unreadable text leaves the value.
LabeledField* number(QWidget* owner, const QString& label, const QString& placeholder, double& member,
                     FieldValues::Range range, std::function<void()> changed = {});
// A whole number (64 bits); empty text is 0, unreadable text leaves the value.
LabeledField* integer(QWidget* owner, const QString& label, const QString& placeholder, std::int64_t& member,
                      std::function<void()> changed = {});
QWidget* picker(QWidget* owner, const QString& label, const QStringList& options, CompactText& member,
                std::function<void()> changed = {});
QWidget* optionalDate(QWidget* owner, const QString& label, OptionalDate& member);
QWidget* day(QWidget* owner, const QString& label, Date& member);

}  // namespace EditorFields

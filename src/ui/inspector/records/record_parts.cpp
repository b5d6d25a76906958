/*
 * Shared building blocks for the record tabs and editors: a heading row, two painter helpers, a
 * single-day date field, and EditorFields factories that bind a form widget to one model field.
 * Each factory captures the field by reference and writes it as the user edits, then runs the
 * optional changed callback. The connections use owner as their context, so they end when owner is
 * destroyed. The bound field must therefore outlive owner. DayField keeps its own Date copy and
 * reports each edit through dateEdited.
 */
#include "ui/inspector/records/record_parts.h"

#include <QDateEdit>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "model/fmt.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/icons.h"

// ---- TabHeading ----------------------------------------------------------------------

TabHeading::TabHeading(const QString& title, const QString& subtitle, const QList<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent) {
    // Zero margins let the heading line up with the edges of the column it sits in.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // The title is always shown at size 14, bold, in the theme's text colour. The subtitle line is
    // added only when it is non-empty, and it wraps.
    text->addWidget(new NoteLabel(title, 14, this, kit::Weight::bold, [](const Theme& t) { return t.text; }));
    if (!subtitle.isEmpty()) {
        auto* line = new NoteLabel(subtitle, 11, this);
        line->setWordWrap(true);
        text->addWidget(line);
    }
    // Stretch factor 1 on the text column pushes the buttons to the right edge.
    row->addLayout(text, 1);
    for (QWidget* button : buttons) {
        // Reparenting makes the heading own the buttons passed in, so they are deleted with it.
        button->setParent(this);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

// ---- RecordPaint ---------------------------------------------------------------------

namespace RecordPaint {

// Fills a rounded rectangle in white at the given opacity. save/restore keeps the antialiasing
// hint from leaking to the caller's painter.
void plate(QPainter& p, const QRectF& rect, double radius, double opacity) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, QColor::fromRgbF(1, 1, 1, float(opacity)));
    p.restore();
}

void line(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
          Qt::Alignment align, Qt::TextElideMode elide) {
    // Font and pen are set without save/restore, so they stay on the painter after the call. The
    // text is elided to the rect's width and drawn on one line.
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF metrics(font);
    p.drawText(rect, int(align) | Qt::TextSingleLine, metrics.elidedText(text, elide, rect.width()));
}

}  // namespace RecordPaint

// ---- DayField ------------------------------------------------------------------------

DayField::DayField(const QString& label, const Date& date, QWidget* parent)
    : QWidget(parent), date_(date), picker_(new QDateEdit), themed_(this, [this] { applyMetrics(); }) {
    picker_->setCalendarPopup(true);
    picker_->setDisplayFormat(Fmt::datePattern());
    // An invalid stored date makes the picker show today, but date_ stays unchanged until the user
    // picks a day.
    const QDateTime shown = date_.toQDateTime();
    picker_->setDate(shown.isValid() ? shown.date() : QDate::currentDate());
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(picker_);
    rowLayout->addStretch(1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new LabeledField(label, row));
    // Only the day changes: the stored time of day is kept, or midnight is used when the stored
    // date is invalid. The rebuilt date is then emitted.
    connect(picker_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        const QDateTime current = date_.toQDateTime();
        const QTime time = current.isValid() ? current.time() : QTime(0, 0);
        date_ = Date::fromQDateTime(QDateTime(day, time));
        emit dateEdited(date_);
    });
    // Also passed to themed_ as its callback, so font and minimum width are recomputed through it
    // as well as here.
    applyMetrics();
}

void DayField::applyMetrics() {
    // The width is the widest date text plus three themed padding terms, so no date in this format
    // is clipped.
    picker_->setFont(themed_.ui().font(13));
    // As in the optional date field: the width comes from the widest date at this font.
    picker_->setMinimumWidth(widestDateWidth(picker_) + themed_.zi(9) + themed_.zi(22) + themed_.zi(12));
}

// ---- EditorFields --------------------------------------------------------------------

namespace EditorFields {

namespace {

// Every factory accepts an empty changed callback; the guard here makes that a no-op.
void notify(const std::function<void()>& changed) {
    if (changed) changed();
}

// A text field showing `show()`, taking typed text through `take` (which answers whether
// it read it) and showing the value again when the field is left.
LabeledField* numeric(QWidget* owner, const QString& label, const QString& placeholder, std::function<QString()> show,
                      std::function<bool(const QString&)> take, std::function<void()> changed) {
    auto* edit = new CadenzoTextField(placeholder);
    edit->setValue(show());
    // When take rejects the text, the member is left alone and changed is not called. Leaving the
    // field then shows the member's current value again, which replaces the rejected text.
    QObject::connect(edit, &QLineEdit::textEdited, owner, [take, changed](const QString& text) {
        if (take(text)) notify(changed);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, owner, [edit, show] { edit->setValue(show()); });
    return new LabeledField(label, edit);
}

}  // namespace

LabeledField* text(QWidget* owner, const QString& label, const QString& placeholder, CompactText& member,
                   std::function<void()> changed) {
    auto* edit = new CadenzoTextField(placeholder);
    edit->setValue(member);
    // Each keystroke is written straight into the member, with no validation and no trimming.
    QObject::connect(edit, &QLineEdit::textEdited, owner, [&member, changed](const QString& typed) {
        member = typed;
        notify(changed);
    });
    return new LabeledField(label, edit);
}

LabeledField* number(QWidget* owner, const QString& label, const QString& placeholder, double& member,
                     FieldValues::Range range, std::function<void()> changed) {
    return numeric(
        owner, label, placeholder, [&member] { return FieldValues::showNumber(member); },
        [&member, range](const QString& typed) {
            // Blank or whitespace-only input clears the member to 0 and counts as accepted.
            if (typed.trimmed().isEmpty()) {
                member = 0;
                return true;
            }
            // Text that is unparsable or outside range leaves the member as it was. Example:
            // typing "12a" changes nothing, and leaving the field shows the previous number again.
            const std::optional<double> value = FieldValues::parseNumber(typed, range);
            if (value) member = *value;
            return value.has_value();
        },
        std::move(changed));
}

LabeledField* integer(QWidget* owner, const QString& label, const QString& placeholder, std::int64_t& member,
                      std::function<void()> changed) {
    return numeric(
        owner, label, placeholder, [&member] { return QLocale().toString(qlonglong(member)); },
        [&member](const QString& typed) {
            if (typed.trimmed().isEmpty()) {
                member = 0;
                return true;
            }
            bool ok = false;
            const qlonglong value = QLocale().toLongLong(typed.trimmed(), &ok);
            if (ok) member = value;
            return ok;
        },
        std::move(changed));
}

QWidget* picker(QWidget* owner, const QString& label, const QStringList& options, CompactText& member,
                std::function<void()> changed) {
    // The picker starts on the member's current value. Each choice is written into the member
    // before changed runs.
    auto* picker = new CadenzoPicker(label, options, member);
    QObject::connect(picker, &CadenzoPicker::selectionEdited, owner, [&member, changed](const QString& chosen) {
        member = chosen;
        notify(changed);
    });
    return picker;
}

QWidget* optionalDate(QWidget* owner, const QString& label, OptionalDate& member) {
    // No changed callback is taken here; a cleared date is stored as an empty optional.
    auto* field = new OptionalDateField(label, member);
    QObject::connect(field, &OptionalDateField::dateEdited, owner,
                     [&member](std::optional<Date> date) { member = date; });
    return field;
}

QWidget* day(QWidget* owner, const QString& label, Date& member) {
    // DayField works on its own copy of the date; the member is updated only through dateEdited.
    auto* field = new DayField(label, member);
    QObject::connect(field, &DayField::dateEdited, owner, [&member](const Date& date) { member = date; });
    return field;
}

}  // namespace EditorFields

/*
 * Form building blocks. FieldLabel paints its caption through kit::paint. LabeledField stacks a
 * caption row with a status mark above its content and a wrapping error message, driven by a
 * CodeCheck result. kit::showValue updates a line edit without emitting signals and keeps the
 * cursor while the user is typing in it. OptionalDateField switches between a date picker with a
 * clear button and a "Set date" button, emitting dateEdited on user changes. CadenzoPicker
 * rebuilds its combo box so the current selection always appears, even when it is not among the
 * options.
 */
#include "ui/kit/form_fields.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "model/fmt.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"

// ---- FieldLabel ----------------------------------------------------------------------

FieldLabel::FieldLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text), themed_(this) {
    // Maximum lets the label shrink toward minimumSizeHint but never grow past its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void FieldLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

QSize FieldLabel::sizeHint() const {
    const QSizeF s = kit::paint::fieldLabelSize(text_, themed_.zoom());
    // The fractional size from kit::paint is rounded up to whole pixels.
    return QSize(int(std::ceil(s.width())) + 1, int(std::ceil(s.height())));
}

QSize FieldLabel::minimumSizeHint() const {
    const QSize whole = sizeHint();
    // The label may shrink to themed_.zi(28), or stays at its whole width when that is smaller.
    return QSize(std::min(whole.width(), themed_.zi(28)), whole.height());
}

void FieldLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paint::fieldLabel(p, rect(), text_, themed_.theme(), themed_.zoom());
}

// ---- LabeledField --------------------------------------------------------------------

namespace {

// The code-check mark beside a caption: a seal for valid, a triangle for invalid.
class StatusMark : public QWidget {
public:
    explicit StatusMark(QWidget* parent) : QWidget(parent), themed_(this) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setValid(bool valid) {
        // Only repaints. LabeledField decides whether the mark is visible.
        valid_ = valid;
        update();
    }
    QSize sizeHint() const override { return QSize(themed_.zi(10), themed_.zi(10)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        kit::icons::draw(
            p, rect(), valid_ ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill"),
            valid_ ? Theme::ok() : Theme::danger());
    }

private:
    bool valid_ = true;
    kit::Themed themed_;
};

}  // namespace

LabeledField::LabeledField(const QString& label, QWidget* content, QWidget* parent,
                           std::optional<CodeCheck::Result> status)
    : QWidget(parent),
      column_(new QVBoxLayout(this)),
      caption_(new FieldLabel(label, this)),
      mark_(new StatusMark(this)),
      message_(new QLabel(this)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(4);
    captionRow->addWidget(caption_, 0, Qt::AlignVCenter);
    captionRow->addWidget(mark_, 0, Qt::AlignVCenter);
    captionRow->addStretch(1);
    column_->addLayout(captionRow);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    column_->addWidget(message_);
    column_->addStretch(1);  // extra height goes below the field, not between its rows
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column is the caption row, the message and the stretch; setContent inserts the content
    // at index 1, between the caption row and the message.
    setContent(content);
    setStatus(std::move(status));
    applyMetrics();
    applyTheme();
}

void LabeledField::setContent(QWidget* content) {
    // The old content is removed from the column and deleted through the event loop rather than at
    // once.
    if (content_) {
        column_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) column_->insertWidget(1, content_);
}

void LabeledField::setStatus(std::optional<CodeCheck::Result> status) {
    status_ = std::move(status);
    // With no status, or a status for which both are false, neither the mark nor the message
    // shows.
    const bool valid = status_ && status_->isValid();
    const bool invalid = status_ && status_->isProblem();
    mark_->setVisible(valid || invalid);
    // The cast holds because mark_ is always built as a StatusMark in the constructor.
    static_cast<StatusMark*>(mark_)->setValid(valid);
    mark_->setToolTip(valid ? tr("Valid format") : (invalid ? status_->message() : QString()));
    message_->setVisible(invalid);
    message_->setText(invalid ? status_->message() : QString());
}

// isVisibleTo reports the field's own choice, so these answer even before the window is shown.
QString LabeledField::markHelp() const { return mark_->isVisibleTo(this) ? mark_->toolTip() : QString(); }
bool LabeledField::messageShown() const { return message_->isVisibleTo(this); }
QString LabeledField::messageText() const { return message_->text(); }

void LabeledField::applyMetrics() {
    column_->setSpacing(themed_.zi(4));
    message_->setFont(themed_.ui().font(10));
}

void LabeledField::applyTheme() { kit::setTextColor(message_, Theme::danger()); }

// ---- CadenzoTextField ----------------------------------------------------------------

void kit::showValue(QLineEdit& field, const QString& value, bool anotherRecord) {
    // anotherRecord forces the update even when the text is equal, and treats the field as not
    // being edited.
    if (!anotherRecord && value == field.text()) return;
    // Only a focused field, holding the same record, counts as the user typing.
    const bool userIn = !anotherRecord && field.window()->focusWidget() == &field;
    // Example: the user's cursor is at 5 and the new value has 3 characters, so the cursor lands
    // at 3.
    const int cursor = field.cursorPosition();
    // The blocker keeps the program's value from emitting textChanged, so it does not look like a
    // user edit.
    const QSignalBlocker block(&field);
    field.setText(value);
    // Set by the program, the text would show its end (the cursor goes there).
    field.setCursorPosition(userIn ? std::min(cursor, int(value.size())) : 0);
}

CadenzoTextField::CadenzoTextField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent), themed_(this, [this] { applyMetrics(); }) {
    setPlaceholderText(placeholder);
    setFrame(true);
    applyMetrics();
}

void CadenzoTextField::setValue(const QString& text) { kit::showValue(*this, text); }

void CadenzoTextField::applyMetrics() { setFont(themed_.ui().font(13)); }

// ---- OptionalDateField ---------------------------------------------------------------

namespace {

// The "Set date" button: calendar symbol and text in accent2, no border.
class SetDateButton : public QAbstractButton {
public:
    explicit SetDateButton(QWidget* parent) : QAbstractButton(parent), themed_(this) {
        setText(QObject::tr("Set date"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(themed_.ui().font(12));
        // The width is icon, gap, text and 2 px; the height is the taller of the text and the
        // icon.
        return QSize(int(std::ceil(themed_.z(14) + themed_.z(5) + fm.horizontalAdvance(text()))) + 2,
                     int(std::ceil(std::max(fm.height(), themed_.z(14)))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Theme& t = themed_.theme();
        const double icon = themed_.z(14);
        kit::icons::draw(p, QRectF(0, (height() - icon) / 2, icon, icon), QStringLiteral("calendar.badge.plus"),
                         t.accent2);
        p.setFont(themed_.ui().font(12));
        // The text turns accent while pressed.
        p.setPen(isDown() ? t.accent : t.accent2);
        const double x = icon + themed_.z(5);
        kit::paint::fittedText(p, QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    kit::Themed themed_;
};

}  // namespace

// Formats day 28 of each month in one fixed year with the picker's own format. Day 28 exists in
// every month, and month names differ in width, so the widest of the twelve is taken.
int widestDateWidth(const QDateEdit* picker) {
    const QFontMetricsF metrics(picker->font());
    const QLocale locale;
    double widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest,
                          metrics.horizontalAdvance(locale.toString(QDate(2028, month, 28), picker->displayFormat())));
    return int(std::ceil(widest));
}

OptionalDateField::OptionalDateField(const QString& label, std::optional<Date> date, QWidget* parent)
    : QWidget(parent), date_(date), themed_(this, [this] { applyMetrics(); }) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    row_ = rowLayout;
    rowLayout->setContentsMargins(0, 0, 0, 0);
    picker_ = new QDateEdit(row);
    picker_->setCalendarPopup(true);
    picker_->setDisplayFormat(Fmt::datePattern());
    clear_ = new IconButton(QStringLiteral("xmark.circle"), tr("Clear date"), row);
    set_ = new SetDateButton(row);
    rowLayout->addWidget(picker_);
    rowLayout->addWidget(clear_);
    rowLayout->addWidget(set_);
    rowLayout->addStretch(1);
    // The row of picker, clear button and set button becomes the LabeledField's content.
    field_ = new LabeledField(label, row, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(field_);

    // Clearing emits an empty optional.
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        date_.reset();
        refresh();
        emit dateEdited(date_);
    });
    connect(set_, &QAbstractButton::clicked, this, [this] {
        date_ = Date::now();
        refresh();
        emit dateEdited(date_);
    });
    connect(picker_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // With no date the picker is hidden, and changes from it are ignored.
        if (!date_) return;
        // The picked day keeps the stored time of day.
        QDateTime current = date_->toQDateTime();
        // An invalid stored time falls back to midnight.
        const QTime time = current.isValid() ? current.time() : QTime(0, 0);
        date_ = Date::fromQDateTime(QDateTime(day, time));
        emit dateEdited(date_);
    });
    applyMetrics();
    refresh();
}

void OptionalDateField::applyMetrics() {
    row_->setSpacing(themed_.zi(6));
    picker_->setFont(themed_.ui().font(13));
    // The spin box caches its size hint across font changes: its width comes from the
    // widest date text at this font instead.
    picker_->setMinimumWidth(widestDateWidth(picker_) + themed_.zi(9) + themed_.zi(22) + themed_.zi(12));
}

void OptionalDateField::setDate(std::optional<Date> date) {
    // Unlike the buttons, setDate does not emit dateEdited.
    date_ = date;
    refresh();
}

void OptionalDateField::refresh() {
    // Exactly one state shows: the picker with its clear button, or the set button.
    picker_->setVisible(date_.has_value());
    clear_->setVisible(date_.has_value());
    set_->setVisible(!date_.has_value());
    if (date_) {
        const QDateTime dt = date_->toQDateTime();
        // The blocker stops dateChanged, so refreshing neither rewrites date_ nor emits
        // dateEdited.
        const QSignalBlocker block(picker_);
        // An invalid stored date shows today in the picker but leaves date_ unchanged.
        picker_->setDate(dt.isValid() ? dt.date() : QDate::currentDate());
    }
}

// ---- CadenzoPicker -------------------------------------------------------------------

CadenzoPicker::CadenzoPicker(const QString& label, const QStringList& options, const QString& selection,
                             QWidget* parent)
    : QWidget(parent), options_(options), selection_(selection) {
    // The combo box is created without a parent; the LabeledField's layout gives it one.
    combo_ = new QComboBox;
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    field_ = new LabeledField(label, combo_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(field_);
    // activated fires on user choices, not when rebuild sets the index.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        const QString chosen = combo_->itemText(index);
        selection_ = chosen;
        // After a listed option is chosen, a selection that was missing from the options drops out
        // of the list.
        rebuild();
        emit selectionEdited(chosen);
    });
    rebuild();
}

void CadenzoPicker::setSelection(const QString& selection) {
    // The same selection returns early, so it does not rebuild the list.
    if (selection == selection_) return;
    selection_ = selection;
    rebuild();
}

void CadenzoPicker::setOptions(const QStringList& options) {
    options_ = options;
    rebuild();
}

QStringList CadenzoPicker::entries() const {
    QStringList list;
    // A selection missing from the options goes first. Example: options {A, B} and selection C
    // give {C, A, B}. An empty selection that is not listed gives a blank first entry.
    if (!options_.contains(selection_, Qt::CaseSensitive)) list << selection_;
    list << options_;
    return list;
}

void CadenzoPicker::rebuild() {
    // The blocker keeps clear(), addItems and setCurrentIndex from emitting the combo box's
    // signals.
    const QSignalBlocker block(combo_);
    combo_->clear();
    combo_->addItems(entries());
    // entries() always holds the selection, so indexOf finds it, taking the first copy if the
    // options repeat it.
    combo_->setCurrentIndex(int(entries().indexOf(selection_)));
}

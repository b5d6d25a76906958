#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "model/code_check.h"
#include "platform/date.h"
#include "ui/kit/themed.h"

class QLabel;
class QDateEdit;
class QHBoxLayout;
class QVBoxLayout;
class IconButton;
class QAbstractButton;

// A small upper-case caption (9.5 semibold, letter spacing 0.7, text2).
class FieldLabel : public QWidget {
    Q_OBJECT

public:
    explicit FieldLabel(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QString shownText() const { return text_.toUpper(); }

    QSize sizeHint() const override;
    // Squeezed below its text's width, the caption is elided.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    kit::Themed themed_;
};

// A caption above any input, with the mark of an identifier-code check beside the
// caption: a seal ("Valid format") for a valid code, a warning triangle for an invalid
// one, whose sentence also shows under the input in the error colour. No mark for no
// status or an empty code. Takes the whole width offered.
class LabeledField : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `content` (may be null and set later).
    explicit LabeledField(const QString& label, QWidget* content = nullptr, QWidget* parent = nullptr,
                          std::optional<CodeCheck::Result> status = std::nullopt);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    void setStatus(std::optional<CodeCheck::Result> status);
    const std::optional<CodeCheck::Result>& status() const { return status_; }
    FieldLabel* caption() const { return caption_; }

    // For tests: the mark's tooltip ("" when no mark is shown) and the sentence row.
    QString markHelp() const;
    bool messageShown() const;
    QString messageText() const;

private:
    void applyMetrics();
    void applyTheme();

    QVBoxLayout* column_;
    FieldLabel* caption_;
    QWidget* mark_;
    QWidget* content_ = nullptr;
    QLabel* message_;
    std::optional<CodeCheck::Result> status_;
    kit::Themed themed_;
};

namespace kit {

// Shows a value the program gives in a text field, without announcing it. A field shows
// the beginning of what the program put there until the user moves in it: a field the
// user is in (it holds its window's focus) keeps the cursor where it was, any other starts
// at the first character. Nothing happens when the text is the same, unless the value is
// another record's: then the field starts over (cursor at the start, no undo history).
void showValue(QLineEdit& field, const QString& value, bool anotherRecord = false);

}  // namespace kit

// The themed single-line text input: 13-point text on a dark rounded well with a
// 1-pixel border (drawn by CadenzoStyle), padding 9 × 6. Every keystroke is announced
// through textEdited(); Return does nothing of its own.
class CadenzoTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit CadenzoTextField(const QString& placeholder = {}, QWidget* parent = nullptr);

    // Shows a value from the caller without announcing it (kit::showValue): from its
    // beginning, or with the user's cursor kept where the user is in the field.
    void setValue(const QString& text);

private:
    void applyMetrics();
    kit::Themed themed_;
};

// The width of the widest date the picker shows, in its font and display format (any month).
int widestDateWidth(const QDateEdit* picker);

// A date that may be absent, under a caption: a date picker (day, month and year in the
// style of every date shown, Fmt::datePattern()) with a clear button, or a "Set date"
// button that stores the present moment. Changes are announced with dateEdited().
class OptionalDateField : public QWidget {
    Q_OBJECT

public:
    explicit OptionalDateField(const QString& label, std::optional<Date> date = std::nullopt,
                               QWidget* parent = nullptr);

    const std::optional<Date>& date() const { return date_; }
    // Shows a value from the caller without announcing it.
    void setDate(std::optional<Date> date);

    QDateEdit* picker() const { return picker_; }
    IconButton* clearButton() const { return clear_; }
    QAbstractButton* setDateButton() const { return set_; }

signals:
    void dateEdited(std::optional<Date> date);

private:
    void refresh();
    void applyMetrics();

    std::optional<Date> date_;
    LabeledField* field_;
    QHBoxLayout* row_;
    QDateEdit* picker_;
    IconButton* clear_;
    QAbstractButton* set_;
    kit::Themed themed_;
};

// A choice of one text from a list under a caption. The current value is listed first
// when it is none of the options (also when empty or differing only in case); the
// options follow in their order. Choosing an entry announces its text.
class CadenzoPicker : public QWidget {
    Q_OBJECT

public:
    CadenzoPicker(const QString& label, const QStringList& options, const QString& selection = {},
                  QWidget* parent = nullptr);

    const QString& selection() const { return selection_; }
    // Shows a value from the caller without announcing it.
    void setSelection(const QString& selection);
    void setOptions(const QStringList& options);
    // The entries as listed, in order.
    QStringList entries() const;
    QComboBox* combo() const { return combo_; }

signals:
    void selectionEdited(const QString& selection);

private:
    void rebuild();

    QStringList options_;
    QString selection_;
    LabeledField* field_;
    QComboBox* combo_;
};

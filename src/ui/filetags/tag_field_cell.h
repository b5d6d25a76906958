#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

#include "audio/reader/core/tag_key.h"
#include "ui/filetags/pending_edits.h"
#include "ui/kit/text_well.h"
#include "ui/kit/themed.h"

class CadenzoTextField;
class FieldLabel;
class FileTagsSession;
class IconButton;
class QLineEdit;
class ValueText;

// A rounded outline drawn over a text editor in the warning colour while its field has a
// pending change; it follows the editor's size and lets every click through.
class PendingOutline : public QWidget {
    Q_OBJECT

public:
    explicit PendingOutline(QWidget* editor);
    void setActive(bool active);
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool active_ = false;
    kit::Themed themed_;
};

// The cell of one common tag field in the Tags view: its label with a badge (empty,
// changed, will be removed) and, while editing, a button that removes the field or keeps
// it; below, the value as text, or an editor while editing. Typing the file's value back
// leaves nothing pending.
class TagFieldCell : public QWidget {
    Q_OBJECT

public:
    TagFieldCell(FileTagsSession& session, TagKey key, QWidget* parent = nullptr);

    TagKey key() const { return key_; }
    // Shows the session's state (editing, the pending value, the badge); the editor's text
    // is set only when it differs, so the cursor of a field being typed in stays.
    void refresh();

    FieldLabel* label() const { return label_; }
    ValueText* badge() const { return badge_; }
    ValueText* valueText() const { return value_; }
    IconButton* removeButton() const { return remove_; }
    CadenzoTextField* lineEdit() const { return line_; }
    TextWell* textWell() const { return well_; }
    PendingOutline* outline() const { return outline_; }

private:
    // What the cell shows; a refresh that finds it unchanged touches no widget.
    struct Shown {
        bool editing = false;
        bool pending = false;
        QString current;
        QString file;
        FieldBadge badge = FieldBadge::none;
        bool operator==(const Shown&) const = default;
    };

    void edited(const QString& text);
    QString fileValue() const;

    FileTagsSession& session_;
    TagKey key_;
    FieldLabel* label_;
    ValueText* badge_;
    IconButton* remove_;
    ValueText* value_;
    CadenzoTextField* line_ = nullptr;
    PendingOutline* outline_ = nullptr;
    TextWell* well_ = nullptr;
    std::optional<Shown> shown_;
};

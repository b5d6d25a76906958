#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/kit/themed.h"

class FlowLayout;
class QLineEdit;
class QToolButton;

// Edits a list of short texts as removable chips: typing a tag and pressing Return
// adds it (trimmed of spaces and tabs, unless already present, case-sensitive), the
// "Add" menu offers the suggestions not yet present, and clicking a chip removes every
// entry equal to it. Tags are appended, never sorted. Every change is announced at
// once with tagsEdited(); a new reset key drops the text being typed.
class TagEditor : public QWidget {
    Q_OBJECT

public:
    explicit TagEditor(const QStringList& tags = {}, const QStringList& suggestions = {}, QWidget* parent = nullptr);

    const QStringList& tags() const { return tags_; }
    // Shows the caller's list without announcing it.
    void setTags(const QStringList& tags);
    void setSuggestions(const QStringList& suggestions);
    // The add menu's entries: the suggestions not among the tags, in their order.
    QStringList menuEntries() const;
    void setResetKey(const QString& key);

    QLineEdit* input() const { return input_; }
    QToolButton* addButton() const { return add_; }
    // The chip widgets, in tag order (for tests).
    QList<QWidget*> chips() const;

    // The rules, without widgets.
    static QStringList removing(const QStringList& tags, const QString& tag);
    // The list after submitting `typed`: appended when its trimmed text is not empty and
    // not already a tag.
    static QStringList submitting(const QStringList& tags, const QString& typed);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tagsEdited(const QStringList& tags);

private:
    void rebuildChips();
    void applyMetrics();
    void edit(const QStringList& tags);

    QStringList tags_;
    QStringList suggestions_;
    QString resetKey_;
    QWidget* flowHost_;
    FlowLayout* flow_;
    QToolButton* add_;
    QLineEdit* input_;
    QList<QWidget*> chips_;
    kit::Themed themed_;
};

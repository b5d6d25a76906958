/*
 * Edits a list of tags as removable chips followed by an Add menu, with a line edit below for a
 * typed tag. Changes from the user go through edit, which replaces tags_, rebuilds the chips and
 * emits tagsEdited; setTags replaces the list without a signal. The static helpers removing and
 * submitting compute the next list from a given one, and menuEntries lists the suggestions still
 * to offer. Spacing and fonts follow the zoom through applyMetrics, which Themed calls again on a
 * change.
 */
#include "ui/kit/tag_editor.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/flow_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/paint.h"

namespace {

// Unicode space separators and tabs; line breaks stay.
bool blank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Strips blanks from both ends only; a line break at an end is kept, so "\tfoo  " becomes "foo".
QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

class Chip : public QAbstractButton {
public:
    Chip(const QString& text, QWidget* parent) : QAbstractButton(parent), themed_(this) {
        setText(text);
        setToolTip(QObject::tr("Remove %1").arg(text));
        setCursor(Qt::PointingHandCursor);
        // Hover events make the chip repaint as the mouse enters and leaves, so underMouse() shows
        // in paint.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Uses the same chipSize that the chip is painted with, rounded up to whole pixels.
        const QSizeF s = kit::paint::chipSize(text(), themed_.zoom());
        return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        kit::paint::chip(p, rect(), text(), underMouse(), themed_.theme(), themed_.zoom());
    }

private:
    kit::Themed themed_;
};

// The "Add" menu button: the plus symbol and the text in the accent colour, no border
// and no menu arrow.
class AddButton : public QToolButton {
public:
    explicit AddButton(QWidget* parent) : QToolButton(parent), themed_(this) {
        setCursor(Qt::PointingHandCursor);
        // The menu opens on press, with no separate arrow area.
        setPopupMode(QToolButton::InstantPopup);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(themed_.ui().font(12));
        return QSize(int(std::ceil(themed_.z(12) + themed_.z(4) + fm.horizontalAdvance(text()))) + 2,
                     int(std::ceil(std::max(fm.height(), themed_.z(12)))) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Theme& t = themed_.theme();
        // The darker accent while pressed.
        const QColor c = isDown() ? t.accent2 : t.accent;
        const double icon = themed_.z(12);
        kit::icons::draw(p, QRectF(0, (height() - icon) / 2, icon, icon), QStringLiteral("plus"), c);
        p.setFont(themed_.ui().font(12));
        p.setPen(c);
        const double x = icon + themed_.z(4);
        kit::paint::fittedText(p, QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    kit::Themed themed_;
};

}  // namespace

TagEditor::TagEditor(const QStringList& tags, const QStringList& suggestions, QWidget* parent)
    : QWidget(parent),
      tags_(tags),
      suggestions_(suggestions),
      flowHost_(new QWidget(this)),
      flow_(new FlowLayout(flowHost_)),
      add_(new AddButton(flowHost_)),
      input_(new QLineEdit(this)),
      themed_(this, [this] { applyMetrics(); }) {
    // The chips and Add button above the typed input, in one column with no margins.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(flowHost_);
    column->addWidget(input_);
    add_->setText(tr("Add"));
    auto* menu = new QMenu(add_);
    add_->setMenu(menu);
    // The menu is refilled each time it opens, so it reflects the tags and suggestions of that
    // moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const QString& entry : menuEntries())
            menu->addAction(kit::menuText(entry), this, [this, entry] {
                QStringList next = tags_;
                next << entry;
                edit(next);
            });
    });
    input_->setPlaceholderText(tr("Type a custom tag and press Return"));
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        // The input is cleared even when nothing is added: blank text or a tag already present.
        const QStringList next = submitting(tags_, input_->text());
        input_->clear();
        if (next != tags_) edit(next);
    });
    rebuildChips();
    applyMetrics();
}

QStringList TagEditor::removing(const QStringList& tags, const QString& tag) {
    QStringList next;
    for (const QString& t : tags)
        if (t != tag) next << t;
    return next;
}

QStringList TagEditor::submitting(const QStringList& tags, const QString& typed) {
    const QString t = trimBlanks(typed);
    // The check is case-sensitive, so "Foo" can sit beside "foo"; text of blanks only trims to
    // empty and is ignored.
    if (t.isEmpty() || tags.contains(t, Qt::CaseSensitive)) return tags;
    QStringList next = tags;
    next << t;
    return next;
}

QStringList TagEditor::menuEntries() const {
    QStringList entries;
    for (const QString& s : suggestions_)
        if (!tags_.contains(s, Qt::CaseSensitive)) entries << s;
    return entries;
}

void TagEditor::setTags(const QStringList& tags) {
    // An equal list causes no rebuild; setTags never emits tagsEdited.
    if (tags == tags_) return;
    tags_ = tags;
    rebuildChips();
}

// The suggestions are read only as the menu opens, so nothing needs rebuilding here.
void TagEditor::setSuggestions(const QStringList& suggestions) { suggestions_ = suggestions; }

void TagEditor::setResetKey(const QString& key) {
    // The input is cleared only when the key changes, so typed text survives repeated calls with
    // the same key.
    if (key == resetKey_) return;
    resetKey_ = key;
    input_->clear();
}

QList<QWidget*> TagEditor::chips() const { return chips_; }

void TagEditor::edit(const QStringList& tags) {
    tags_ = tags;
    rebuildChips();
    emit tagsEdited(tags_);
}

void TagEditor::rebuildChips() {
    for (QWidget* chip : chips_) {
        flow_->removeWidget(chip);
        // deleteLater, not delete: a chip's own click handler reaches here through edit while that
        // chip is still handling its signal.
        chip->deleteLater();
    }
    chips_.clear();
    // The Add button is taken out and added again so it stays after the last chip.
    flow_->removeWidget(add_);
    for (const QString& tag : tags_) {
        auto* chip = new Chip(tag, flowHost_);
        // Removal goes by the captured text, so every tag equal to it goes.
        connect(chip, &QAbstractButton::clicked, this, [this, tag] { edit(removing(tags_, tag)); });
        flow_->addWidget(chip);
        chips_ << chip;
    }
    flow_->addWidget(add_);
    // The height needed for a width changes with the number of chips, so the parent layout must
    // ask again.
    updateGeometry();
}

int TagEditor::heightForWidth(int width) const {
    const int gap = layout()->spacing();
    // Mirrors the column: the flow's height, one spacing and the input's height, with no margins
    // as set in the constructor.
    return flow_->heightForWidth(width) + gap + input_->sizeHint().height();
}

void TagEditor::applyMetrics() {
    layout()->setSpacing(themed_.zi(6));
    flow_->setFlowSpacing(themed_.zi(5));
    // The Add button's size hint depends on the zoomed font, so its layout must ask again.
    add_->updateGeometry();
    input_->setFont(themed_.ui().font(13));
}

#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

// A part of a painted card that acts when it is clicked or activated from the keyboard: a
// button, a link, a header that opens the card.
struct CardPart {
    QRectF rect;  // where it is drawn, in the list's viewport
    int id = 0;   // what it is, in the delegate's own numbering
    QString tip;  // its tooltip; empty for none
};

// A delegate that paints cards with parts that act (see CardList).
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The acting parts of the card drawn in `rect`, in reading order: the keyboard walks
    // them in this order.
    virtual std::vector<CardPart> parts(const QModelIndex& index, const QRect& rect) const = 0;
    // Does what the part does (it was clicked, or Return or Space was pressed on it).
    virtual void activate(const QModelIndex& index, int part) = 0;
    // A part that is not acted on now (a disabled button) is skipped by the keyboard and
    // ignores clicks.
    virtual bool enabled(const QModelIndex&, int) const { return true; }
    // The tooltip at a point of the card: by default that of the part there.
    virtual QString tip(const QModelIndex& index, const QRect& rect, const QPointF& at) const;

protected:
    // Draws the ring around the part of the card that has the keyboard focus, if any.
    void paintFocus(QPainter& p, const QModelIndex& index, const QRect& rect, const class CardList& view,
                    const QColor& color, double zoom) const;
};

// A list of painted cards whose buttons and links work by mouse and by keyboard alike.
//
// Keyboard: Tab and Shift+Tab (and Right and Left) walk the parts of the cards in reading
// order, card after card, and leave the list past the first or last part; Up and Down move
// to the next card; Return, Enter and Space activate the part that has the focus, which the
// delegate draws with a ring (paintFocus()). A click on a part activates it. Tooltips come
// from the parts.
class CardList : public QListView {
    Q_OBJECT

public:
    explicit CardList(QWidget* parent = nullptr);
    void setCardDelegate(CardDelegate* delegate);
    CardDelegate* cardDelegate() const { return delegate_; }

    // The id of the part of this card that has the keyboard focus; -1 for none (the list
    // has no focus, or the card is not the current one).
    int focusedPart(const QModelIndex& index) const;
    // Gives the keyboard focus to a part of a card (tests; the keyboard does it itself).
    void focusPart(const QModelIndex& index, int part);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    std::vector<CardPart> enabledParts(const QModelIndex& index) const;
    // Moves the focus to the next (or previous) part, across cards; false past the end.
    bool stepPart(bool forward);
    void activateFocused();

    CardDelegate* delegate_ = nullptr;
    int part_ = 0;  // position among the current card's enabled parts
};

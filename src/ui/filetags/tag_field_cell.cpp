/*
 * Builds one common-field cell of the tags form: a caption with a state badge and a remove/keep
 * button, a read-only value text, and an editor. The editor is either a one-line field with a
 * pending outline or a multi-line text well. Typing and button clicks go into the session through
 * changeEdits and the PendingValue rules. refresh() works out what to show from the session's
 * metadata, pending edits and editing flag, and skips all widget updates when that state is
 * unchanged. PendingOutline is a mouse-transparent overlay that follows its editor's size through
 * an event filter.
 */
#include "ui/filetags/tag_field_cell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

namespace {

// Only year and key get hint text; every other field gets none.
QString placeholder(TagKey key) {
    switch (key) {
        case TagKey::year:
            return QStringLiteral("2025 or 2025-06-01");
        case TagKey::key:
            return QStringLiteral("Am, F#m, C…");
        default:
            return {};
    }
}

// A removal shows in the danger colour and a change in warn. Any other badge uses text2 at 60%
// opacity.
ThemeColor badgeColor(FieldBadge badge) {
    switch (badge) {
        case FieldBadge::willBeRemoved:
            return [](const Theme&) { return Theme::danger(); };
        case FieldBadge::changed:
            return [](const Theme&) { return Theme::warn(); };
        default:
            return [](const Theme& t) {
                QColor c = t.text2;
                c.setAlphaF(0.6f);
                return c;
            };
    }
}

}  // namespace

// ---- PendingOutline ----------------------------------------------------------------------

PendingOutline::PendingOutline(QWidget* editor) : QWidget(editor), themed_(this) {
    // Clicks pass through to the editor beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(editor->rect());
    // Watching the editor's resize events keeps the outline covering it.
    editor->installEventFilter(this);
    hide();
}

// Repeated calls with the same state do nothing. raise() keeps the overlay above the editor's own
// children.
void PendingOutline::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    setVisible(active);
    raise();
}

bool PendingOutline::eventFilter(QObject* watched, QEvent* event) {
    // Returns false, so the editor still handles every event itself.
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void PendingOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = themed_.z(8);
    p.setPen(QPen(Theme::warn(), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel stroke on pixel centres inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

// ---- TagFieldCell ------------------------------------------------------------------------

TagFieldCell::TagFieldCell(FileTagsSession& session, TagKey key, QWidget* parent)
    : QWidget(parent),
      session_(session),
      key_(key),
      label_(new FieldLabel(TagKeys::label(key))),
      badge_(new ValueText({}, {.size = 8, .weight = kit::Weight::bold, .maxLines = 1, .selectable = false})),
      remove_(new IconButton(QStringLiteral("minus.circle"))),
      value_(new ValueText({}, {.size = 12, .maxLines = TagKeys::multiline(key) ? 6 : 2})) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    labelRow->addWidget(label_, 0, Qt::AlignVCenter);
    // A narrow cell elides the caption; the state word stays whole.
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    labelRow->addWidget(badge_, 0, Qt::AlignVCenter);
    labelRow->addStretch(1);
    // The button keeps its room when hidden, so the cells of a row line up.
    QSizePolicy keep = remove_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    remove_->setSizePolicy(keep);
    labelRow->addWidget(remove_, 0, Qt::AlignVCenter);
    column->addLayout(labelRow);
    column->addWidget(value_);
    if (TagKeys::multiline(key)) {
        // Lyrics get a taller well (110) than other multi-line fields (54).
        well_ = new TextWell(TextWell::Style{.minimumHeight = key == TagKey::lyrics ? 110.0 : 54.0,
                                             .fontSize = 12,
                                             .padding = 4,
                                             .radius = 8,
                                             .tabChangesFocus = true,
                                             .grows = false});
        column->addWidget(well_);
        connect(well_->edit(), &QPlainTextEdit::textChanged, this, [this] {
            // Only the user's typing; values shown by refresh() arrive with signals blocked.
            edited(well_->edit()->toPlainText());
        });
    } else {
        // line_ and outline_ exist only for one-line fields and well_ only for multi-line ones;
        // refresh checks which is set.
        line_ = new CadenzoTextField(placeholder(key));
        outline_ = new PendingOutline(line_);
        column->addWidget(line_);
        // QLineEdit::textEdited fires for user edits, not for programmatic setText.
        connect(line_, &QLineEdit::textEdited, this, &TagFieldCell::edited);
    }
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        // Flips between a pending removal and no pending entry for this key.
        session_.changeEdits([this](PendingEdits& edits) { PendingValue::toggleRemoval(edits.fields, key_); });
    });
    // Fills the widgets from the current session state right away.
    refresh();
}

// Without metadata the file value is empty, so any non-empty text becomes a pending value.
QString TagFieldCell::fileValue() const { return session_.meta() ? session_.meta()->value(key_) : QString(); }

// The file value is read before changeEdits; write drops the entry when the text matches it again.
void TagFieldCell::edited(const QString& text) {
    const QString file = fileValue();
    session_.changeEdits([&](PendingEdits& edits) { PendingValue::write(edits.fields, key_, text, file); });
}

void TagFieldCell::refresh() {
    const FileMetadata* meta = session_.meta();
    // Without metadata the widgets are left as they are.
    if (!meta) return;
    const PendingEdits& edits = session_.edits();
    const bool editing = session_.editing();
    // Any entry counts as pending, including an empty one, which is a removal.
    const bool pending = edits.fields.count(key_) != 0;
    const QString file = meta->value(key_);
    const QString current = PendingValue::read(edits.fields, key_, file);

    const FieldBadge badge = PendingEditsView::badge(edits, *meta, key_);
    const Shown next{editing, pending, current, file, badge};
    // shown_ holds the last inputs, so a refresh with the same state changes no widget.
    if (shown_ == next) return;
    shown_ = next;

    badge_->setText(PendingEditsView::badgeText(badge));
    badge_->setColor(badgeColor(badge));
    badge_->setVisible(badge != FieldBadge::none);

    // The button shows while editing, but only when there is a file value or a pending entry, so
    // it never appears on a field with nothing to remove.
    remove_->setVisible(editing && (pending || !file.isEmpty()));
    // With a removal pending, the button turns into an undo that keeps the field.
    const bool removal = pending && current.isEmpty();
    remove_->setSymbol(removal ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("minus.circle"));
    remove_->setToolTip(removal ? QStringLiteral("Keep this field")
                                : QStringLiteral("Remove this field from the file"));

    value_->setVisible(!editing);
    // An empty current value reads as a dash in the muted colour.
    value_->setText(current.isEmpty() ? QStringLiteral("—") : current);
    value_->setColor(current.isEmpty() ? ThemeColor([](const Theme& t) { return t.text2; })
                                       : ThemeColor([](const Theme& t) { return t.text; }));
    if (line_) {
        line_->setVisible(editing);
        line_->setValue(current);
        outline_->setActive(pending);
    }
    if (well_) {
        well_->setVisible(editing);
        well_->setPending(pending);
        // Text is replaced only when it differs, and under a signal blocker, so refresh never
        // triggers edited and leaves the text alone when the user's own typing caused the change.
        if (well_->edit()->toPlainText() != current) {
            const QSignalBlocker block(well_->edit());
            well_->edit()->setPlainText(current);
        }
    }
}

/*
 * Replaces parts of the Fusion look with theme-driven drawing, through a proxy style that reads
 * its colours and zoom from a UIState. It paints field frames, menus, tooltips, check boxes,
 * headers, combo boxes, scroll bars and sliders itself, and scales metrics and paddings by zoom.
 * Any element it does not take over falls through to Fusion. palette builds the matching QPalette
 * from a Theme. polish gives combo boxes their popup delegate and installs the style as an event
 * filter on controls that change value under the wheel. That filter passes wheel turns over
 * unfocused controls on to the parents.
 */
#include "ui/kit/cadenzo_style.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWheelEvent>

#include "ui/kit/combo_popup.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

QColor styleAlpha(QColor c, double alpha) {
    // Scales the existing alpha rather than replacing it. A colour at alpha 0.8 with factor 0.5
    // ends at 0.4.
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

}  // namespace

namespace {

// Line edits of their own get the field's padding; those inside combo and spin boxes
// are laid out by their owner.
bool standaloneLineEdit(const QWidget* widget) {
    // A null widget counts as standalone.
    return !(widget && widget->parentWidget() &&
             (qobject_cast<const QComboBox*>(widget->parentWidget()) ||
              widget->parentWidget()->inherits("QAbstractSpinBox")));
}

// The drop-down list window of a combo box.
bool isComboPopup(const QWidget* widget) {
    // The combo's drop-down list is a top-level window that is still parented to the combo.
    return widget && widget->isWindow() && qobject_cast<const QComboBox*>(widget->parentWidget());
}

// Controls whose value the wheel changes. Scroll bars are there to be wheeled.
bool wheelChangesValue(const QWidget* widget) {
    // Null yields false, because every cast fails.
    return (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget)) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

// The style keeps a reference to the UIState, so that object must outlive the style.
CadenzoStyle::CadenzoStyle(UIState& ui) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), ui_(ui) {}

QPalette CadenzoStyle::palette(const Theme& t) {
    QPalette pal;
    const QColor window = t.bgMid;
    // Base and panel are forced opaque, since palette roles fill backgrounds directly.
    QColor base = t.bgBottom.lighter(130);
    base.setAlpha(255);
    QColor panel = t.panel;
    panel.setAlpha(255);
    // All three groups share the same colours except the text roles, which turn to text2 when
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        pal.setColor(group, QPalette::Window, window);
        pal.setColor(group, QPalette::WindowText, disabled ? t.text2 : t.text);
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::AlternateBase, panel);
        pal.setColor(group, QPalette::Text, disabled ? t.text2 : t.text);
        pal.setColor(group, QPalette::PlaceholderText, styleAlpha(t.text2, 0.7));
        pal.setColor(group, QPalette::Button, panel);
        pal.setColor(group, QPalette::ButtonText, disabled ? t.text2 : t.text);
        pal.setColor(group, QPalette::BrightText, Qt::white);
        pal.setColor(group, QPalette::Highlight, styleAlpha(t.accent, 0.45));
        pal.setColor(group, QPalette::HighlightedText, t.text);
        pal.setColor(group, QPalette::ToolTipBase, panel);
        pal.setColor(group, QPalette::ToolTipText, t.text);
        pal.setColor(group, QPalette::Link, t.accent2);
        // The 3D shading roles are derived from the panel colour, so Fusion's bevels stay in the
        // panel's hue.
        pal.setColor(group, QPalette::Light, panel.lighter(150));
        pal.setColor(group, QPalette::Midlight, panel.lighter(120));
        pal.setColor(group, QPalette::Mid, panel.darker(120));
        pal.setColor(group, QPalette::Dark, panel.darker(150));
        pal.setColor(group, QPalette::Shadow, Qt::black);
    }
    return pal;
}

void CadenzoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const Theme& t = ui_.theme();
    switch (element) {
        case PE_PanelLineEdit:
            // A line edit inside a spin box or combo box is drawn by its owner; one without a
            // frame (QLineEdit::setFrame(false)) is plain text.
            if (!standaloneLineEdit(widget)) return;
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth == 0)
                return;
            // The frame is drawn here as part of the panel, so PE_FrameLineEdit below draws
            // nothing to avoid a second frame.
            kit::paint::fieldFrame(*painter, QRectF(option->rect), t, ui_.zoom(), option->state & State_HasFocus);
            return;
        case PE_FrameLineEdit:
            return;
        case PE_PanelTipLabel: {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QColor fill = t.panel;
            fill.setAlpha(245);
            painter->setPen(QPen(t.stroke, 1));
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            painter->restore();
            return;
        }
        case PE_PanelMenu:
            kit::paint::menuFill(*painter, QRectF(option->rect), t);
            return;
        case PE_FrameMenu:
            kit::paint::menuFrame(*painter, QRectF(option->rect), t);
            return;
        case PE_Frame:
            // A combo box's drop-down list is framed like a menu.
            if (isComboPopup(widget)) {
                kit::paint::menuFrame(*painter, QRectF(option->rect), t);
                return;
            }
            break;
        case PE_FrameFocusRect:
            // No focus rectangle is drawn. Focus shows through the field frame's focus state
            // instead.
            return;
        case PE_IndicatorCheckBox: {
            // Fusion fills the box with the (dark) base colour: a rounded box in the theme's
            // stroke, filled with the accent and ticked when on.
            const bool on = option->state & State_On;
            const bool enabled = option->state & State_Enabled;
            // The half-pixel inset centres the 1-pixel pen on whole pixels.
            const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            if (!enabled) painter->setOpacity(0.45);
            painter->setPen(QPen(on ? t.accent : t.text2, 1));
            painter->setBrush(on ? QBrush(t.accent) : QBrush(QColor(255, 255, 255, 15)));
            // Corners are 22% of the box size, so the rounding scales with zoom.
            painter->drawRoundedRect(box, box.width() * 0.22, box.height() * 0.22);
            if (on) {
                // The tick is drawn in the background colour, so it reads as a cut-out from the
                // accent fill. Its width never drops below 1.5.
                QPen tick(t.bgMid, std::max(1.5, box.width() * 0.13));
                tick.setCapStyle(Qt::RoundCap);
                tick.setJoinStyle(Qt::RoundJoin);
                painter->setPen(tick);
                painter->setBrush(Qt::NoBrush);
                const double w = box.width(), h = box.height();
                painter->drawPolyline(QPolygonF{{box.left() + w * 0.25, box.top() + h * 0.52},
                                                {box.left() + w * 0.43, box.top() + h * 0.70},
                                                {box.left() + w * 0.76, box.top() + h * 0.32}});
            }
            painter->restore();
            return;
        }
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CadenzoStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const Theme& t = ui_.theme();
    switch (element) {
        case CE_MenuItem: {
            // Only enabled, selected, non-separator items get the themed highlight. All other
            // items are drawn entirely by Fusion.
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            if (item && item->menuItemType != QStyleOptionMenuItem::Separator && (item->state & State_Selected) &&
                (item->state & State_Enabled)) {
                kit::paint::menuHighlight(*painter, QRectF(option->rect), t);
                // Fusion draws the text and icon from a copy with the selection cleared, so it
                // does not paint its own highlight over the themed one.
                QStyleOptionMenuItem copy = *item;
                copy.state &= ~State_Selected;
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
            break;
        }
        case CE_ComboBoxLabel: {
            // A choice wider than the box ends in "…" instead of being cut by the arrow.
            const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            // Editable boxes show their text in a line edit, and empty text needs no eliding, so
            // both go to Fusion.
            if (!box || box->editable || box->currentText.isEmpty()) break;
            QStyleOptionComboBox copy = *box;
            // The room is the edit field's width minus 2, and minus the icon and a 4-pixel gap
            // when an icon is shown.
            int room = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget).width() - 2;
            if (!box->currentIcon.isNull()) room -= box->iconSize.width() + 4;
            copy.currentText = kit::paint::fitted(box->currentText, painter->font(), room);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        case CE_HeaderSection: {
            painter->save();
            // Every header section gets a 20% black fill and a bottom rule. No sort or hover state
            // is drawn.
            painter->fillRect(option->rect, styleAlpha(QColor(Qt::black), 0.2));
            painter->setPen(QPen(styleAlpha(t.stroke, 0.8), 1));
            painter->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
            painter->restore();
            return;
        }
        case CE_HeaderLabel: {
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                painter->save();
                QFont f = ui_.font(10.5, kit::Weight::semibold);
                painter->setFont(f);
                painter->setPen(t.text2);
                // Vertical centring is added to the header's own horizontal alignment.
                kit::paint::fittedText(*painter, option->rect, header->textAlignment | Qt::AlignVCenter, header->text);
                painter->restore();
                return;
            }
            break;
        }
        default:
            break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CadenzoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    const Theme& t = ui_.theme();
    switch (control) {
        case CC_ComboBox: {
            // Only the frame and the chevron are drawn here, and Fusion is not called. The current
            // text is drawn separately through CE_ComboBoxLabel.
            kit::paint::fieldFrame(*painter, QRectF(option->rect), t, ui_.zoom(), option->state & State_HasFocus);
            const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
            const double side = ui_.z(10);
            kit::icons::draw(*painter, QRectF(arrow.center().x() - side / 2, arrow.center().y() - side / 2, side, side),
                             QStringLiteral("chevron.down"), t.text2);
            return;
        }
        case CC_ScrollBar: {
            // Only the handle is drawn, as a pill inset by 2 pixels. No groove or arrow buttons
            // appear.
            const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
            if (!bar) break;
            const QRect handle = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            // The handle brightens while hovered or dragged.
            const bool active = option->state & (State_MouseOver | State_Sunken);
            painter->setBrush(QColor::fromRgbF(1, 1, 1, active ? 0.35f : 0.2f));
            const QRectF h = QRectF(handle).adjusted(2, 2, -2, -2);
            const double r = std::min(h.width(), h.height()) / 2;
            painter->drawRoundedRect(h, r, r);
            painter->restore();
            return;
        }
        case CC_Slider: {
            const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
            if (!slider) break;
            const QRect groove = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
            const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            const bool horizontal = slider->orientation == Qt::Horizontal;
            const double thick = ui_.z(4);
            // The track is a bar of zoomed thickness 4, centred across the groove.
            QRectF track = horizontal ? QRectF(groove.left(), groove.center().y() - thick / 2, groove.width(), thick)
                                      : QRectF(groove.center().x() - thick / 2, groove.top(), thick, groove.height());
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor::fromRgbF(1, 1, 1, 0.12f));
            painter->drawRoundedRect(track, thick / 2, thick / 2);
            QRectF filled = track;
            // The filled part runs from the start to the handle's centre on a horizontal slider,
            // and from the handle's centre down to the bottom on a vertical one.
            if (horizontal)
                filled.setRight(handle.center().x());
            else
                filled.setTop(handle.center().y());
            // The gradient spans the whole track, so its colours stay in place as the value moves.
            painter->setBrush(t.accentGradient(track));
            painter->drawRoundedRect(filled, thick / 2, thick / 2);
            const double d = std::min(handle.width(), handle.height()) - 2;
            painter->setBrush(t.text);
            painter->setPen(QPen(styleAlpha(t.accent, 0.8), 1));
            painter->drawEllipse(QRectF(handle.center().x() - d / 2, handle.center().y() - d / 2, d, d));
            painter->restore();
            return;
        }
        default:
            break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Sizes are in zoomed pixels through zi. Only the frame width stays at 1 pixel.
int CadenzoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        case PM_ScrollBarExtent:
            return ui_.zi(10);
        case PM_ScrollBarSliderMin:
            return ui_.zi(28);
        case PM_SliderThickness:
        case PM_SliderLength:
            return ui_.zi(16);
        case PM_DefaultFrameWidth:
            return 1;
        case PM_ToolTipLabelFrameWidth:
            return ui_.zi(6);
        case PM_SmallIconSize:
        case PM_ListViewIconSize:
            return ui_.zi(16);
        case PM_ToolBarIconSize:
        case PM_ButtonIconSize:
            return ui_.zi(16);
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return ui_.zi(14);
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return ui_.zi(6);
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect CadenzoStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const {
    if (control == CC_ComboBox) {
        const QRect r = option->rect;
        // The arrow takes a zoomed 22-pixel strip at the right. The edit field starts 9 in from
        // the left, keeps 1 pixel top and bottom, and ends where the arrow starts.
        const int arrow = ui_.zi(22);
        switch (sub) {
            case SC_ComboBoxArrow:
                return QRect(r.right() - arrow, r.top(), arrow, r.height());
            case SC_ComboBoxEditField:
                return r.adjusted(ui_.zi(9), 1, -arrow, -1);
            case SC_ComboBoxFrame:
                return r;
            default:
                break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect CadenzoStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    if (element == SE_LineEditContents && standaloneLineEdit(widget))
        return option->rect.adjusted(ui_.zi(9), ui_.zi(6) - 1, -ui_.zi(9), -ui_.zi(6) + 1);
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize CadenzoStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    switch (type) {
        case CT_LineEdit:
            if (!standaloneLineEdit(widget)) break;
            return QSize(size.width() + 2 * ui_.zi(9), size.height() + 2 * ui_.zi(6) - 2);
        case CT_ComboBox:
            // The width adds the left padding, the arrow strip and 8 more. The height adds 12.
            return QSize(size.width() + ui_.zi(9) + ui_.zi(22) + ui_.zi(8), size.height() + ui_.zi(12));
        default:
            break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int CadenzoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    switch (hint) {
        case SH_ComboBox_Popup:
            return 0;  // a plain list under the field, not a menu over it
        case SH_ToolTip_Mask:
        case SH_Menu_Mask:
            // Returning 0 sets no window mask, so tooltips and menus keep their rectangular
            // windows and their rounded corners come from painting.
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void CadenzoStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The type check keeps repeated polishing from replacing the delegate. The new delegate is
    // parented to the combo box.
    if (auto* combo = qobject_cast<QComboBox*>(widget);
        combo && !qobject_cast<ComboPopupDelegate*>(combo->itemDelegate()))
        combo->setItemDelegate(new ComboPopupDelegate(ui_, combo));
    // Only sliders other than scroll bars, combo boxes and spin boxes are filtered.
    if (!wheelChangesValue(widget)) return;
    // A wheel over the control must not give it focus either, or the next turn would change it.
    if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(this);
}

void CadenzoStyle::unpolish(QWidget* widget) {
    // Mirrors polish: the filter is removed from the same set of widgets it was installed on.
    if (wheelChangesValue(widget)) widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool CadenzoStyle::eventFilter(QObject* watched, QEvent* event) {
    // A combo box forgets the size it measured when its font changes (a zoom), but keeps the
    // minimum it measured at the old one, which rows wrap by and fields take their height
    // from; a style change makes it forget both.
    if (event->type() == QEvent::FontChange && qobject_cast<QComboBox*>(watched)) {
        // The synthetic style change is sent synchronously, before the combo box goes on to handle
        // the font change.
        QEvent restyled(QEvent::StyleChange);
        QCoreApplication::sendEvent(watched, &restyled);
    }
    // Wheel events over a control with focus reach it as usual. Only unfocused controls are
    // skipped.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() && !static_cast<QWidget*>(watched)->hasFocus()) {
        // Unhandled, so the application hands it on to the parents (a scroll area).
        event->ignore();
        // Returning true keeps the event from the control, and the ignored flag lets it travel up
        // to the parent widgets.
        return true;
    }
    return QProxyStyle::eventFilter(watched, event);
}

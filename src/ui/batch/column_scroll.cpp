/*
 * Prepares Qt scroll areas that scroll their content only vertically, with no frame or filled
 * background, and wrap adds one such area as the sole child of a host.
 */
#include "ui/batch/column_scroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ColumnScroll {

void setUp(QScrollArea* area, QWidget* content, Qt::ScrollBarPolicy vertical) {
    area->setFrameShape(QFrame::NoFrame);
    // With widgetResizable set, the content takes the viewport's width and reflows to it.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(vertical);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

QScrollArea* wrap(QWidget* host, QWidget* content) {
    auto* area = new QScrollArea(host);
    setUp(area, content, Qt::ScrollBarAsNeeded);
    // Gives `host` a layout, so `host` must not already have one.
    auto* frame = new QVBoxLayout(host);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(area);
    return area;
}

}  // namespace ColumnScroll

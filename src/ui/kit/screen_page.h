#pragma once

#include <QScrollArea>

#include "ui/kit/themed.h"

class QVBoxLayout;

// A screen's parts one under another (header, tiles, …) above the content that takes the
// height left (a table, a board, an empty state). While the view is tall enough the page
// fills it; in a shorter view (a large zoom, a small window) the parts above keep the height
// they need, the content keeps its minimum height, and the page scrolls up and down, so
// nothing is squeezed or cut. The page paints the shadows of the glass panels on it (they
// scroll with them). Margins and spacing follow the zoom: 18 at the sides, 14 at
// the top and 10 at the bottom, 12 between parts.
class ScreenPage : public QScrollArea {
    Q_OBJECT

public:
    explicit ScreenPage(QWidget* parent = nullptr);

    // Adds a part above the content, as high as it asks for its width.
    void addPart(QWidget* part);
    // Adds the content under the parts: it takes the height left, and asks for no more than
    // its minimum height.
    void setContent(QWidget* content);

private:
    void applyMetrics();

    QWidget* page_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

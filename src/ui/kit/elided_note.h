#pragma once

#include "ui/kit/form_parts.h"

// A one-line note that never pushes its row wider than the sheet: when its text does not fit
// the width it is given, it shows the text cut with "…" and the whole text as its tooltip.
// Set the text with setFullText(); text() is what is shown.
class ElidedNote : public NoteLabel {
    Q_OBJECT

public:
    ElidedNote(double size, QWidget* parent = nullptr, kit::Weight weight = kit::Weight::regular, Color color = {});

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

    // Wide enough for the whole text; at the least, room for a few letters.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_;
};

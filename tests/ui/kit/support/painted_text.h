#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <vector>

// What a painter wrote as text, captured by a paint device that draws nothing else: each
// run of text with its font and where it lies (in the device's coordinates). Tests use it
// to see the text a widget or a paint function really put down, and whether it fits the
// room it was given, without comparing pixels.
namespace painted {

struct Text {
    QString text;
    QFont font;
    QRectF box;  // from the pen position, as wide as the text's advance, one line high
};

class Recorder : public QPaintDevice {
public:
    explicit Recorder(QSize size) : size_(size), engine_(*this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Text>& texts() const { return texts_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return size_.width() * 254 / 960;
            case PdmHeightMM:
                return size_.height() * 254 / 960;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;  // the test screen's logical resolution
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(Recorder& device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform_ = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QFontMetricsF metrics(item.font());
            const QPointF at = transform_.map(p);
            device_.texts_.push_back(
                {item.text(), item.font(),
                 QRectF(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()), metrics.height())});
        }
        Type type() const override { return User; }

    private:
        Recorder& device_;
        QTransform transform_;
    };

    QSize size_;
    mutable Engine engine_;
    std::vector<Text> texts_;
};

// The texts `widget` paints (children included) at its current size.
inline std::vector<Text> of(QWidget& widget) {
    Recorder recorder(widget.size());
    widget.render(&recorder);
    return recorder.texts();
}

// The texts `paint` puts down on a device of `size`.
inline std::vector<Text> of(const std::function<void(QPainter&)>& paint, QSize size) {
    Recorder recorder(size);
    QPainter painter(&recorder);
    paint(painter);
    painter.end();
    return recorder.texts();
}

// All the texts as one string, for messages.
inline std::string joined(const std::vector<Text>& texts) {
    QString all;
    for (const Text& t : texts) all += QLatin1Char('[') + t.text + QLatin1Char(']');
    return all.toStdString();
}

}  // namespace painted

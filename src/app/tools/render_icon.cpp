// Build tool: renders the program's SVG icon into PNG files of the usual sizes, for the
// desktop's icon theme folders.
//
//     render-icon <icon.svg> <output folder> <size>...    writes <folder>/<size>/cadenzo.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: render-icon <icon.svg> <output folder> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString& size : args.mid(3)) {
        const int px = size.toInt();
        if (px <= 0) return 2;
        QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString folder = QDir(args[2]).filePath(size);
        QDir().mkpath(folder);
        if (!image.save(QDir(folder).filePath(QStringLiteral("cadenzo.png")))) return 1;
    }
    return 0;
}

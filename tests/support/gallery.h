#pragma once

#include <QString>
#include <QTemporaryDir>

class QImage;
class QPixmap;
class QWidget;

// What every screenshot program shares: a scratch home with its own settings (never the
// user's), no session bus, American formats, no animations, and the pictures written as
// `<folder>/<prefix>-<name>.png`. Make it before the QApplication (the home folder must be
// in place when Qt looks for its paths).
class Gallery {
public:
    // The output folder is argv[1], "screenshots" by default.
    Gallery(int argc, char** argv, const QString& prefix);
    ~Gallery();

    // A path inside the scratch folder.
    QString scratch(const QString& name) const;
    const QString& folder() const { return folder_; }
    int written() const { return written_; }

    // Writes the widget as it looks now; a picture that is blank or cannot be written ends
    // the program.
    void save(QWidget& widget, const QString& name);
    void save(const QPixmap& picture, const QString& name);
    // Ends the program with a message when `holds` is false: what a picture about to be
    // taken must show ("royalties-empty shows the Royalties screen").
    static void require(bool holds, const QString& what);
    // Prints how many pictures were written and where.
    void report(const char* what) const;

    // A picture name made of a title: "Publishing & ©" → "publishing-".
    static QString fileName(const QString& title);

    // Whether a picture shows nothing: no pixels, or one colour over its whole area.
    static bool isBlank(const QImage& picture);

private:
    QTemporaryDir home_;
    QString prefix_;
    QString folder_;
    int written_ = 0;
};

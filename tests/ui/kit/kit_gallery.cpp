// Development program: paints every control of the interface kit in every theme at
// zoom 1 and 2 into PNG files, for looking at the design. `make screenshots` runs it.
//
//     kit-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/parallel.h"
#include "support/gallery.h"
#include "ui/kit/application_look.h"
#include "ui/kit/artwork_view.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/panels.h"
#include "ui/kit/tag_editor.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/waveform_peaks.h"
#include "ui/kit/waveform_view.h"
#include "ui/kit/zoom_control.h"

namespace {

// Lays the widgets out left to right in a new host with no margins, each one reparented and
// vertically centred. The final stretch keeps them packed to the left when the host is wider than
// they need.
QWidget* row(QWidget* parent, const QList<QWidget*>& widgets, int spacing = 12) {
    auto* host = new QWidget(parent);
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) {
        w->setParent(host);
        layout->addWidget(w, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return host;
}

// A glass card holding a caption and one row of controls.
GlassPanel* card(const QString& title, QWidget* content) {
    auto* panel = new GlassPanel(nullptr, 16, false);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(new FieldLabel(title, panel));
    // The content is reparented to the panel, so the panel owns it. The stretch after it keeps the
    // caption and content at the top when the grid cell is taller.
    content->setParent(panel);
    layout->addWidget(content);
    layout->addStretch(1);
    return panel;
}

QString makeCover(const QString& folder) {
    // A 600 by 600 cover with a diagonal orange to deep blue gradient and a translucent white ring
    // gives the artwork view a real file to load.
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 600, 600);
    g.setColorAt(0, QColor(255, 120, 40));
    g.setColorAt(1, QColor(40, 20, 120));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 180), 18));
    p.drawEllipse(QPointF(300, 300), 180, 180);
    // The painter is ended before saving, so all painting is finished when the image is written.
    p.end();
    // Written as cover.jpg inside the given folder; the returned path is what the first artwork
    // view is handed.
    const QString path = folder + QStringLiteral("/cover.jpg");
    image.save(path, "JPG");
    return path;
}

// Every control of the kit on one background.
BackgroundWidget* buildGallery(const QString& coverPath) {
    // The window owns the grid and, through it, every card. The grid has two columns, and the
    // full-width rows span both.
    auto* window = new BackgroundWidget;
    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(28, 24, 28, 28);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(20);

    grid->addWidget(
        new SectionTitle(QStringLiteral("Interface Kit"), window, QStringLiteral("Every control in the current theme")),
        0, 0, 1, 2);

    // Button variants side by side: a default, one built with false as its third argument, one
    // with a symbol, and a disabled one. Icon buttons follow, the last tinted with the danger
    // colour.
    auto* plainButton = new NeonButton(QStringLiteral("Export CSV"), nullptr, false);
    auto* disabled = new NeonButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto* withSymbol = new NeonButton(QStringLiteral("Add Song"));
    withSymbol->setSymbol(QStringLiteral("plus"));
    grid->addWidget(card(QStringLiteral("Buttons"),
                         row(nullptr, {new NeonButton(QStringLiteral("Save")), plainButton, withSymbol, disabled,
                                       new IconButton(QStringLiteral("trash"), QStringLiteral("Delete")),
                                       new IconButton(QStringLiteral("square.and.pencil"), QStringLiteral("Edit")),
                                       new IconButton(QStringLiteral("heart.fill"), QStringLiteral("Favourite"),
                                                      nullptr, Theme::danger())})),
                    1, 0, 1, 2);

    // The pills cover the default colour, each status colour, and two built with true as a fourth
    // argument. The last Camelot badge is given an empty key to show that case.
    grid->addWidget(card(QStringLiteral("Pills and badges"),
                         row(nullptr, {new Pill(QStringLiteral("Released")),
                                       new Pill(QStringLiteral("Cleared"), nullptr, Theme::ok()),
                                       new Pill(QStringLiteral("Pending"), nullptr, Theme::warn()),
                                       new Pill(QStringLiteral("Explicit"), nullptr, Theme::danger(), true),
                                       new Pill(QStringLiteral("Single"), nullptr, std::nullopt, true),
                                       new CamelotBadge(QStringLiteral("8A")), new CamelotBadge(QStringLiteral("3B")),
                                       new CamelotBadge(QStringLiteral("11A")), new CamelotBadge(QString())})),
                    2, 0);
    grid->addWidget(
        card(QStringLiteral("Meters"), row(nullptr, {new EnergyBar(3), new EnergyBar(8), new RatingStars(3),
                                                     new RatingStars(5), new HealthRing(96), new HealthRing(71),
                                                     new HealthRing(38), new HealthRing(88, nullptr, 56, 6)})),
        2, 1);

    // The tiles sit in a plain row rather than a card. They differ in whether they get a caption
    // line and a symbol, so three of those combinations show.
    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(14);
    tileRow->addWidget(new StatTile(QStringLiteral("Songs"), QStringLiteral("1,204"), tiles,
                                    QStringLiteral("12 added this week"), QStringLiteral("music.note.list")));
    tileRow->addWidget(new StatTile(QStringLiteral("Earnings"), QStringLiteral("$48,310.27"), tiles, QString(),
                                    QStringLiteral("dollarsign.circle")));
    tileRow->addWidget(new StatTile(QStringLiteral("Health"), QStringLiteral("87%"), tiles,
                                    QStringLiteral("31 problems in 19 songs")));
    grid->addWidget(tiles, 3, 0, 1, 2);

    auto* media = new QWidget;
    auto* mediaRow = new QHBoxLayout(media);
    mediaRow->setContentsMargins(0, 0, 0, 0);
    mediaRow->setSpacing(12);
    // Only the first artwork view gets an image file; the others get an empty path, with different
    // names and sizes.
    mediaRow->addWidget(new ArtworkView(coverPath, QStringLiteral("cover"), 84, media));
    mediaRow->addWidget(new ArtworkView(QString(), QStringLiteral("a"), 84, media));
    mediaRow->addWidget(new ArtworkView(QString(), QStringLiteral("b"), 56, media));
    mediaRow->addWidget(new ArtworkView(QString(), QStringLiteral("Midnight Drive"), 26, media));
    auto* wave = new WaveformView(media);
    wave->setPeaks(kit::peaks::synthetic(QStringLiteral("song-42"), 120, 8));
    wave->setProgress(0.4);
    wave->setMinimumWidth(320);
    // Stretch factor 1 gives the waveform the rest of the row beyond its 320-pixel minimum.
    mediaRow->addWidget(wave, 1);
    grid->addWidget(card(QStringLiteral("Artwork and waveform"), media), 4, 0, 1, 2);

    auto* form = new QWidget;
    auto* formGrid = new QGridLayout(form);
    formGrid->setContentsMargins(0, 0, 0, 0);
    formGrid->setHorizontalSpacing(16);
    formGrid->setVerticalSpacing(12);
    auto* title = new CadenzoTextField(QStringLiteral("Song title"));
    title->setText(QStringLiteral("Night Drive (Extended Mix)"));
    formGrid->addWidget(new LabeledField(QStringLiteral("Title"), title), 0, 0);
    auto* isrc = new CadenzoTextField;
    isrc->setText(QStringLiteral("GB-XYZ-26-00013"));
    // The ISRC field gets a valid result and the UPC field an invalid one with its sentence, so
    // both status looks appear.
    formGrid->addWidget(new LabeledField(QStringLiteral("ISRC"), isrc, nullptr, CodeCheck::Result::valid()), 0, 1);
    auto* upc = new CadenzoTextField;
    upc->setText(QStringLiteral("12345"));
    formGrid->addWidget(new LabeledField(QStringLiteral("UPC"), upc, nullptr,
                                         CodeCheck::Result::invalid(QStringLiteral("UPC must be 12 or 13 digits"))),
                        1, 0);
    formGrid->addWidget(new CadenzoPicker(QStringLiteral("Status"),
                                          {QStringLiteral("Idea"), QStringLiteral("Demo"), QStringLiteral("Mixing"),
                                           QStringLiteral("Released")},
                                          QStringLiteral("Mixing")),
                        1, 1);
    formGrid->addWidget(new OptionalDateField(QStringLiteral("Release date"), Date::fromSeconds(1767225600)), 2, 0);
    // Of the two date fields, one has a date and one has std::nullopt, so the set and unset states
    // both show.
    formGrid->addWidget(new OptionalDateField(QStringLiteral("Filed"), std::nullopt), 2, 1);
    formGrid->addWidget(
        new LabeledField(QStringLiteral("Moods"),
                         new TagEditor({QStringLiteral("Dreamy"), QStringLiteral("Night"), QStringLiteral("Driving")},
                                       {QStringLiteral("Happy"), QStringLiteral("Calm")})),
        3, 0, 1, 2);
    grid->addWidget(card(QStringLiteral("Form fields"), form), 5, 0);

    auto* side = new QWidget;
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(14);
    sideColumn->addWidget(new ZoomControl(side), 0, Qt::AlignLeft);
    // The two toasts are built with opposite flag pairs, so both of their looks appear.
    sideColumn->addWidget(new ToastView(Toast(QStringLiteral("Deleted “Night Drive”"), false, true), side), 0,
                          Qt::AlignLeft);
    sideColumn->addWidget(
        new ToastView(Toast(QStringLiteral("Couldn't write the tags: the file is read-only."), true, false), side), 0,
        Qt::AlignLeft);
    auto* glow = new GlassPanel(side, 22, true);
    auto* glowLayout = new QVBoxLayout(glow);
    glowLayout->setContentsMargins(10, 0, 10, 0);
    // The empty state gets two actions with empty handlers, only so that its buttons show.
    glowLayout->addWidget(new EmptyState(QStringLiteral("music.note.list"), QStringLiteral("No songs yet"),
                                         QStringLiteral("Add your first song or import a catalogue to get started."),
                                         glow, {{QStringLiteral("Add Song"), {}}, {QStringLiteral("Import CSV"), {}}}));
    // Stretch factor 1 lets the panel take the height left in the column beside the form card.
    sideColumn->addWidget(glow, 1);
    grid->addWidget(side, 5, 1);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("kit"));
    QApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    UIState& ui = UIState::shared();
    kit::installApplicationLook(app, ui);
    // The cover is written into the gallery's scratch folder before the window is built, because
    // buildGallery hands its path to the first artwork view.
    const QString cover = makeCover(gallery.scratch({}));

    // One window serves every shot; only the zoom and theme change between saves.
    BackgroundWidget* window = buildGallery(cover);
    window->show();
    // Two zooms times every theme gives one picture per pair.
    for (double zoom : {1.0, 2.0}) {
        ui.setZoom(zoom);
        for (const Theme& theme : Theme::all()) {
            ui.setThemeID(theme.id);
            // Pending layout requests are delivered now, so the size hints read next reflect the
            // new zoom and theme.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Growing the size hint to at least the minimum size hint keeps every control from
            // being cut off in the shot.
            window->resize(window->sizeHint().expandedTo(window->minimumSizeHint()));
            // Artwork loads through the thumbnail cache; waiting for it to go idle means the
            // covers are in the picture.
            ThumbnailCache::shared().waitForIdle();
            // The background is rebuilt once a new size has settled for 100 ms.
            QEventLoop settle;
            // 150 ms leaves 50 ms beyond the background's settle time before painting.
            QTimer::singleShot(150, &settle, &QEventLoop::quit);
            settle.exec();
            // Names look like "<theme id>-zoom2", since int drops the fraction of 2.0.
            gallery.save(*window, QStringLiteral("%1-zoom%2").arg(theme.id).arg(int(zoom)));
        }
    }
    // Called once, after every shot is saved.
    gallery.report("gallery");
    // The window has no parent, so it is deleted here, while the application object still exists.
    delete window;
    return 0;
}

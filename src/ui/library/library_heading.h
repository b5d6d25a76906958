#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/kit/themed.h"

class AppContext;
class NeonButton;
class QComboBox;
class ScreenHeader;
class SectionTitle;

// The library's heading: "Library" with the count of songs shown, and the filters that
// live in the application state (genre, version, status, favourites only) with "Clear"
// while any filter or the search is set. Title and filters share one row when it fits,
// else the filters go under the title (on more lines when one is too narrow).
class LibraryHeading : public QWidget {
    Q_OBJECT

public:
    explicit LibraryHeading(AppContext& app, QWidget* parent = nullptr);

    void setCounts(qsizetype shown, qsizetype total);
    // "Opening your catalog…" in the counts' place, while the records are read.
    void showOpening();
    // The genres the songs carry (the menu lists "All Genres" first).
    void setGenres(const QStringList& genres);

    SectionTitle* title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QComboBox* genreMenu() const { return genre_; }
    QComboBox* versionMenu() const { return version_; }
    QComboBox* statusMenu() const { return status_; }
    NeonButton* favoritesToggle() const { return favorites_; }
    NeonButton* clearButton() const { return clear_; }
    // Whether the filters stand under the title.
    bool narrow() const;

private:
    void setSubtitle(const QString& subtitle);
    void follow();
    void fillMenu(QComboBox* menu, const QString& all, const QStringList& options, const QString& current);
    void applyMetrics();

    AppContext& app_;
    SectionTitle* title_;
    ScreenHeader* header_;
    QComboBox* genre_;
    QComboBox* version_;
    QComboBox* status_;
    NeonButton* favorites_;
    NeonButton* clear_;
    QStringList genres_;
    QString subtitle_;
    kit::Themed themed_;
};

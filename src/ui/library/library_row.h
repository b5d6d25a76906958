#pragma once

#include <QHash>
#include <QString>
#include <array>

struct Song;

// What the song table needs of one song, formatted once when the song loads or changes
// so that painting only reads: display texts, the values the columns sort by and the
// filter fields. Texts shared by many songs (tempo, length, key) are shared copies.
struct LibraryRow {
    // The columns sorted by the collated rank of a text.
    enum TextColumn { titleText, artistText, versionText, genreText, textColumnCount };

    QString id;
    QString title;       // as stored; displayTitle() shows "Untitled" for none
    QString artist;      // as stored (sorts)
    QString artistLine;  // artist with its featured artist (shown)
    QString version;
    QString status;
    QString genre;  // as stored (filters); genreShown() shows "—" for none
    QString artworkPath;
    QString bpmText;
    QString timeText;
    QString earnedText;
    QString camelot;  // empty when the key is not recognised
    QString keyTip;   // the key written with music signs

    double bpm = 0;
    double duration = 0;
    double earned = 0;
    double keyRank = 0;  // Camelot number and letter; unknown keys last
    double order = 0;    // the song's place in the catalogue's own order
    std::array<double, textColumnCount> textRank{};
    int energy = 0;
    bool favorite = false;
    bool explicitLyrics = false;
    bool alive = true;

    QString displayTitle() const;
    QString genreShown() const;
    // The Title cell's tooltip: title, artist line and version when set, and status.
    QString titleTooltip() const;
    const QString& text(TextColumn column) const;
};

// Formats the shown texts of rows, keeping one copy of each tempo, length and key text.
// (The rows' search texts live apart, side by side in one buffer: see LibraryIndex.)
class RowTexts {
public:
    // Fills every field of `row` but order, ranks and the search text.
    void fill(LibraryRow& row, const Song& song, double earned, const QString& currency);
    void clear();

private:
    QHash<double, QString> bpm_;
    QHash<qint64, QString> time_;
    struct KeyTexts {
        QString camelot;
        QString tip;
        double rank;
    };
    QHash<QString, KeyTexts> keys_;
};

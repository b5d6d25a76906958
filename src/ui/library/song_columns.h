#pragma once

#include <QList>
#include <QString>
#include <array>

// The columns of the library's song table, in the order the widest tier shows them.
// The table model always has all of them; the view hides those its tier leaves out.
enum class LibraryColumn { title, artist, version, bpm, key, time, genre, energy, earned, health };

inline constexpr int kLibraryColumnCount = 10;

inline constexpr std::array<LibraryColumn, kLibraryColumnCount> kAllLibraryColumns = {
    LibraryColumn::title, LibraryColumn::artist, LibraryColumn::version, LibraryColumn::bpm,    LibraryColumn::key,
    LibraryColumn::time,  LibraryColumn::genre,  LibraryColumn::energy,  LibraryColumn::earned, LibraryColumn::health};

namespace SongColumns {

// The heading shown over the column ("Title", "BPM", …).
QString heading(LibraryColumn column);
// Every column sorts by its value except "Health".
bool sortable(LibraryColumn column);
// The column's position in the model (and in kAllLibraryColumns).
inline int index(LibraryColumn column) { return static_cast<int>(column); }
inline LibraryColumn at(int index) { return kAllLibraryColumns[size_t(index)]; }

}  // namespace SongColumns

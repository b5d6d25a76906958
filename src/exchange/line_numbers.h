#pragma once

#include <QList>
#include <QString>

// How an import's notice names the lines of a file it could not take as they were written.
namespace LineNumbers {

// The first five line numbers, then "…" for more: "4, 9, 12", "1, 2, 3, 4, 5, …".
QString list(const QList<int>& lines);

// Their count and list(): "1 line (14)", "3 lines (4, 9, 12)".
QString counted(const QList<int>& lines);

}  // namespace LineNumbers

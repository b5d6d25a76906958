#pragma once

#include <QString>
#include <vector>

// The marks of a money axis: evenly spaced amounts from at or below zero and the lowest value
// to at or above zero and the highest, a step of 1, 2 or 5 times a power of ten and never
// below a cent, so that the axis fits the amounts whatever their size (a few cents or
// millions). Each mark's label (compact money in the currency) differs from its neighbours',
// and the axis has at most `mostIntervals` steps (at least one), so labels a step apart
// never overlap when a step is as tall as a label. Pure; any thread.
struct MoneyAxis {
    std::vector<double> marks;  // lowest first; {0} alone when there is nothing to scale to
    std::vector<QString> labels;

    // The axis's ends: the first and the last mark (0 to 0.01 for {0}).
    double low() const { return marks.front(); }
    double high() const { return marks.size() > 1 ? marks.back() : 0.01; }

    static MoneyAxis of(double lowest, double highest, int mostIntervals, const QString& currency);
};

#pragma once
// Where a spreadsheet puts a report's texts, taken from the report's
// template: the edges of all its text boxes (the grid of a sheet laid out as
// the pages) and the columns of its data band (the columns of a sheet laid
// out as one continuous table). In millimetres from the page's left side.

#include <vector>

struct ModelloReport;

struct ColonnaXlsx {
    double sinistra = 0, destra = 0;
    double larghezza() const { return destra - sinistra; }
};

struct GrigliaXlsx {
    // The left and right edges of the text boxes, sorted, those closer than
    // 0.1 mm taken as one.
    std::vector<double> bordi;
    // One column for each text box of the first data band, left to right;
    // boxes stacked one over the other share a column.
    std::vector<ColonnaXlsx> colonne;

    static GrigliaXlsx daModello(const ModelloReport& m);
};

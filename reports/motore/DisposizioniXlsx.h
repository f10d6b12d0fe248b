#pragma once
// The two ways the spreadsheet export lays a report's pages on a worksheet
// (FoglioXlsx chooses one):
//  - TabellaXlsx: one spreadsheet column for each column the report prints
//    (the text boxes of its data band), as wide as its widest value; the
//    title and the column headings once at the top, the headings frozen and
//    with an autofilter; the rows of the data one after the other, without
//    the page headers and footers between them; the totals after the last.
//  - PagineXlsx: every page as printed, its text boxes placed as on the page
//    on a grid of the template's box edges, a box across several grid
//    columns merged across them all.

#include "LibroXlsx.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

// The widths the values need, in characters (LibroXlsx::caratteriPerTesto),
// by the columns they take (from, to): the widest of each range, so that the
// memory does not grow with the rows.
class SpaziXlsx {
public:
    void aggiungi(int da, int a, double caratteri)
    {
        double& c = spazi_[{da, a}];
        c = std::max(c, caratteri);
    }
    // `base` (the printed widths) widened so that every value shows whole; a
    // range short of room widens its last column.
    std::vector<double> larghezze(std::vector<double> base) const;

private:
    std::map<std::pair<int, int>, double> spazi_;
};

class DisposizioneXlsx {
public:
    virtual ~DisposizioneXlsx() = default;
    virtual void pagina(const ReportPreparato& r, const PaginaPreparata& p) = 0;
    // What is set once every row is known: the widths, the frozen rows, the filter.
    virtual void fine() = 0;
    int righe() const { return riga_; }

protected:
    int riga_ = 0;    // the next row to write
    SpaziXlsx spazi_;  // what the values written need
};

// The cells of one row: each text takes the columns asked for that no text
// before it took (merged ranges never overlap); one that finds none free
// joins the text of the cell that holds its first column.
class RigaXlsx {
public:
    struct Cella {
        int da = 0, a = 0;
        const TestoPreparato* testo = nullptr;
        QString unito;  // texts joined in one cell; empty when it holds one
    };
    explicit RigaXlsx(int colonne) : presa_(size_t(std::max(colonne, 1)), -1) {}
    void aggiungi(const TestoPreparato& t, int da, int a);
    const std::vector<Cella>& celle() const { return celle_; }
    // Writes the cells at `riga`. `aCapo` tells whether a text wraps, and
    // `centrato` whether wrapped texts centre vertically; `spazi`, when
    // given, gains the width each value needs.
    void scrivi(LibroXlsx& libro, const ReportPreparato& r, int riga, const std::function<bool(const TestoPreparato&)>& aCapo,
                bool centrato, SpaziXlsx* spazi) const;

private:
    std::vector<Cella> celle_;
    std::vector<int> presa_;  // the cell that holds each column, or -1
};

class TabellaXlsx : public DisposizioneXlsx {
public:
    TabellaXlsx(LibroXlsx& libro, std::vector<ColonnaXlsx> colonne);
    void pagina(const ReportPreparato& r, const PaginaPreparata& p) override;
    void fine() override;

private:
    void scriviStampa(const ReportPreparato& r, std::vector<const TestoPreparato*>& testi);
    int colonnaMigliore(const QRectF& riquadro) const;
    // The autofilter over the heading and the data, set while the last data
    // row is the last written.
    void filtra();

    LibroXlsx& libro_;
    std::vector<ColonnaXlsx> colonne_;
    std::set<TipoBanda> intestazioni_;  // page and column headers written once already
    int rigaIntestazione_ = -1, ultimaRigaDati_ = -1;
    bool filtrata_ = false;
};

class PagineXlsx : public DisposizioneXlsx {
public:
    PagineXlsx(LibroXlsx& libro, const std::vector<double>& bordi);
    void pagina(const ReportPreparato& r, const PaginaPreparata& p) override;
    void fine() override;

private:
    int colonna(double x) const;  // the grid column holding position x (mm)

    LibroXlsx& libro_;
    std::vector<double> bordi_;
};

#pragma once
// The pagination of one preparation: the pages, where the next band goes on
// the current one, and what a new page begins with (the title on the first,
// the page headers, the column headers repeated on every page) and an ended
// one ends with (the page footers). A band that does not fit moves to a new
// page when that gains room, and is split at the page's end when it must.
// A page, once complete, is handed over (ConsegnaPagina) and dropped, or
// kept in the prepared report.

#include "BandaDisposta.h"
#include "Misuratore.h"
#include "Modello.h"
#include "Preparazione.h"

#include <functional>
#include <unordered_map>

class ValoriReport;

class Impaginazione {
public:
    // `stampa` prints a band where the pagination stands (the title, the
    // page headers and footers, the repeated column headers).
    Impaginazione(const ModelloReport& modello, ReportPreparato& report, Misuratore& misura, ValoriReport& valori,
                  ConsegnaPagina consegna, std::function<bool(const Banda&)> stampa);

    void nuovaPagina();
    void chiudiPagina();
    // Puts a laid-out band at the current place, on a new page or split at the
    // page's end as it must.
    void colloca(BandaDisposta bd, const Banda& b);

    int pagina() const { return pagina_; }
    double y() const { return y_; }
    double fondo() const { return fondo_; }
    // Whether a new page would give more room than this one has left.
    bool nuovaPaginaAiuta() const;
    // Whether a band of the data printed on this page yet.
    bool datiSullaPagina() const { return datiSullaPagina_; }
    // The height a header band took when printed last (it may have grown).
    void altezzaStampata(const Banda& b, double altezza) { altezzeStampate_[&b] = altezza; }
    // Column headers repeated at the top of every page while their data band prints.
    std::vector<const Banda*>& ripetute() { return ripetute_; }

private:
    void collocaQui(BandaDisposta& bd);
    double corpoPaginaNuova() const;
    double altezzaStampata(const Banda* b) const;

    const ModelloReport& m_;
    ReportPreparato& r_;
    Misuratore& misura_;
    ValoriReport& valori_;
    ConsegnaPagina consegna_;  // a copy: the caller's may be a temporary
    std::function<bool(const Banda&)> stampa_;
    int pagina_ = 0;
    double y_ = 0, fondo_ = 0;
    bool datiSullaPagina_ = false;
    std::vector<const Banda*> ripetute_;
    std::unordered_map<const Banda*, double> altezzeStampate_;
};

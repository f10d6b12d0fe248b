/*
 * Writes a prepared report to an XLSX workbook, page by page. FoglioXlsx owns the LibroXlsx and,
 * from the first page on, a DisposizioneXlsx that lays the pages out either as one table or as
 * they are printed. termina finishes the layout and then the workbook; conferma puts the finished
 * file in place. EsportatoreXlsx drives a FoglioXlsx over the chosen pages and reports progress.
 */
#include "EsportatoreXlsx.h"

#include "DisposizioniXlsx.h"
#include "LibroXlsx.h"

FoglioXlsx::FoglioXlsx(const QString& file, FormaXlsx forma)
    : libro_(std::make_unique<LibroXlsx>(file)), forma_(forma)
{
}

FoglioXlsx::~FoglioXlsx() = default;

void FoglioXlsx::pagina(const ReportPreparato& r, const PaginaPreparata& p)
{
    // The layout is chosen once, from the first page's report; later pages reuse it whatever their
    // report.
    if (!disposizione_) {
        // a table needs the columns of a data band; a report without one goes as its pages
        if (forma_ == FormaXlsx::Tabella && !r.griglia.colonne.empty())
            disposizione_ = std::make_unique<TabellaXlsx>(*libro_, r.griglia.colonne);
        else
            disposizione_ = std::make_unique<PagineXlsx>(*libro_, r.griglia.bordi);
    }
    disposizione_->pagina(r, p);
}

void FoglioXlsx::termina()
{
    // When no page was written there is no layout to finish, but the workbook is still ended.
    if (disposizione_)
        disposizione_->fine();
    libro_->termina();
}

void FoglioXlsx::conferma() { libro_->conferma(); }

int FoglioXlsx::righe() const { return disposizione_ ? disposizione_->righe() : 0; }

void EsportatoreXlsx::esporta(const PagineReport& r, const QString& file, const QList<int>& pagine,
                              const AvanzamentoEsportazione& avanzamento, int disposizione)
{
    // Index 1 selects the page layout; any other index, including out-of-range ones, gives the
    // table.
    FoglioXlsx foglio(file, disposizione == 1 ? FormaXlsx::ComeLePagine : FormaXlsx::Tabella);
    const int totale = int(pagine.size());
    int fatte = 0;
    for (int n : pagine) {
        // Skipped numbers still count in totale, so fatte may stay below it.
        if (n < 1 || n > r.numero())
            continue;
        foglio.pagina(r.report(), *r.pagina(n - 1));
        if (avanzamento && !avanzamento(++fatte, totale))
            return;  // cancelled: the previous file stays
    }
    foglio.chiudi();
}

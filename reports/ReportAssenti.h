#pragma once
// "Soggetti non presenti nel ruolo": the owners of the managing municipality
// who hold at least one unit of an ordinary cadastral category (groups A, B
// and C; common parts excluded) and whom no row of the last roll load found.
// Positions to verify, not findings: an owner may let the unit to a tenant
// who pays the tax. One row per owner in the order of names with the number
// of such units, their cadastral surface and its 80 %, and the totals; laid
// out like the control listing.
// Which owners: SoggettiAssenti. A database made before the roll load kept
// the owners its rows found, or a roll loaded without them, gives no list but
// says how to get one.

#include "Modello.h"
#include "Preparazione.h"
#include "Query.h"
#include "ReportPreparato.h"

#include <QDateTime>

class TdTabelle;

class ReportAssenti {
public:
    explicit ReportAssenti(TdTabelle& dati);

    static ModelloReport modello();

    // The owners not in the roll, in name order; reopened by every preparation.
    Query qAssenti;

    // Raises Errore, saying what to do, when the last roll load did not keep
    // the owners its rows found.
    void controlla();

    ReportPreparato prepara(const QDateTime& adesso = QDateTime::currentDateTime());
    // Page by page (Preparazione.h); returns the number of pages.
    int prepara(const ConsegnaPagina& consegna, const QDateTime& adesso = QDateTime::currentDateTime());

private:
    // Page by page, the rows are read forward: neither they nor the pages are kept.
    DatiReport dati(const QDateTime& adesso, bool inAvanti = false);
    TdTabelle& dati_;
};

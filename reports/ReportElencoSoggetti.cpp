/*
 * Lays out and prepares the owner list: a title, a shaded column heading repeated on each page,
 * one data line per row of the dataset passed in, and a footer with date, time and page number.
 * Both prepara functions bind that dataset as frxDBDataset1 through dati. One returns the whole
 * prepared report; the other delivers the pages one by one and returns their count.
 */
#include "ReportElencoSoggetti.h"

#include "Preparazione.h"

namespace ReportElencoSoggetti {

ModelloReport frxReport1()
{
    ModelloReport m;
    m.nome = QStringLiteral("Elenco soggetti");  // A4 portrait, 10 mm margins: 190 mm wide

    Banda& titolo = m.aggiungi(TipoBanda::TitoloReport, QStringLiteral("ReportTitle1"), 7);
    titolo.elementi.push_back(Elemento::Testo(QStringLiteral("Memo1"), 0, 0, 190, 6, QStringLiteral("Elenco soggetti"))
                                  .conCarattere(12, true)
                                  .allinea(Orizzontale::Centro, Verticale::Centro)
                                  .conSfondo(rgb(0xD8, 0xD8, 0xD8)));

    struct Colonna {
        double sinistra, larghezza;
        const char* intestazione;
        const char* campo;
    };
    // Each entry gives the same left edge and width to both its heading and its data text, so the
    // two stay aligned. Edges are about 1 mm apart: 0 plus 60.15 ends at 60.15, and the next
    // column starts at 61.15.
    static const Colonna colonne[] = {
        {0, 60.15, "Denominazione", "Denominazione"},
        {61.15, 21.59, "Data nascita", "NData"},
        {84.74, 58.00, "Comune di nascita", "NComune"},
        {144.73, 45.24, "Codice Fiscale", "CodFisc"},
    };
    Banda& intestazione = m.aggiungi(TipoBanda::IntestazionePagina, QStringLiteral("PageHeader1"), 6);
    Banda& dati = m.aggiungi(TipoBanda::Dati, QStringLiteral("MasterData1"), 5);
    dati.dati = QStringLiteral("frxDBDataset1");
    // Heading names start at Memo2, since Memo1 is the title: the four columns take Memo2 to
    // Memo5, and the footer goes on with Memo6 and Memo7.
    int n = 2;
    for (const Colonna& c : colonne) {
        intestazione.elementi.push_back(Elemento::Testo(QStringLiteral("Memo%1").arg(n++), c.sinistra, 0, c.larghezza, 6,
                                                        QString::fromLatin1(c.intestazione))
                                            .conCarattere(10, true)
                                            .conSfondo(rgb(0xF0, 0xF0, 0xF0)));
        // Data texts are named after their field, for example frxDBDataset1NData.
        dati.elementi.push_back(Elemento::Testo(QStringLiteral("frxDBDataset1%1").arg(QLatin1String(c.campo)), c.sinistra, 0,
                                                c.larghezza, 5,
                                                QStringLiteral("[frxDBDataset1.\"%1\"]").arg(QLatin1String(c.campo))));
    }

    Banda& piede = m.aggiungi(TipoBanda::PiePagina, QStringLiteral("PageFooter1"), 7);
    piede.elementi.push_back(Elemento::Linea(QStringLiteral("Line1"), 0, 0, 190, 0).conSpessore(Misure::pixel(2)));
    piede.elementi.push_back(
        Elemento::Testo(QStringLiteral("Memo6"), 0, Misure::pixel(1), 0, 6, QStringLiteral("[Date] [Time]")).dalTesto());
    piede.elementi.push_back(
        Elemento::Testo(QStringLiteral("Memo7"), 170, Misure::pixel(1), 20, 6, QStringLiteral("Pag. [Page#]"))
            .allinea(Orizzontale::Destra));
    return m;
}

namespace {
DatiReport dati(DataSet& elenco, const QDateTime& adesso)
{
    DatiReport d;
    // Soggetto is exposed along with the four printed fields, though no element of the layout
    // prints it.
    d.aggiungi(QStringLiteral("frxDBDataset1"), elenco,
               {QStringLiteral("Soggetto"), QStringLiteral("Denominazione"), QStringLiteral("NData"),
                QStringLiteral("NComune"), QStringLiteral("CodFisc")});
    d.adesso = adesso;
    return d;
}
}  // namespace

ReportPreparato prepara(DataSet& elenco, const QDateTime& adesso) { return PreparaReport(frxReport1(), dati(elenco, adesso)); }

int prepara(DataSet& elenco, const ConsegnaPagina& consegna, const QDateTime& adesso)
{
    int pagine = 0;
    PreparaReport(frxReport1(), dati(elenco, adesso), [&](const ReportPreparato& r, const PaginaPreparata& p, int n) {
        consegna(r, p, n);
        // The last page number delivered is the count; if the callback is never called, 0 is
        // returned.
        pagine = n;
    });
    return pagine;
}

}  // namespace ReportElencoSoggetti

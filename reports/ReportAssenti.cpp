/*
 * Builds and prepares the report of owners absent from the roll. The constructor gives qAssenti
 * the SQL of SoggettiAssenti and a calculated Riferimento field. modello lays out a title, page
 * headings, one row per owner, a totals summary and a footer. dati reopens qAssenti with the
 * managing code and binds it as frxDBAssenti. Both prepara overloads run controlla first, keep the
 * query open only for the preparation, and close it afterwards, whether the preparation returns or
 * throws.
 */
#include "ReportAssenti.h"

#include "ConfrontoSuperfici.h"
#include "SoggettiAssenti.h"
#include "Connessione.h"
#include "Errore.h"
#include "dmTabelle.h"

namespace {
// Closes the dataset when its scope ends, on return or on exception, so no rows stay open after a
// preparation.
struct ChiudiDopo {
    DataSet& ds;
    ~ChiudiDopo() { ds.chiudi(); }
};
}  // namespace

ReportAssenti::ReportAssenti(TdTabelle& d) : qAssenti(d.ADOConnection1, QStringLiteral("qAssenti")), dati_(d)
{
    qAssenti.sql = SoggettiAssenti::sql();
    // 80 % of the cadastral surface, rounded as every comparison does
    qAssenti.aggiungiCampoCalcolato({QStringLiteral("Riferimento"), TipoCampo::Intero32, 0}, [](const RigaDati& r) {
        // A null surface stays null instead of becoming 0; any other value is taken as a 32-bit
        // integer and passed through Dichiarabile.
        const QVariant s = r.valore(u"Superficie");
        return s.isNull() ? QVariant() : QVariant(qint64(Dichiarabile(qint32(s.toLongLong()))));
    });
}

void ReportAssenti::controlla() { SoggettiAssenti::controlla(dati_); }

ModelloReport ReportAssenti::modello()
{
    ModelloReport m;
    m.nome = QStringLiteral("Soggetti non presenti nel ruolo");
    m.pagina.sinistro = 8;  // as the control listing: A4 portrait, bands 194 mm wide
    m.pagina.destro = 8;
    // The width left between the two 8 mm margins; the title, the rules and the right edge of the
    // page number all use it.
    const double larghezza = m.pagina.larghezzaUtile();
    // Places a text by its left and right edges rather than by left edge and width, so each table
    // below reads as column spans.
    auto testo = [](const char* nome, double da, double a, double y, double h, const QString& t) {
        return Elemento::Testo(QLatin1String(nome), da, y, a - da, h, t);
    };
    // Field reference pattern: %1 is the field name, so Unita gives [frxDBAssenti."Unita"].
    const QString campo = QStringLiteral("[frxDBAssenti.\"%1\"]");

    Banda& titolo = m.aggiungi(TipoBanda::TitoloReport, QStringLiteral("ReportTitle1"), 19);
    titolo.elementi.push_back(testo("Titolo", 0, larghezza, 0, 6, QStringLiteral("Soggetti non presenti nel ruolo"))
                                  .conCarattere(12, true)
                                  .allinea(Orizzontale::Centro, Verticale::Centro)
                                  .conSfondo(rgb(216, 216, 216)));
    titolo.elementi.push_back(
        testo("Avvertenza", 0, larghezza, 7, 11,
              QStringLiteral("Posizioni da verificare: proprietari di unità a destinazione ordinaria (categorie dei "
                             "gruppi A, B e C, escluse le parti comuni) che nessuna riga del ruolo ha trovato. Il "
                             "proprietario può aver dato l'unità in locazione a un inquilino che paga la tassa."))
            .conCarattere(8)
            .allinea(Orizzontale::Sinistra, Verticale::Centro));

    struct Titolo {
        double da, a;
        const char* testo;
    };
    // Heading spans over the data columns. For Unita and the two surfaces, the data span ends 2 mm
    // before its heading does, for example 144 against 146.
    static const Titolo titoli[] = {
        {0, 80, "Denominazione"},         {81, 98, "Data nascita"},
        {99, 130, "Codice fiscale"},      {131, 146, "Unità"},
        {147, 170, "Superficie catastale"}, {171, 194, "Superficie di riferimento (80%)"},
    };
    Banda& testata = m.aggiungi(TipoBanda::IntestazionePagina, QStringLiteral("PageHeader1"), 12);
    // The headings are named Testata1 to Testata6, in table order.
    int n = 1;
    for (const Titolo& t : titoli)
        testata.elementi.push_back(Elemento::Testo(QStringLiteral("Testata%1").arg(n++), t.da, 1, t.a - t.da, 10,
                                                   QString::fromUtf8(t.testo))
                                       .conCarattere(8, true)
                                       .allinea(Orizzontale::Centro, Verticale::Centro)
                                       .conSfondo(rgb(240, 240, 240)));

    Banda& riga = m.aggiungi(TipoBanda::Dati, QStringLiteral("MasterData1"), 5);
    // The data band repeats once per row of frxDBAssenti, the name dati gives qAssenti.
    riga.dati = QStringLiteral("frxDBAssenti");
    struct Colonna {
        const char* nome;
        double da, a;
        const char* campo;
        Orizzontale allineamento;
    };
    static const Colonna colonne[] = {
        {"Denominazione", 0, 80, "Denominazione", Orizzontale::Sinistra},
        {"NData", 81, 98, "NData", Orizzontale::Centro},
        {"CodFisc", 99, 130, "CodFisc", Orizzontale::Centro},
        {"Unita", 131, 144, "Unita", Orizzontale::Destra},
        {"Superficie", 147, 168, "Superficie", Orizzontale::Destra},
        {"Riferimento", 171, 192, "Riferimento", Orizzontale::Destra},
    };
    for (const Colonna& c : colonne) {
        // Each data text is the field's reference at size 8, aligned as its entry says: names
        // left, date and tax code centred, figures right.
        Elemento e = testo(c.nome, c.da, c.a, 0, 5, campo.arg(QLatin1String(c.campo))).conCarattere(8).allinea(c.allineamento);
        // Only the name column is held to a single line; the other columns use the element as
        // built.
        riga.elementi.push_back(QLatin1String(c.nome) == QLatin1String("Denominazione") ? e.unaRiga() : e);
    }

    Banda& riepilogo = m.aggiungi(TipoBanda::RiepilogoReport, QStringLiteral("ReportSummary1"), 6);
    riepilogo.elementi.push_back(Elemento::Linea(QStringLiteral("Line1"), 0, 0, larghezza, 0).conSpessore(Misure::pixel(2)));
    const double y = Misure::pixel(2);
    // SUM(1,MasterData1) adds 1 for each printed data row, so it counts the owners: three rows
    // print Soggetti: 3.
    riepilogo.elementi.push_back(testo("Soggetti", 0, 98, y, 5, QStringLiteral("Soggetti: [SUM(1,MasterData1)]")).conCarattere(8, true));
    riepilogo.elementi.push_back(testo("Totali", 99, 128, y, 5, QStringLiteral("TOTALI:")).conCarattere(8, true).allinea(Orizzontale::Destra));
    // Each total uses the same span as its data column, so it prints right-aligned under the
    // figures it sums.
    riepilogo.elementi.push_back(testo("TotaleUnita", 131, 144, y, 5, QStringLiteral("[<SUM(<frxDBAssenti.\"Unita\">,MasterData1)>]"))
                                     .conCarattere(8, true)
                                     .allinea(Orizzontale::Destra));
    riepilogo.elementi.push_back(
        testo("TotaleSuperficie", 147, 168, y, 5, QStringLiteral("[<SUM(<frxDBAssenti.\"Superficie\">,MasterData1)>]"))
            .conCarattere(8, true)
            .allinea(Orizzontale::Destra));
    riepilogo.elementi.push_back(
        testo("TotaleRiferimento", 171, 192, y, 5, QStringLiteral("[<SUM(<frxDBAssenti.\"Riferimento\">,MasterData1)>]"))
            .conCarattere(8, true)
            .allinea(Orizzontale::Destra));

    Banda& piede = m.aggiungi(TipoBanda::PiePagina, QStringLiteral("PageFooter1"), 7);
    piede.elementi.push_back(Elemento::Linea(QStringLiteral("Line2"), 0, 0, larghezza, 0).conSpessore(Misure::pixel(2)));
    // Width 0 with dalTesto: the date-and-time element takes its width from its own text.
    piede.elementi.push_back(
        Elemento::Testo(QStringLiteral("Data"), 0, Misure::pixel(2), 0, 6, QStringLiteral("[Date] [Time]")).dalTesto());
    piede.elementi.push_back(
        testo("Pagina", 174, larghezza, Misure::pixel(2), 6, QStringLiteral("Pag. [Page#]")).allinea(Orizzontale::Destra));
    return m;
}

DatiReport ReportAssenti::dati(const QDateTime& adesso, bool inAvanti)
{
    // Closed first, so that the reading mode and the parameter set below apply to a fresh opening
    // rather than to the rows of an earlier preparation.
    qAssenti.chiudi();
    qAssenti.impostaInAvanti(inAvanti);
    // Only the owners of the managing municipality, using whatever codiceGestione returns at each
    // preparation.
    qAssenti.parametri[QStringLiteral("Codice")] = dati_.codiceGestione();
    qAssenti.apri();
    DatiReport d;
    d.aggiungi(QStringLiteral("frxDBAssenti"), qAssenti);
    d.adesso = adesso;
    return d;
}

ReportPreparato ReportAssenti::prepara(const QDateTime& adesso)
{
    // The Istantanea is held over the connection for the whole preparation, from the check to the
    // last row read.
    Istantanea vista(dati_.connessione());
    // controlla runs before the query is opened, so an Errore from it leaves no rows open.
    controlla();
    // Declared after the check, so the closing guard exists only once the check has passed.
    ChiudiDopo chiudi{qAssenti};
    return PreparaReport(modello(), dati(adesso));
}

int ReportAssenti::prepara(const ConsegnaPagina& consegna, const QDateTime& adesso)
{
    Istantanea vista(dati_.connessione());
    controlla();
    ChiudiDopo chiudi{qAssenti};
    int pagine = 0;
    // inAvanti true: the rows are read forward, one pass, while pages are delivered.
    PreparaReport(modello(), dati(adesso, true), [&](const ReportPreparato& r, const PaginaPreparata& p, int numero) {
        consegna(r, p, numero);
        // Each delivered page overwrites the count with its own number, so the last one gives the
        // total; if no page is delivered, 0 is returned.
        pagine = numero;
    });
    return pagine;
}


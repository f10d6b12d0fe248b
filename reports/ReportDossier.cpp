/*
 * Prepares the dossier of one owner. It prints a heading with the owner's name, tax code,
 * birthplace and birth date, then one band per cadastral unit, whose addresses print through a
 * sub-report, then a summary of surfaces. The owner's heading comes from ADOQuery5, opened here.
 * The unit and address rows come from queries of the DossierSoggetto passed in, bound as they
 * stand. The roll figures arrive as report variables from a Confronto, and the summary shows them
 * only when Parametro is "S". NumCiv turns a civic number into an integer or null, and the letters
 * report uses it too.
 */
#include "ReportDossier.h"

#include "DossierSoggetto.h"
#include "Preparazione.h"
#include "dmTabelle.h"

#include <limits>

ReportDossier::ReportDossier(TdTabelle& d) : ADOQuery5(d.ADOConnection1, QStringLiteral("ADOQuery5")), dati_(d)
{
    // DISTINCT merges the owner's unit rows that repeat the same name, birth date, town and tax
    // code. The LEFT JOIN keeps an owner whose birthplace code has no match in tComuni, with
    // NComune null.
    ADOQuery5.sql = {
        QStringLiteral("SELECT DISTINCT tUnImm5_6.Denominazione AS Persona, tUnImm5_6.NData, tComuni.Nome AS NComune, "
                       "tUnImm5_6.CodFisc "),
        QStringLiteral("FROM tUnImm5_6"),
        QStringLiteral("LEFT JOIN tComuni ON (tUnImm5_6.NLuogo = tComuni.CodiceCat)"),
        QStringLiteral("WHERE tUnImm5_6.Codice = :Codice"),
        QStringLiteral("     AND tUnImm5_6.Soggetto = :Soggetto"),
    };
}

// Trims the text and converts it with Conversione::intero. No result, or a result outside the
// qint32 range, gives a null variant: 3000000000 exceeds 2147483647, so it gives null.
QVariant ReportDossier::NumCiv(const QVariant& civico)
{
    const auto n = Conversione::intero(civico.toString().trimmed());
    if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
        return QVariant();
    return QVariant(*n);
}

ModelloReport ReportDossier::modello()
{
    ModelloReport m;
    m.nome = QStringLiteral("Prospetto");  // A4 portrait, 10 mm margins: bands 190 mm wide
    // Names the engine must know as variables. prepara supplies all of them but NumCiv, which the
    // address band's script sets line by line.
    m.variabili = {QStringLiteral("Parametro"), QStringLiteral("Ruolo"), QStringLiteral("Differenza"),
                   QStringLiteral("Dichiarabile"), QStringLiteral("Accertabile"), QStringLiteral("NumCiv")};
    auto testo = [](const char* nome, double x, double y, double w, double h, const QString& t) {
        return Elemento::Testo(QLatin1String(nome), x, y, w, h, t);
    };

    Banda& testa = m.aggiungi(TipoBanda::IntestazionePagina, QStringLiteral("PageHeader1"), 32);
    testa.elementi.push_back(
        testo("Memo1", 0, 2, 190, 6, QStringLiteral("STAMPA DOCUMENTAZIONE UNITA' IMMOBILIARI RELATIVE A:")).conCarattere(12));
    testa.elementi.push_back(testo("Memo2", 0, 11, 148, 5, QStringLiteral("[frxDBSoggetto.\"Persona\"]")).conCarattere(10, true));
    testa.elementi.push_back(testo("Memo3", 151, 11, 37, 5, QStringLiteral("[frxDBSoggetto.\"CodFisc\"]")).conCarattere(10, true));
    // A birth date that is not set formats as day zero, 30/12/1899.
    testa.elementi.push_back(
        testo("Memo4", 0, 16, 148, 5,
              QStringLiteral("[IIF(<frxDBSoggetto.\"NComune\"> <> '', 'COMUNE DI NASCITA:', '')] [frxDBSoggetto.\"NComune\"] "
                             "[IIF(DateToStr(<frxDBSoggetto.\"NData\">) <> '30/12/1899', "
                             "'DATA NASCITA: ' + DateToStr(<frxDBSoggetto.\"NData\">), '')]"))
            .conCarattere(10, true));

    Banda& colonne = m.aggiungi(TipoBanda::IntestazioneColonne, QStringLiteral("Header1"), 8);
    // padre ties the column headings to MasterData1, so they print above the unit rows.
    colonne.padre = QStringLiteral("MasterData1");
    colonne.elementi.push_back(testo("Memo5", 0, 1, 60, 5, QStringLiteral("INDIRIZZO")));
    // The heading spans start where their data texts do: CAT. at 82, SUPER. at 95 and ESITO at
    // 112.
    colonne.elementi.push_back(testo("Memo6", 82, 1, 11, 5, QStringLiteral("CAT.")).allinea(Orizzontale::Centro));
    colonne.elementi.push_back(testo("Memo7", 95, 1, 15, 5, QStringLiteral("SUPER.")).allinea(Orizzontale::Destra));
    colonne.elementi.push_back(testo("Memo8", 112, 1, 77, 5, QStringLiteral("ESITO")));
    colonne.elementi.push_back(Elemento::Linea(QStringLiteral("Line1"), 0, 7, 190, 7));

    Banda& unita = m.aggiungi(TipoBanda::Dati, QStringLiteral("MasterData1"), 7);
    unita.dati = QStringLiteral("frxDBSuperficie");
    unita.estendibile = true;  // as tall as the unit's address lines
    // The address sub-report fills the band's left 80 mm, under INDIRIZZO. Because the band is
    // extendable, the band grows to fit however many address lines the unit has.
    unita.elementi.push_back(Elemento::SottoReport(QStringLiteral("Subreport1"), 0, 1, 80, QStringLiteral("Indirizzi")));
    unita.elementi.push_back(
        testo("Memo9", 82, 1, 11, 5, QStringLiteral("[frxDBSuperficie.\"Categoria\"]")).allinea(Orizzontale::Centro));
    unita.elementi.push_back(
        testo("Memo10", 95, 1, 15, 5, QStringLiteral("[frxDBSuperficie.\"Superficie\"]")).allinea(Orizzontale::Destra));
    unita.elementi.push_back(testo("Memo11", 112, 1, 77, 5, QStringLiteral("[frxDBSuperficie.\"Esito\"]")));

    Banda& riepilogo = m.aggiungi(TipoBanda::RiepilogoReport, QStringLiteral("ReportSummary1"), 36);
    riepilogo.elementi.push_back(Elemento::Linea(QStringLiteral("Line2"), 0, 0, 190, 0));
    // One summary line: a bold, right-aligned label ending at 94 mm and its value at 95 to 110 mm,
    // the same span as the unit surfaces above, so the figures line up.
    auto riga = [&](const char* didascalia, const char* valore, double y, const QString& titolo, const QString& espr,
                    bool sottolineato = false) {
        riepilogo.elementi.push_back(
            testo(didascalia, 0, y, 94, 5, titolo).conCarattere(10, true, false, sottolineato).allinea(Orizzontale::Destra));
        riepilogo.elementi.push_back(
            testo(valore, 95, y, 15, 5, espr).conCarattere(10, false, false, sottolineato).allinea(Orizzontale::Destra));
    };
    riga("Memo12", "Memo13", 2, QStringLiteral("Superficie catastale (calcolata):"),
         QStringLiteral("[SUM(<frxDBSuperficie.\"Superficie\">,MasterData1)]"));
    riga("Memo14", "Memo15", 8, QStringLiteral("Superficie dichiarata (a ruolo):"), QStringLiteral("[Ruolo]"));
    // A rule under the declared surface, closing the subtraction before Differenza.
    riepilogo.elementi.push_back(Elemento::Linea(QStringLiteral("Line3"), 47, 14, 111, 14));
    riga("Memo16", "Memo17", 15, QStringLiteral("Differenza:"), QStringLiteral("[Differenza]"));
    riga("Memo18", "Memo19", 23, QStringLiteral("Superficie di riferimento (80%):"), QStringLiteral("[Dichiarabile]"));
    riga("Memo20", "Memo21", 29, QStringLiteral("Maggiore superficie accertabile:"), QStringLiteral("[Accertabile]"), true);
    riepilogo.primaDellaStampa = [](ScriptReport& s) {  // ReportSummary1OnBeforePrint
        // Only Parametro "S" shows the roll lines; any other value, or none, leaves just the
        // calculated surface and the rule above it.
        const bool ruolo = s.variabile(QStringLiteral("Parametro")).toString() == QLatin1String("S");
        for (const char* e : {"Memo14", "Memo15", "Line3", "Memo16", "Memo17", "Memo18", "Memo19", "Memo20", "Memo21"})
            s.mostra(QLatin1String(e), ruolo);
    };

    // The address sub-report, printed inside each unit's band.
    Banda indirizzo;
    // Built apart from the page bands and stored under the name Indirizzi, the name Subreport1
    // refers to in the unit band.
    indirizzo.tipo = TipoBanda::Dati;
    indirizzo.nome = QStringLiteral("MasterData2");
    indirizzo.altezza = 6;
    indirizzo.dati = QStringLiteral("frxDBIndirizzi");
    indirizzo.elementi.push_back(
        testo("Memo22", 0, 0, 80, 5,
              QStringLiteral("[frxDBIndirizzi.\"Toponimo\"] [frxDBIndirizzi.\"Denominazione\"] [NumCiv]"))
            .dalTesto());
    // Runs before each address line, so [NumCiv] holds the number of the address being printed, or
    // null, rather than that of an earlier line.
    indirizzo.primaDellaStampa = [](ScriptReport& s) {  // MasterData2OnBeforePrint
        s.impostaVariabile(QStringLiteral("NumCiv"),
                           NumCiv(s.campo(QStringLiteral("frxDBIndirizzi"), QStringLiteral("Civico1"))));
    };
    m.sottoReport[QStringLiteral("Indirizzi")] = {indirizzo};
    return m;
}

ReportPreparato ReportDossier::prepara(DossierSoggetto& dossier, qint64 soggetto, const QString& parametro,
                                       const Confronto& figure, const QDateTime& adesso)
{
    Istantanea vista(dati_.connessione());
    // Closed before its opening handler is replaced, so the apri below runs the new handler with
    // this soggetto.
    ADOQuery5.chiudi();
    // The handler sets both parameters at every opening of ADOQuery5, with soggetto captured by
    // value; it stays installed after prepara returns.
    ADOQuery5.primaDellApertura = [this, soggetto](DataSet&) {
        ADOQuery5.parametri[QStringLiteral("Codice")] = dati_.codiceGestione();
        ADOQuery5.parametri[QStringLiteral("Soggetto")] = soggetto;
    };
    ADOQuery5.apri();

    DatiReport d;
    d.aggiungi(QStringLiteral("frxDBSoggetto"), ADOQuery5);
    // Units and addresses come from the dossier's own queries, so they show whatever rows those
    // queries hold when prepara is called.
    d.aggiungi(QStringLiteral("frxDBSuperficie"), dossier.ADOQuery4);
    d.aggiungi(QStringLiteral("frxDBIndirizzi"), dossier.ADOQuery2);
    d.quieti = {&dossier.ADOQuery1, &dossier.ADOQuery3};
    // The comparison's figures go in as variables. Parametro decides whether the summary shows
    // them.
    d.variabili = {{QStringLiteral("Parametro"), parametro},
                   {QStringLiteral("Ruolo"), figure.ruolo},
                   {QStringLiteral("Differenza"), figure.differenza},
                   {QStringLiteral("Dichiarabile"), figure.dichiarabile},
                   {QStringLiteral("Accertabile"), figure.accertabile}};
    d.adesso = adesso;
    return PreparaReport(modello(), d);
}

// The control listing over a small roll loaded by the real roll load: the
// golden dumps of the listing and the letters, the listing's edge cases, the
// spreadsheet read back with openpyxl. The letters' own tests are in
// test_lettere_ruolo.cpp.

#include "RuoloStampato.h"

#include "Esportatore.h"
#include "EsportatoreXlsx.h"
#include "ReportLettere.h"
#include "ReportTabulato.h"

#include <QRegularExpression>

using namespace RuoloStampato;

namespace {

// --- golden dumps ------------------------------------------------------------------------

using GoldenRuolo = ReportRuolo;

TEST_F(GoldenRuolo, Tabulato)
{
    ruolo();
    ReportTabulato t(*dati);
    confrontaConRiferimento(QStringLiteral("tabulato.txt"), DumpReport(t.prepara(adesso)));
}

TEST_F(GoldenRuolo, Lettere)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    confrontaConRiferimento(QStringLiteral("lettere.txt"), DumpReport(l.prepara(adesso)));
}

TEST_F(GoldenRuolo, LetteraSingola)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Singola);
    confrontaConRiferimento(QStringLiteral("lettera.txt"), DumpReport(l.preparaSingola(8, adesso)));
}

// --- the control listing ----------------------------------------------------------------------

TEST_F(ReportRuolo, TabulatoRigheOrdineEtotali)
{
    ruolo();
    ReportTabulato t(*dati);
    const ReportPreparato r = t.prepara(adesso);
    ASSERT_EQ(r.numeroPagine(), 1);
    const QStringList p = testi(r, 0);
    // one line per roll row: mark, name, birth date, tax code, five figures
    auto linea = [&](const QString& nome) { return p.mid(p.indexOf(nome) - 1, 9); };
    const QString vuoto;
    struct Caso {
        const char* perche;
        QString nome;
        QStringList attesa;
    } casi[] = {
        {"trovata: le cifre del confronto", QStringLiteral("ROSSI MARIO"),
         {vuoto, QStringLiteral("ROSSI MARIO"), QStringLiteral("01/02/1950"), QStringLiteral("RSSMRA50B01G479X"),
          QStringLiteral("124"), QStringLiteral("70"), QStringLiteral("54"), QStringLiteral("99"), QStringLiteral("29")}},
        {"accertabile -9 stampa 0", QStringLiteral("BIANCHI ANNA"),
         {vuoto, QStringLiteral("BIANCHI ANNA"), QStringLiteral("03/04/1960"), QStringLiteral("BNCNNA60D43G479Z"),
          QStringLiteral("30"), QStringLiteral("33"), QStringLiteral("-3"), QStringLiteral("24"), QStringLiteral("0")}},
        {"non trovata: il segno, figure vuote e 0", QStringLiteral("ZANCHI ELSA"),
         {QStringLiteral("*"), QStringLiteral("ZANCHI ELSA"), QStringLiteral("09/09/1999"),
          QStringLiteral("ZNCLSE99P49G479A"), vuoto, QStringLiteral("70"), vuoto, vuoto, QStringLiteral("0")}},
        {"senza data di nascita: cognome e nome uniti senza spazio", QStringLiteral("DELLA ROVEREGIULIA"),
         {QStringLiteral("*"), QStringLiteral("DELLA ROVEREGIULIA"), vuoto, vuoto, vuoto, QStringLiteral("40"), vuoto,
          vuoto, QStringLiteral("0")}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(linea(c.nome), c.attesa) << c.perche;
    // the order of surname, first name, birth date
    QStringList nomi;
    for (const char* n : {"BIANCHI ANNA", "DELLA ROVEREGIULIA", "EDILIZIA ADRIATICA S.R.L.", "NERI LUCA", "ROSSI MARIO",
                          "VERDI ADELE", "ZANCHI ELSA"})
        nomi.append(QString::fromUtf8(n));
    QStringList ordine;
    for (const QString& x : p)
        if (nomi.contains(x))
            ordine.append(x);
    EXPECT_EQ(ordine, (QStringList{QStringLiteral("BIANCHI ANNA"), QStringLiteral("DELLA ROVEREGIULIA"),
                                   QStringLiteral("EDILIZIA ADRIATICA S.R.L."), QStringLiteral("NERI LUCA"),
                                   QStringLiteral("NERI LUCA"), QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI ADELE"),
                                   QStringLiteral("ZANCHI ELSA")}));
    const qsizetype neri = p.indexOf(QStringLiteral("NERI LUCA"));
    EXPECT_EQ(p.value(neri + 1), QStringLiteral("01/01/1980"));
    // the legend and the totals: the difference with its signs (54 - 3 + 50 +
    // 100 + 85 + 65); the last column adds what it prints (29 + 30 + 60 + 66
    // + 50, the -9 as 0)
    const qsizetype tot = p.indexOf(QStringLiteral("TOTALI:"));
    ASSERT_GE(tot, 2);
    EXPECT_EQ(p.mid(tot - 2, 5), (QStringList{QStringLiteral("*"), QStringLiteral("Soggetto non trovato nei dati catastali"),
                                          QStringLiteral("TOTALI:"), QStringLiteral("351"), QStringLiteral("235")}));
    EXPECT_FALSE(t.ADOQuery1.aperto());
}

// Page by page into a file, the listing reads its rows forward: the same
// pages as a preparation kept whole, while neither its rows nor its pages
// pile up in memory (one page alive at a time, a few blocks of rows).
TEST_F(ReportRuolo, TabulatoPaginaPerPaginaInMemoriaLimitata)
{
    amb->sql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
        "INSERT INTO tRsuTot (Codice, Cognome, Nome, NData, CodFisc, Superficie, Ruolo, Differenza, Dichiarabile, "
        "Accertabile, Presente) SELECT i, 'COGNOME' || (i % 9), 'NOME' || (i % 2), NULL, 'CF' || i, 100, 70 + i % 40, "
        "30 - i % 40, 80, 10 - i % 40, 'S' FROM n"));
    ReportTabulato t(*dati);
    const ReportPreparato intero = t.prepara(adesso);
    ASSERT_GT(intero.numeroPagine(), 80);
    int consegnate = 0;
    size_t righeMassime = 0, pagineVive = 0;
    const int n = t.prepara(
        [&](const ReportPreparato& r, const PaginaPreparata& p, int numero) {
            ASSERT_EQ(numero, consegnate + 1);
            ASSERT_LT(consegnate, intero.numeroPagine());
            ReportPreparato una, attesa;
            una.caratteri = r.caratteri;
            una.pagine.push_back(p);
            attesa.caratteri = intero.caratteri;
            attesa.pagine.push_back(intero.pagine[size_t(consegnate)]);
            EXPECT_EQ(DumpReport(una), DumpReport(attesa)) << numero;
            ++consegnate;
            righeMassime = std::max(righeMassime, t.ADOQuery1.righeInMemoria());
            pagineVive = std::max(pagineVive, r.pagine.size());  // the page handed over at most
        },
        adesso);
    EXPECT_EQ(n, intero.numeroPagine());
    EXPECT_EQ(consegnate, n);
    EXPECT_LE(pagineVive, 1u);
    EXPECT_GT(righeMassime, 0u);
    EXPECT_LE(righeMassime, 2000u);  // of 4000: the ties of one name (445) and two blocks at most
    EXPECT_FALSE(t.ADOQuery1.aperto());
}

TEST_F(ReportRuolo, TabulatoVuotoEdopoUnNuovoCaricamento)
{
    carica({riga(1, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"), QString(),
                 QStringLiteral("70"), QString())});
    ReportTabulato t(*dati);
    EXPECT_TRUE(tutto(t.prepara(adesso)).contains(QStringLiteral("ROSSI MARIO")));
    // emptied: title, column titles, legend, totals and footer
    amb->sql(QStringLiteral("DELETE FROM tRsuTot"));
    const ReportPreparato r = t.prepara(adesso);
    ASSERT_EQ(r.numeroPagine(), 1);
    QStringList p = testi(r, 0);
    p.replaceInStrings(QStringLiteral("\n"), QStringLiteral(" "));  // the column titles wrap in their boxes
    EXPECT_EQ(p, (QStringList{QStringLiteral("Tabulato di controllo dati metrici"),
                                        QStringLiteral("Denominazione"), QStringLiteral("Data nascita"),
                                        QStringLiteral("Codice fiscale"), QStringLiteral("Superficie catastale (calcolata)"),
                                        QStringLiteral("Superficie dichiarata (a ruolo)"), QStringLiteral("Differenza"),
                                        QStringLiteral("Superficie di riferimento (80%)"),
                                        QStringLiteral("Maggiore superficie accertabile"), QStringLiteral("*"),
                                        QStringLiteral("Soggetto non trovato nei dati catastali"), QStringLiteral("TOTALI:"),
                                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("14/03/2025 09:05:07"),
                                        QStringLiteral("Pag. 1")}));
    // a new load shows at the next preparation
    ruolo();
    EXPECT_TRUE(tutto(t.prepara(adesso)).contains(QStringLiteral("ZANCHI ELSA")));
}

// The listing as a spreadsheet, read back by openpyxl: values keep their
// kind, font and background.
TEST_F(ReportRuolo, TabulatoNelFoglioDiCalcolo)
{
    ruolo();
    ReportTabulato t(*dati);
    const ReportPreparato r = t.prepara(adesso);
    const QString file = amb->dir.filePath(QStringLiteral("tabulato.xlsx"));
    int avanzamenti = 0;
    EsportatoreXlsx().esporta(r, file, TutteLePagine(r), [&](int, int) { return ++avanzamenti > 0; });
    EXPECT_EQ(avanzamenti, 1);
    const QStringList righe = Letto(QStringLiteral(SORVEL_PYTHON), {QStringLiteral(SORVEL_CELLE_XLSX), file})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(righe.isEmpty());
    EXPECT_EQ(righe.first(), QStringLiteral("fogli 1"));
    // cells by value: kind, value, bold, fill, number format
    QMap<QString, QStringList> celle;  // value -> every cell holding it
    for (const QString& l : righe) {
        const QStringList c = l.split(QLatin1Char('\t'));
        if (c.size() == 6 && c[1] != QLatin1String("blank"))
            celle[c[2]].append(l);
    }
    auto cella = [&](const QString& valore) {
        const QStringList c = celle.value(valore).value(0).split(QLatin1Char('\t'));
        return c.mid(1);  // without the coordinate
    };
    EXPECT_EQ(cella(QStringLiteral("Tabulato di controllo dati metrici")),
              (QStringList{QStringLiteral("str"), QStringLiteral("Tabulato di controllo dati metrici"), QStringLiteral("1"),
                           QStringLiteral("D8D8D8"), QStringLiteral("General")}));
    EXPECT_EQ(cella(QStringLiteral("Codice fiscale")),
              (QStringList{QStringLiteral("str"), QStringLiteral("Codice fiscale"), QStringLiteral("1"),
                           QStringLiteral("F0F0F0"), QStringLiteral("General")}));
    EXPECT_EQ(cella(QStringLiteral("ROSSI MARIO")).mid(0, 4),
              (QStringList{QStringLiteral("str"), QStringLiteral("ROSSI MARIO"), QStringLiteral("0"), QStringLiteral("-")}));
    EXPECT_EQ(cella(QStringLiteral("1950-02-01")),
              (QStringList{QStringLiteral("date"), QStringLiteral("1950-02-01"), QStringLiteral("0"), QStringLiteral("-"),
                           QStringLiteral("dd/mm/yyyy")}));
    EXPECT_EQ(cella(QStringLiteral("124")), (QStringList{QStringLiteral("int"), QStringLiteral("124"), QStringLiteral("0"),
                                                         QStringLiteral("-"), QStringLiteral("0")}));
    EXPECT_EQ(cella(QStringLiteral("-3")).value(0), QStringLiteral("int"));
    EXPECT_EQ(cella(QStringLiteral("235")).value(0), QStringLiteral("int"));  // the total
    EXPECT_EQ(cella(QStringLiteral("*")).mid(0, 3), (QStringList{QStringLiteral("str"), QStringLiteral("*"), QStringLiteral("1")}));
    // the tax code keeps its text, not a number; the "0" set by the script is a number
    EXPECT_EQ(cella(QStringLiteral("01234567890")).value(0), QStringLiteral("str"));
    EXPECT_EQ(cella(QStringLiteral("0")).value(0), QStringLiteral("int"));
}

// How a clerk finds the sheet of a listing of several pages: one column for
// each printed column, the title and the headings once at the top, frozen and
// filtered, the rows without page headers or footers between them, the
// totals last, and every value visible at 100 % zoom (measured by an
// independent reader with the fonts a spreadsheet shows). "Come le pagine"
// keeps the pages as printed, and readable too.
TEST_F(ReportRuolo, FoglioDiCalcoloComeUnaTabella)
{
    QStringList ruoloLungo;
    for (int i = 0; i < 130; ++i)
        ruoloLungo << riga(100 + i, QStringLiteral("DELL'ACQUEDOTTO SAN GIOVANNI"), QStringLiteral("ANNA MARIA %1").arg(i, 3, 10, QLatin1Char('0')),
                           QStringLiteral("01/01/1980"), QStringLiteral("NRADLL80A01G479Z"), QString::number(900000 + i),
                           QStringLiteral("VIA LUNGA 1"));
    carica(ruoloLungo);
    ReportTabulato t(*dati);
    const ReportPreparato r = t.prepara(adesso);
    ASSERT_GE(r.numeroPagine(), 3);
    auto leggi = [&](int disposizione) {
        const QString file = amb->dir.filePath(QStringLiteral("tabulato%1.xlsx").arg(disposizione));
        EsportatoreXlsx().esporta(r, file, TutteLePagine(r), {}, disposizione);
        return Letto(QStringLiteral(SORVEL_PYTHON), {QStringLiteral(SORVEL_FOGLIO_XLSX), file})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QStringList tabella = leggi(0);
    const QStringList righe = tabella.filter(QRegularExpression(QStringLiteral("^riga ")));
    ASSERT_EQ(righe.size(), 1 + 1 + 130 + 1) << tabella.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(tabella.contains(QStringLiteral("congela A3")));
    EXPECT_TRUE(tabella.contains(QStringLiteral("filtro A2:I132")));
    EXPECT_TRUE(tabella.contains(QStringLiteral("unite A1:I1")));
    EXPECT_EQ(tabella.filter(QStringLiteral("stretta ")), QStringList{});
    EXPECT_EQ(righe[0].split(QLatin1Char('\t')).value(1), QStringLiteral("Tabulato di controllo dati metrici"));
    EXPECT_EQ(righe[1].split(QLatin1Char('\t')).mid(1),
              (QStringList{QStringLiteral("Denominazione"), QString(), QStringLiteral("Data nascita"),
                           QStringLiteral("Codice fiscale"), QStringLiteral("Superficie catastale (calcolata)"),
                           QStringLiteral("Superficie dichiarata (a ruolo)"), QStringLiteral("Differenza"),
                           QStringLiteral("Superficie di riferimento (80%)"), QStringLiteral("Maggiore superficie accertabile")}));
    // one roll row a sheet row, in the listing's order, the mark in its own column
    for (int i = 0; i < 130; ++i) {
        const QStringList c = righe[2 + i].split(QLatin1Char('\t'));
        EXPECT_EQ(c.value(1), QStringLiteral("*")) << i;
        EXPECT_EQ(c.value(2), QStringLiteral("DELL'ACQUEDOTTO SAN GIOVANNI ANNA MARIA %1").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(c.value(3), QStringLiteral("01/01/1980"));
        EXPECT_EQ(c.value(6), QString::number(900000 + i));
        EXPECT_EQ(c.value(9), QStringLiteral("0"));
    }
    const QStringList totali = righe.last().split(QLatin1Char('\t'));
    EXPECT_EQ(totali.value(1), QStringLiteral("*"));
    EXPECT_EQ(totali.value(2), QStringLiteral("Soggetto non trovato nei dati catastali"));
    EXPECT_EQ(totali.value(6), QStringLiteral("TOTALI:"));
    EXPECT_EQ(totali.value(7), QStringLiteral("0"));  // nobody found: no difference
    EXPECT_EQ(totali.value(9), QStringLiteral("0"));

    const QStringList pagine = leggi(1);
    EXPECT_EQ(pagine.filter(QStringLiteral("stretta ")), QStringList{});
    EXPECT_EQ(pagine.filter(QStringLiteral("\tTabulato di controllo dati metrici")).size(), 1);
    EXPECT_EQ(pagine.filter(QStringLiteral("\tDenominazione")).size(), r.numeroPagine()) << "the headings on every page";
    EXPECT_EQ(pagine.filter(QStringLiteral("Pag. ")).size(), r.numeroPagine());
    EXPECT_EQ(pagine.filter(QStringLiteral("DELL'ACQUEDOTTO SAN GIOVANNI ANNA MARIA")).size(), 130);
}

}  // namespace

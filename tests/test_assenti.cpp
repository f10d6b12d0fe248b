// The owners not in the roll and the summary of a roll load, on a file and on
// a server: a supply and a roll built so that each kind of owner shows up,
// the report read back by pdftotext and openpyxl, the summary's figures
// against counts in SQL; and a database made before tRsuTot kept the owner
// each row found.

#include "Ambiente.h"
#include "LineaRuolo.h"
#include "CaricaRuolo.h"
#include "CopiaDatabase.h"
#include "ElencoSoggetti.h"
#include "Errore.h"
#include "Esportatore.h"
#include "EsportatoreXlsx.h"
#include "Query.h"
#include "ReportAssenti.h"
#include "ReportTabulato.h"
#include "RiepilogoRuolo.h"
#include "SoggettiAssenti.h"
#include "dmTabelle.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QDateTime adesso(QDate(2025, 3, 14), QTime(9, 5, 7));

// Owners of Pesaro (G479) and their units:
//   7  ROSSI MARIO 01/02/1950: unit 1 (A02, 60 m²) - the roll finds him by name and birth date
//   8  BIANCHI ANNA: unit 2 (C06, 41 m²) - the roll calls her BIANCA, finds her by tax code
//   9  VERDI LUCA: unit 3 (A03, 95 m²) and unit 4 (A03, 30 m², a common part) - absent, listed with unit 3
//   10 NERI PAOLO: unit 5 (A02, 70 m², a common part) - absent, not listed
//   11 GIALLI SARA: unit 6 (D01, 500 m²) and unit 7 (E03, 20 m²) - absent, not listed
//   12 D'ANGELO MARIA: units 8 (B01, 200 m²) and 9 (C02, 12 m²) - absent, listed with both
//   13 BLU ADA: unit 10 (A02, no surface row) - absent, listed, no surface
// and owner 14 VIOLA ELSA of Rome (H501) with unit 11 (A02, 80 m²) - not listed.
// The roll has a third line, a taxpayer nobody owns.
class Assenti : public ::testing::Test {
protected:
    void SetUp() override
    {
        amb = std::make_unique<Ambiente>();
        amb->codice(QStringLiteral("G479"));
        struct Proprietario {
            int immobile, soggetto;
            const char *cognome, *nome, *codFisc, *nascita;
        };
        const Proprietario proprietari[] = {
            {1, 7, "ROSSI", "MARIO", "RSSMRA50B01G479X", "1950-02-01"},
            {2, 8, "BIANCHI", "ANNA", "BNCNNA60D43G479Z", "1960-04-03"},
            {3, 9, "VERDI", "LUCA", "VRDLCU70H05G479W", "1970-06-05"},
            {4, 9, "VERDI", "LUCA", "VRDLCU70H05G479W", "1970-06-05"},
            {5, 10, "NERI", "PAOLO", "NREPLA71A01G479K", "1971-01-01"},
            {6, 11, "GIALLI", "SARA", "GLLSRA72A41G479J", "1972-01-01"},
            {7, 11, "GIALLI", "SARA", "GLLSRA72A41G479J", "1972-01-01"},
            {8, 12, "D'ANGELO", "MARIA", "DNGMRA73A41G479H", "1973-01-01"},
            {9, 12, "D'ANGELO", "MARIA", "DNGMRA73A41G479H", "1973-01-01"},
            {10, 13, "BLU", "ADA", "BLUDAA74A41G479G", "1974-01-01"},
        };
        for (const Proprietario& p : proprietari)
            amb->soggetto(QStringLiteral("G479"), p.immobile, p.soggetto, QString::fromUtf8(p.cognome),
                          QString::fromUtf8(p.nome), QString::fromUtf8(p.codFisc), QString::fromUtf8(p.nascita));
        amb->soggetto(QStringLiteral("H501"), 11, 14, QStringLiteral("VIOLA"), QStringLiteral("ELSA"),
                      QStringLiteral("VLILSE75A41H501F"), QStringLiteral("1975-01-01"));
        amb->sql(QStringLiteral(
            "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, BeneComune, Superficie) VALUES "
            "('G479', '', 1, 1, 'A02', 0, 60), ('G479', '', 2, 1, 'C06', 0, 41), ('G479', '', 3, 1, 'A03', 0, 95), "
            "('G479', '', 4, 1, 'A03', 1, 30), ('G479', '', 5, 1, 'A02', 1, 70), ('G479', '', 6, 1, 'D01', 0, 500), "
            "('G479', '', 7, 1, 'E03', 0, 20), ('G479', '', 8, 1, 'B01', 0, 200), ('G479', '', 9, 1, 'C02', 0, 12), "
            "('G479', '', 10, 1, 'A02', 0, NULL), ('H501', '', 11, 1, 'A02', 0, 80)"));
        scrivi();
    }
    static void scrivi()
    {
        ScriviFileTesto(QStringLiteral("ruolo.txt"),
                        LineaRuolo(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                             QStringLiteral("01/02/1950"), QStringLiteral("RSSMRA50B01G479X"), QStringLiteral("40")) +
                            QStringLiteral("\r\n") +
                            LineaRuolo(QStringLiteral("2"), QStringLiteral("BIANCHI"), QStringLiteral("BIANCA"),
                                 QStringLiteral("03/04/1960"), QStringLiteral("BNCNNA60D43G479Z"), QStringLiteral("41")) +
                            QStringLiteral("\r\n") +
                            LineaRuolo(QStringLiteral("3"), QStringLiteral("ESPOSITO"), QStringLiteral("GINO"),
                                 QStringLiteral("09/09/1999"), QStringLiteral("SPSGNI99P09G479A"), QStringLiteral("50")) +
                            QStringLiteral("\r\n"));
    }
    RisultatoRuolo carica()
    {
        dati = std::make_unique<TdTabelle>();
        dati->DataModuleCreate();
        Query elenco(dati->ADOConnection1, QStringLiteral("ADOQuery1"));
        ElencoSoggetti::apri(elenco, *dati);
        return CaricaRuolo(*dati, elenco, QStringLiteral("ruolo.txt"));
    }
    // The summary the load gathered as it stored its rows, against the one
    // read back in SQL: every figure.
    static void uguali(const RiepilogoRuolo& caricato, const RiepilogoRuolo& letto)
    {
        EXPECT_EQ(caricato.righeTesto(), letto.righeTesto());
        const auto figure = [](const RiepilogoRuolo& r) {
            std::vector<qint64> v{r.righe,       r.trovati,       r.nonTrovati,       r.ricercaNota,
                                  r.perNome,     r.perCodiceFiscale, r.inRegola,      r.sotto,
                                  r.accertabile, r.assentiNoti,   r.assenti,          r.unitaAssenti,
                                  r.superficieAssenti};
            for (const RiepilogoRuolo::Fascia& f : r.fasce)
                v.insert(v.end(), {f.da, f.a, f.righe, f.superficie});
            return v;
        };
        EXPECT_EQ(figure(caricato), figure(letto));
        EXPECT_EQ(caricato.assentiNonNoti, letto.assentiNonNoti);
    }
    qint64 conta(const QString& sql)
    {
        const auto db = amb->connessione();
        Comando c = db->prepara(sql);
        return c.passo() ? c.intero(0) : -1;
    }
    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TdTabelle> dati;
};

}  // namespace

TEST_F(Assenti, IlRuoloRegistraChiTrovaECome)
{
    carica();
    const auto db = amb->connessione();
    Comando c = db->prepara(QStringLiteral("SELECT Codice, Soggetto, Trovato, Presente FROM tRsuTot ORDER BY rowid"));
    QStringList righe;
    while (c.passo())
        righe << QStringLiteral("%1 %2 %3 %4")
                     .arg(c.testo(0), c.tipo(1) == Comando::Tipo::Nullo ? QStringLiteral("-") : c.testo(1),
                          c.testo(2).isEmpty() ? QStringLiteral("-") : c.testo(2),
                          c.testo(3).isEmpty() ? QStringLiteral("-") : c.testo(3));
    EXPECT_EQ(righe, (QStringList{QStringLiteral("1 7 N -"), QStringLiteral("2 8 C -"), QStringLiteral("3 - - *")}));
}

TEST_F(Assenti, ElencoLettoComeStampato)
{
    carica();
    ReportAssenti r(*dati);
    const ReportPreparato p = r.prepara(adesso);
    const QString pdf = amb->dir.filePath(QStringLiteral("assenti.pdf"));
    const QString xlsx = amb->dir.filePath(QStringLiteral("assenti.xlsx"));
    ScriviPdf(p, pdf);
    EsportatoreXlsx().esporta(p, xlsx, TutteLePagine(p));

    // read back as printed: the owners in the order of names, then the totals
    QStringList righe;
    for (const QString& l : Letto(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(QLatin1Char('\n')))
        if (l.contains(QRegularExpression(QStringLiteral("^(BLU|D'ANGELO|VERDI|ROSSI|BIANCHI|NERI|GIALLI|VIOLA|Soggetti:)"))))
            righe << l.simplified();
    EXPECT_EQ(righe, (QStringList{QStringLiteral("BLU ADA 01/01/1974 BLUDAA74A41G479G 1"),
                                  QStringLiteral("D'ANGELO MARIA 01/01/1973 DNGMRA73A41G479H 2 212 170"),
                                  QStringLiteral("VERDI LUCA 05/06/1970 VRDLCU70H05G479W 1 95 76"),
                                  QStringLiteral("Soggetti: 3 TOTALI: 4 307 246")}));
    const QString testo = Letto(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(testo.contains(QStringLiteral("Soggetti non presenti nel ruolo")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Posizioni da verificare")));

    // the spreadsheet: the same rows, numbers as numbers
    const QString celle = Letto(QStringLiteral(SORVEL_PYTHON), {QStringLiteral(SORVEL_CELLE_XLSX), xlsx});
    for (const char* attesa : {"\tstr\tD'ANGELO MARIA\t", "\tint\t212\t", "\tint\t170\t", "\tstr\tVERDI LUCA\t",
                               "\tint\t95\t", "\tint\t76\t", "\tint\t307\t", "\tint\t246\t"})
        EXPECT_TRUE(celle.contains(QString::fromUtf8(attesa))) << attesa << "\n" << celle.toStdString();
    EXPECT_FALSE(celle.contains(QStringLiteral("NERI"))) << celle.toStdString();
    EXPECT_FALSE(celle.contains(QStringLiteral("VIOLA"))) << celle.toStdString();
}

// The summary's figures against counts in SQL, and its lines.
TEST_F(Assenti, RiepilogoComeLeContePerSql)
{
    const RiepilogoRuolo caricato = carica().riepilogo;
    const RiepilogoRuolo r = RiepilogoRuolo::calcola(*dati);
    uguali(caricato, r);
    EXPECT_EQ(r.righe, conta(QStringLiteral("SELECT COUNT(*) FROM tRsuTot")));
    EXPECT_EQ(r.righe, 3);
    EXPECT_TRUE(r.ricercaNota);
    EXPECT_EQ(r.perNome, conta(QStringLiteral("SELECT COUNT(*) FROM tRsuTot WHERE Trovato = 'N'")));
    EXPECT_EQ(r.perCodiceFiscale, conta(QStringLiteral("SELECT COUNT(*) FROM tRsuTot WHERE Trovato = 'C'")));
    EXPECT_EQ(r.nonTrovati, conta(QStringLiteral("SELECT COUNT(*) FROM tRsuTot WHERE Presente = '*'")));
    EXPECT_EQ(r.sotto, conta(QStringLiteral("SELECT COUNT(*) FROM tRsuTot WHERE Accertabile > 0")));
    EXPECT_EQ(r.accertabile, conta(QStringLiteral("SELECT SUM(Accertabile) FROM tRsuTot WHERE Accertabile > 0")));
    // ROSSI: 60 m², 48 of reference, 40 declared: 8 to assess; BIANCHI: 41, 33 against 41: in order
    EXPECT_EQ(r.sotto, 1);
    EXPECT_EQ(r.accertabile, 8);
    EXPECT_EQ(r.inRegola, 1);
    ASSERT_FALSE(r.fasce.empty());
    EXPECT_EQ(r.fasce.front().nome, QStringLiteral("1-10 m²"));
    EXPECT_EQ(r.fasce.front().righe, 1);
    EXPECT_EQ(r.fasce.front().superficie, 8);
    EXPECT_TRUE(r.assentiNoti);
    EXPECT_EQ(r.assenti, 3);
    EXPECT_EQ(r.unitaAssenti, 4);
    EXPECT_EQ(r.superficieAssenti, 307);
    EXPECT_EQ(r.righeTesto(),
              (QStringList{QStringLiteral("Righe del ruolo: 3"), QStringLiteral("Trovate per nome e data di nascita: 1"),
                           QStringLiteral("Trovate per codice fiscale: 1"), QStringLiteral("Non trovate: 1"),
                           QStringLiteral("Trovate e in regola (dichiarato almeno l'80%): 1"),
                           QStringLiteral("Trovate e sotto l'80% (lettere da inviare): 1, superficie accertabile 8 m²"),
                           QStringLiteral("Soggetti non presenti nel ruolo: 3, con 4 unità e 307 m² di superficie "
                                          "catastale")}));
}

// The owners not in the roll as the load counts them, on units the list's
// query joins in its own way: an owner listed twice on a unit, a unit of two
// rows, a category in lower case (not of groups A to C for SQL), a common
// part left null, a unit whose section is null.
TEST_F(Assenti, IlCaricamentoContaComeLaQuery)
{
    amb->soggetto(QStringLiteral("G479"), 3, 9, QStringLiteral("VERDI"), QStringLiteral("LUCA"),
                  QStringLiteral("VRDLCU70H05G479W"), QStringLiteral("1970-06-05"));
    for (int immobile : {12, 13})
        amb->soggetto(QStringLiteral("G479"), immobile, 15, QStringLiteral("ROSA"), QStringLiteral("EVA"),
                      QStringLiteral("RSOVEA76A41G479E"), QStringLiteral("1976-01-01"));
    amb->soggetto(QStringLiteral("G479"), 14, 16, QStringLiteral("GRIGI"), QStringLiteral("UGO"),
                  QStringLiteral("GRGUGO77A01G479D"), QStringLiteral("1977-01-01"));
    amb->sql(QStringLiteral(
        "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, BeneComune, Superficie) VALUES "
        "('G479', '', 3, 1, 'A03', 0, 5), ('G479', '', 12, 1, 'a02', 0, 40), ('G479', '', 13, 1, 'B01', NULL, NULL), "
        "('G479', NULL, 14, 1, 'A02', 0, 33)"));
    const RiepilogoRuolo caricato = carica().riepilogo;
    uguali(caricato, RiepilogoRuolo::calcola(*dati));
    // VERDI 2 rows and 100 m² (unit 3 once, both its rows), D'ANGELO 2 and
    // 212, BLU 1 and none, ROSA 1 (the B01 unit) and none; not GRIGI
    EXPECT_EQ(caricato.assenti, 4);
    EXPECT_EQ(caricato.unitaAssenti, 6);
    EXPECT_EQ(caricato.superficieAssenti, 312);
}

// A database made before tRsuTot kept the owner each row found: the roll
// load, the listing and the summary work as before; the list of the owners
// not in the roll says how to get it, never a wrong list. Copied into a new
// database and loaded again, it is there.
TEST_F(Assenti, DatabasePrecedenteLoDice)
{
    amb->sql(QStringLiteral("ALTER TABLE tRsuTot DROP COLUMN Soggetto"));
    amb->sql(QStringLiteral("ALTER TABLE tRsuTot DROP COLUMN Trovato"));
    const RiepilogoRuolo caricato = carica().riepilogo;
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM tRsuTot WHERE Accertabile = 8")), 1);
    EXPECT_GE(ReportTabulato(*dati).prepara(adesso).numeroPagine(), 1);
    try {
        ReportAssenti(*dati).prepara(adesso);
        ADD_FAILURE() << "un elenco da un database che non registra i soggetti trovati";
    } catch (const Errore& e) {
        EXPECT_TRUE(e.testo().contains(QStringLiteral("copiare il database in uno nuovo"))) << e.testo().toStdString();
    }
    RiepilogoRuolo r = RiepilogoRuolo::calcola(*dati);
    uguali(caricato, r);
    EXPECT_EQ(r.righe, 3);
    EXPECT_FALSE(r.ricercaNota);
    EXPECT_FALSE(r.assentiNoti);
    EXPECT_TRUE(r.righeTesto().last().startsWith(QStringLiteral("Soggetti non presenti nel ruolo: non disponibile.")));

    // copied into a new database file: the columns are there, empty, and the
    // list still refuses until the roll is loaded again
    dati.reset();
    const QString nuovo = amb->dir.filePath(QStringLiteral("nuovo.mdb"));
    CopiaDatabase::copia(MotoreProva::parametri(amb->stringa.contains(QStringLiteral("Data Source=sorvel.mdb"))
                                                    ? QStringLiteral("Provider=SQLite; Data Source=") +
                                                          amb->dir.filePath(QStringLiteral("sorvel.mdb"))
                                                    : amb->stringa),
                         MotoreProva::parametri(QStringLiteral("Provider=SQLite; Data Source=") + nuovo), false);
    ScriviFileTesto(QStringLiteral("sorvel.ini"), QStringLiteral("Provider=SQLite; Data Source=nuovo.mdb\r\n"));
    dati = std::make_unique<TdTabelle>();
    dati->DataModuleCreate();
    EXPECT_TRUE(SoggettiAssenti::nonDisponibile(*dati).value_or(QString()).contains(QStringLiteral("caricare di nuovo il ruolo")));
    carica();
    EXPECT_EQ(SoggettiAssenti::totali(*dati).soggetti, 3);
}

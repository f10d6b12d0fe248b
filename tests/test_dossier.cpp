// The owner dossier: the surface comparison, the lists following the unit,
// the decodes, and the hand-off request.

#include "Ambiente.h"
#include "ConfrontoSuperfici.h"
#include "DossierSoggetto.h"
#include "Query.h"
#include "Richiesta.h"
#include "dmTabelle.h"

#include <gtest/gtest.h>

namespace {

// A small supply: owner 7 has units 1 (60 m²) and 2 (41 m²) in G479, unit 3
// in H501 (500 m²), and is listed twice on unit 1; owner 8 has unit 4 with no
// surface; owner 9 nothing.
class Dossier : public ::testing::Test {
protected:
    // Each test gets a fresh supply: the managing municipality is set to G479 and the rows are
    // written before the data module is created.
    void SetUp() override
    {
        amb = std::make_unique<Ambiente>();
        amb->codice(QStringLiteral("G479"));
        // Unit 1 has two owner rows for owner 7 (ProgrRec 1 and 2), two identical identifier rows
        // and three room rows (A 50, B 8, G 2). Unit 2 has an address with Fonte 3 and no rooms.
        // Unit 4's surface is NULL. EsitoSup is '1', '3' or '2'.
        amb->sql(QStringLiteral(
            "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, Superficie, EsitoSup) VALUES "
            "('G479', '', 1, 1, 'A02', 60, '1'), ('G479', '', 2, 1, 'C06', 41, '3'), ('H501', '', 3, 1, 'A02', 500, '1'),"
            "('G479', '', 4, 1, 'A03', NULL, '2');"
            "INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Soggetto) VALUES "
            "('G479', '', 1, 1, 1, 7), ('G479', '', 1, 1, 2, 7), ('G479', '', 2, 1, 1, 7), ('H501', '', 3, 1, 1, 7),"
            "('G479', '', 4, 1, 1, 8);"
            "INSERT INTO tUnImm2 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Foglio, Numero, Subalterno) VALUES "
            "('G479', '', 1, 1, 1, '12', '345', '6'), ('G479', '', 1, 1, 2, '12', '345', '6'), ('G479', '', 2, 1, 1, '13', '1', '2');"
            "INSERT INTO tUnImm3 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Toponimo, Denominazione, Fonte) VALUES "
            "('G479', '', 1, 1, 1, 'VIA', 'ROSSINI', 1), ('G479', '', 2, 1, 1, 'PIAZZA', 'DEL POPOLO', 3);"
            "INSERT INTO tUnImm4 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Ambiente, SupAmbiente) VALUES "
            "('G479', '', 1, 1, 1, 'A', 50), ('G479', '', 1, 1, 2, 'B', 8), ('G479', '', 1, 1, 3, 'G', 2)"));
        // DataModuleCreate is called after the supply rows are in place, on the municipality set
        // above.
        dati = std::make_unique<TdTabelle>();
        dati->DataModuleCreate();
    }
    // Owned through unique_ptr, so SetUp builds both anew for every test.
    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TdTabelle> dati;
};

// Each expected value is the total times 0.8 rounded to the nearest integer: 101 gives 80.8, so
// 81; 103 gives 82.4, so 82; -3 gives -2.4, so -2. The last case, 2147483647, gives 1717986917.6,
// so 1717986918, which the computation must reach without overflowing qint32.
TEST(Dichiarabile, OttantaPerCentoArrotondato)
{
    const std::pair<qint32, qint32> casi[] = {{0, 0},     {1, 1},     {3, 2},         {6, 5},   {101, 81},
                                              {103, 82},  {1234, 987}, {-3, -2},      {2, 2},   {4, 3},
                                              {2147483647, 1717986918}};
    for (const auto& [totale, atteso] : casi)
        EXPECT_EQ(Dichiarabile(totale), atteso) << totale;
}

TEST_F(Dossier, ConfrontoSuperfici)
{
    // totale is text because an empty string, meaning no surface at all, differs from "0".
    struct Caso {
        const char* descrizione;
        qint64 soggetto;
        qint32 ruolo;
        const char* totale;
        qint32 differenza, dichiarabile, accertabile;
    } casi[] = {
        // 60 + 41: unit 1 counts once though the owner is listed twice; Rome's unit not at all
        {"60 + 41 con ruolo 70", 7, 70, "101", 31, 81, 11},
        {"60 + 41 con ruolo 90", 7, 90, "101", 11, 81, -9},
        {"fuori dalla modalità: ruolo 0", 7, 0, "101", 101, 81, 81},
        {"nessuna superficie", 8, 30, "", -30, 0, -30},
        {"nessuna unità", 9, 12, "", -12, 0, -12},
    };
    // The numbers are derived case by case. For owner 7 the total is 60 + 41 = 101 and
    // dichiarabile is Dichiarabile(101) = 81. differenza is total minus ruolo, so 101 - 70 = 31.
    // accertabile is dichiarabile minus ruolo, so 81 - 70 = 11 and 81 - 90 = -9. Owners 8 and 9
    // have an empty total that counts as 0, giving -ruolo.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        const Confronto r = ConfrontoSuperfici(*dati, QStringLiteral("G479"), c.soggetto, c.ruolo);
        EXPECT_EQ(r.totaleTesto, QString::fromLatin1(c.totale));
        // The numeric total follows the text, so the empty total reads as 0 through toInt.
        EXPECT_EQ(r.totale, QString::fromLatin1(c.totale).toInt());
        EXPECT_EQ(r.ruolo, c.ruolo);
        EXPECT_EQ(r.differenza, c.differenza);
        EXPECT_EQ(r.dichiarabile, c.dichiarabile);
        EXPECT_EQ(r.accertabile, c.accertabile);
    }
    // Rome's unit is counted only when Rome's code is the one asked for.
    EXPECT_EQ(ConfrontoSuperfici(*dati, QStringLiteral("H501"), 7, 0).totaleTesto, QStringLiteral("500"));
    // the code is a literal, never SQL
    EXPECT_EQ(ConfrontoSuperfici(*dati, QStringLiteral("G4' OR ''='"), 7, 0).totaleTesto, QString());
}

// The roll load's sums of every owner at once give, owner by owner, what
// the sum of one owner gives: units shared, listed twice, in two sections,
// with two surface rows, without one, with a null surface, of another
// municipality, and an owner without number.
TEST_F(Dossier, TotaliDiTuttiComeQuelliDiUno)
{
    // These rows add a second section (unit 1 of section A, 7 m²) and unit 5 with two surface rows
    // (30 + 12) listed twice for owner 10. They also add unit 7 with no surface row, unit 9 with a
    // NULL surface, unit 6 in H501 for owner 12, an owner NULL and an owner 0.
    amb->sql(QStringLiteral(
        "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, Superficie, EsitoSup) VALUES "
        "('G479', 'A', 1, 1, 'A02', 7, '1'), ('G479', '', 5, 2, 'A02', 30, '1'), ('G479', '', 5, 2, 'C02', 12, '1'),"
        "('G479', '', 6, 1, 'A02', 25, '1'), ('G479', 'B', 9, 3, 'A02', NULL, '1'), ('G479', '', 10, 1, 'A02', 33, '1');"
        "INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Soggetto) VALUES "
        "('G479', 'A', 1, 1, 1, 9), ('G479', '', 1, 1, 3, 9), ('G479', '', 5, 2, 1, 9), ('G479', '', 5, 2, 2, 10),"
        "('G479', '', 5, 2, 3, 10), ('G479', '', 6, 1, 1, 10), ('G479', '', 7, 1, 1, 10), ('G479', 'B', 9, 3, 1, 11),"
        "('H501', '', 6, 1, 1, 12), ('G479', '', 10, 1, 1, NULL), ('G479', '', 2, 1, 1, 0)"));
    for (const QString& codice : {QStringLiteral("G479"), QStringLiteral("H501")}) {
        // TotaliSoggetti loads one code's totals once, then answers each owner from them without
        // another query.
        const TotaliSoggetti totali(*dati, codice);
        // The range -1 to 13 covers owner 0, owners with no rows and numbers never used, besides 9
        // to 12.
        for (qint64 soggetto = -1; soggetto <= 13; ++soggetto) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(codice).arg(soggetto).toStdString());
            // The ruolo, 50, is the same on both sides, so accertabile must agree wherever the
            // total does.
            const Confronto uno = ConfrontoSuperfici(*dati, codice, soggetto, 50);
            const Confronto tutti = totali.confronta(soggetto, 50);
            EXPECT_EQ(tutti.totaleTesto, uno.totaleTesto);
            EXPECT_EQ(tutti.accertabile, uno.accertabile);
        }
    }
    // and the figures themselves: 7 + 60 + 30 + 12 for 9; 30 + 12 + 25 for 10
    const TotaliSoggetti totali(*dati, QStringLiteral("G479"));
    // 7 (section A) + 60 (unit 1, listed through ProgrRec 3) + 30 + 12 (unit 5's two surface rows)
    // = 109.
    EXPECT_EQ(totali.confronta(9, 0).totaleTesto, QStringLiteral("109"));
    // For owner 10, unit 5 counts once although he is listed twice: 30 + 12 + 25 = 67, with unit 7
    // adding nothing.
    EXPECT_EQ(totali.confronta(10, 0).totaleTesto, QStringLiteral("67"));
    // Owner 11's only unit has a NULL surface, so the total text stays empty rather than "0".
    EXPECT_EQ(totali.confronta(11, 0).totaleTesto, QString());
}

TEST_F(Dossier, ListeCheSeguonoLUnita)
{
    // apri fills ADOQuery4 with the owner's units; ADOQuery1 to ADOQuery3 follow ADOQuery4's
    // current row.
    DossierSoggetto d(*dati);
    d.apri(7);
    // unit 1 once, though listed twice; Rome's unit filtered out
    ASSERT_EQ(d.ADOQuery4.righe(), 2);
    EXPECT_EQ(d.ADOQuery4.intero(u"Immobile"), 1);
    // EsitoSup '1' is decoded in the query into its sentence.
    EXPECT_EQ(d.ADOQuery4.testo(u"Esito"), QStringLiteral("Superficie calcolata"));
    EXPECT_EQ(d.ADOQuery1.righe(), 1);  // the two identical identifier rows are one
    EXPECT_EQ(d.ADOQuery1.testo(u"Foglio"), QStringLiteral("12"));
    // Fonte 1 of unit 1's address decodes to the street-guide sentence.
    EXPECT_EQ(d.ADOQuery2.testo(u"DesFonte"), QStringLiteral("Riconosciuto nello stradario catastale"));
    ASSERT_EQ(d.ADOQuery3.righe(), 3);
    d.ADOQuery3.ultimo();
    // The rooms are read in stored order, so the last is G, which has no decode.
    EXPECT_EQ(d.ADOQuery3.testo(u"DesAmbiente"), QString());  // G has no text

    // Moving ADOQuery4 alone must requery the three dependent lists for unit 2.
    d.ADOQuery4.prossimo();
    EXPECT_EQ(d.ADOQuery4.intero(u"Immobile"), 2);
    EXPECT_EQ(d.ADOQuery1.testo(u"Foglio"), QStringLiteral("13"));
    EXPECT_EQ(d.ADOQuery2.testo(u"Denominazione"), QStringLiteral("DEL POPOLO"));
    // Fonte 3 has no description, so the decode is empty.
    EXPECT_EQ(d.ADOQuery2.testo(u"DesFonte"), QString());
    EXPECT_EQ(d.ADOQuery3.righe(), 0);  // a unit without rooms

    // Reopening for an owner with no units must empty the dependent lists too, not leave owner 7's
    // rows.
    d.apri(9);  // an owner without units after one with units
    EXPECT_EQ(d.ADOQuery4.righe(), 0);
    for (Query* q : {&d.ADOQuery1, &d.ADOQuery2, &d.ADOQuery3})
        EXPECT_EQ(q->righe(), 0);
}

TEST(Decodifiche, FonteEAmbiente)
{
    EXPECT_EQ(DossierSoggetto::DesFonte(2), QStringLiteral("Riconosciuto anche su fonti esterne e certificate"));
    // Both 0 and a null QVariant decode to an empty text.
    EXPECT_EQ(DossierSoggetto::DesFonte(0), QString());
    EXPECT_EQ(DossierSoggetto::DesFonte(QVariant()), QString());
    // Only the start of each description is checked. Lowercase "a", an empty code, two letters and
    // G all give an empty text.
    const std::pair<const char*, const char*> ambienti[] = {
        {"A", "A) Vani aventi funzione principale"}, {"C", "C) Vani accessori a indiritto servizio"},
        {"F", "F) Aree scoperte"}, {"H", "H) Vani accessori a diretto servizi di principali per unità"},
        {"G", ""}, {"a", ""}, {"", ""}, {"AB", ""}};
    for (const auto& [codice, inizio] : ambienti) {
        const QString t = DossierSoggetto::DesAmbiente(QString::fromLatin1(codice));
        if (*inizio)
            EXPECT_TRUE(t.startsWith(QString::fromUtf8(inizio))) << codice << ": " << t.toStdString();
        else
            EXPECT_EQ(t, QString()) << codice;
    }
}

// --- the hand-off request ---------------------------------------------------------------

QString richiesta(const QString& cognome, const QString& nome, const QString& data, const QString& cf,
                  const QString& superficie)
{
    // Builds a fixed-width request line: surname in columns 1-30, first name 31-60, date 61-70,
    // tax code 71-86, and the surface from column 87 on.
    return cognome.leftJustified(30) + nome.leftJustified(30) + data.leftJustified(10) + cf.leftJustified(16) +
           superficie;
}

TEST(Richiesta, Campi)
{
    // The leading space of the surname and the trailing space of the name are trimmed, and the two
    // are joined by one space.
    RichiestaContribuente r = Richiesta::analizza(
        richiesta(QStringLiteral(" ROSSI"), QStringLiteral("MARIO "), QStringLiteral("03/04/1950"),
                  QStringLiteral("RSSMRA50D03H501X"), QStringLiteral("   120")));
    EXPECT_TRUE(r.persona);
    EXPECT_EQ(r.nome, QStringLiteral("ROSSI MARIO"));
    // The date is read as day/month/year: 03/04/1950 is 3 April.
    EXPECT_EQ(r.nascita, QDate(1950, 4, 3));
    EXPECT_EQ(r.codFisc, QStringLiteral("RSSMRA50D03H501X"));
    EXPECT_EQ(r.superficie, 120);

    struct Superficie {
        const char* campo;
        qint32 valore;
    } superfici[] = {{"   120", 120}, {"000120", 120}, {"120   ", 0}, {"      ", 0}, {"", 0},
                     {"  -15", -15}, {"12a", 0}, {"1234567", 123456}};
    for (const auto& s : superfici)
        EXPECT_EQ(Richiesta::analizza(richiesta({}, {}, {}, {}, QString::fromLatin1(s.campo))).superficie, s.valore)
            << s.campo;

    // no birth date: columns 1-60 are one name
    r = Richiesta::analizza(richiesta(QStringLiteral("EDILIZIA ADRIATICA"), QStringLiteral("S.R.L."), {},
                                      QStringLiteral("01234567890"), {}));
    // Without a birth date the line is not a person, and columns 1-60 are kept as one name with
    // its inner padding.
    EXPECT_FALSE(r.persona);
    EXPECT_EQ(r.nome, QStringLiteral("EDILIZIA ADRIATICA").leftJustified(30) + QStringLiteral("S.R.L."));
    // a blank first name leaves the surname alone; a bad date is the zero date
    r = Richiesta::analizza(richiesta(QStringLiteral("ROSSI"), {}, QStringLiteral("31/02/1950"), {}, {}));
    EXPECT_EQ(r.nome, QStringLiteral("ROSSI"));
    // 31/02 is no date, so nascita becomes 30 December 1899, the zero date.
    EXPECT_EQ(r.nascita, QDate(1899, 12, 30));
    // a short line and control characters
    r = Richiesta::analizza(QStringLiteral("\tVERDI\x01"));
    EXPECT_FALSE(r.persona);
    EXPECT_EQ(r.nome, QStringLiteral("VERDI"));
    EXPECT_EQ(r.codFisc, QString());
    EXPECT_EQ(r.superficie, 0);
}

TEST(Richiesta, RicercheNellElenco)
{
    Ambiente a;
    a.codice(QStringLiteral("G479"));
    // Two ROSSI MARIO owners share a birth date; their tax codes start RSSMRA50 and RSSMGS50.
    a.soggetto(QStringLiteral("G479"), 1, 10, QStringLiteral("Rossi"), QStringLiteral("Mario"), QStringLiteral("RSSMRA50"),
               QStringLiteral("1950-04-03"));
    a.soggetto(QStringLiteral("G479"), 2, 20, QStringLiteral("ROSSI"), QStringLiteral("MARIO GIUSEPPE"),
               QStringLiteral("RSSMGS50"), QStringLiteral("1950-04-03"));
    a.sql(QStringLiteral("INSERT INTO tUnImm5_6 (Codice, Immobile, Progressivo, ProgrRec, Tipo, Soggetto, Denominazione, "
                         "CodFisc) VALUES ('G479', 3, 1, 1, 'G', 30, 'EDILIZIA ADRIATICA S.R.L.', '01234567890')"));
    TdTabelle d;
    d.DataModuleCreate();
    Query elenco(d.ADOConnection1, QStringLiteral("elenco"));
    // The list is sorted by Denominazione, so the order in which candidates are met is fixed.
    elenco.sql = {QStringLiteral("SELECT Codice, Soggetto, Denominazione, NData, CodFisc FROM tUnImm5_6 ORDER BY Denominazione")};
    elenco.apri();
    struct Caso {
        const char* descrizione;
        QString riga;
        qint64 soggetto;  // 0: nothing found
    } casi[] = {
        {"nome e data, altre maiuscole", richiesta(QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("03/04/1950"), {}, {}), 10},
        {"nome più lungo: decide il codice fiscale",
         richiesta(QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("03/04/1950"), QStringLiteral("RSSMGS50"), {}), 10},
        {"altra data: decide il codice fiscale",
         richiesta(QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("04/04/1950"), QStringLiteral("RSSMGS50"), {}), 20},
        {"società per inizio del nome", richiesta(QStringLiteral("EDILIZIA"), {}, {}, {}, {}), 30},
        {"nessuno", richiesta(QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("01/01/1960"), QStringLiteral("XYZ"), {}), 0},
    };
    for (const Caso& c : casi) {
        // Each search starts from the first row. On success trova leaves the list on the row
        // found, which the next check reads.
        elenco.primo();
        EXPECT_EQ(Richiesta::trova(elenco, Richiesta::analizza(c.riga)), c.soggetto != 0) << c.descrizione;
        if (c.soggetto) {
            EXPECT_EQ(elenco.intero(u"Soggetto"), c.soggetto) << c.descrizione;
        }
    }
}

}  // namespace

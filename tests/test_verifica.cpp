// The roll load: the roll line's fields and conversions, the two searches in
// the owner list, the comparison figures stored, atomic failure, the owner
// list and tRsuTot after a run, and a run killed halfway.

#include "Ambiente.h"
#include "CaricaRuolo.h"
#include "ElencoSoggetti.h"
#include "Errore.h"
#include "Query.h"
#include "Avanzamento.h"
#include "LineaRuolo.h"
#include "RigaRuolo.h"
#include "dmTabelle.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Default column list for righe(), in the order the expected strings below follow:
// Codice|Cognome|Nome|NData|CodFisc|Superficie|Ruolo|Differenza|Dichiarabile|Accertabile|Presente|Indirizzo|Citta.
const QString colonneRuolo = QStringLiteral(
    "Codice, Cognome, Nome, NData, CodFisc, Superficie, Ruolo, Differenza, Dichiarabile, Accertabile, Presente, "
    "Indirizzo, Citta");

// Owners of Pesaro (G479):
//   7 ROSSI MARIO 01/02/1950, units of 60 and 41 m²
//   8 ROSSI MARIO GIUSEPPE 01/02/1950, tax code RSSMRG50B01G479Y, unit of 80 m²
//   9 EDILIZIA ADRIATICA S.R.L., no birth date, unit of 200 m²
//  10 BIANCHI ANNA 03/04/1960, a unit without surface
// and 11 VERDI LUCA of Rome (H501), outside the owner list.
class Ruolo : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from the same owners and units; the company and
    // the unit surfaces are added by raw SQL because they do not fit the soggetto() helper.
    void SetUp() override
    {
        amb = std::make_unique<Ambiente>();
        amb->codice(QStringLiteral("G479"));
        // Owner 7 is given units 1 and 2, so its cadastral surface in the load is 60 + 41 = 101
        // m², the 101 in the expected rows.
        amb->soggetto(QStringLiteral("G479"), 1, 7, QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                      QStringLiteral("RSSMRA50B01G479X"), QStringLiteral("1950-02-01"));
        amb->soggetto(QStringLiteral("G479"), 2, 7, QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                      QStringLiteral("RSSMRA50B01G479X"), QStringLiteral("1950-02-01"));
        amb->soggetto(QStringLiteral("G479"), 3, 8, QStringLiteral("ROSSI"), QStringLiteral("MARIO GIUSEPPE"),
                      QStringLiteral("RSSMRG50B01G479Y"), QStringLiteral("1950-02-01"));
        amb->soggetto(QStringLiteral("G479"), 5, 10, QStringLiteral("BIANCHI"), QStringLiteral("ANNA"),
                      QStringLiteral("BNCNNA60D43G479Z"), QStringLiteral("1960-04-03"));
        amb->soggetto(QStringLiteral("H501"), 6, 11, QStringLiteral("VERDI"), QStringLiteral("LUCA"),
                      QStringLiteral("VRDLCU70H05H501W"), QStringLiteral("1970-06-05"));
        // The company has a VAT-style tax code and no birth date, so it can only be matched by the
        // name search without a date.
        amb->sql(QStringLiteral(
            "INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Tipo, Soggetto, Denominazione, CodFisc) "
            "VALUES ('G479', '', 4, 1, 1, 'G', 9, 'EDILIZIA ADRIATICA S.R.L.', '01234567890');"
            "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Superficie) VALUES "
            "('G479', '', 1, 1, 60), ('G479', '', 2, 1, 41), ('G479', '', 3, 1, 80), ('G479', '', 4, 1, 200), "
            "('G479', '', 5, 1, NULL), ('H501', '', 6, 1, 90)"));
        // Opened only after all inserts, so the owner list already holds every owner added above.
        apri();
    }
    // Builds the data module and the owner query on its connection, then opens the list; a test
    // that adds owners later reopens the list with ElencoSoggetti::apri directly.
    void apri()
    {
        dati = std::make_unique<TdTabelle>();
        dati->DataModuleCreate();
        elenco = std::make_unique<Query>(dati->ADOConnection1, QStringLiteral("ADOQuery1"));
        ElencoSoggetti::apri(*elenco, *dati);
    }
    // Every line, the last included, ends in CRLF, so an empty string in the list becomes one
    // empty line of the file.
    static void scrivi(const QStringList& righe, const QString& file = QStringLiteral("ruolo.txt"))
    {
        QString t;
        for (const QString& r : righe)
            t += r + QStringLiteral("\r\n");
        ScriviFileTesto(file, t);
    }
    // Writes raw bytes so a test can control line ends, a Ctrl-Z or an empty file exactly.
    static void scriviByte(const QByteArray& b, const QString& file = QStringLiteral("ruolo.txt"))
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    RisultatoRuolo carica(const QString& file = QStringLiteral("ruolo.txt"))
    {
        return CaricaRuolo(*dati, *elenco, file);
    }
    // The stored rows of tRsuTot, "|" between columns, NULL for null.
    QStringList righe(const QString& colonne = colonneRuolo)
    {
        const auto db = amb->connessione();
        // Ordered by rowid, the rows come back in insertion order, which the tests take to be the
        // file's line order.
        Comando c = db->prepara(QStringLiteral("SELECT %1 FROM tRsuTot ORDER BY rowid").arg(colonne));
        QStringList r;
        while (c.passo()) {
            QStringList v;
            for (int i = 0; i < c.colonne(); ++i)
                v << (c.tipo(i) == Comando::Tipo::Nullo ? QStringLiteral("NULL") : c.testo(i));
            r << v.join(QLatin1Char('|'));
        }
        return r;
    }
    // The indexes of tRsuTot as the database keeps them (the load drops them
    // on the file and builds them again), and whether they agree with the rows.
    QStringList indiciRuolo()
    {
        const auto db = amb->connessione();
        // The server keeps the table name lowercase in pg_indexes; names are lowercased and sorted
        // below so both engines give the same list.
        Comando c = db->prepara(MotoreProva::suServer() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'trsutot'")
                                           : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                            "tbl_name = 'tRsuTot'"));
        QStringList r;
        while (c.passo())
            r << c.testo(0).toLower();
        r.sort();
        // On SQLite only, the integrity_check result is appended ("ok" when indexes and rows
        // agree), or "?" if it yields no row.
        if (!MotoreProva::suServer()) {
            Comando integro = db->prepara(QStringLiteral("PRAGMA integrity_check"));
            r << (integro.passo() ? integro.testo(0) : QStringLiteral("?"));
        }
        return r;
    }
    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TdTabelle> dati;
    std::unique_ptr<Query> elenco;
};

TEST(RigaRuolo, ColonneFisse)
{
    // The line is built with fixed-width fields, and text added after the last field must not
    // reach any field.
    const RigaRuolo r = RigaRuolo::analizza(
        LineaRuolo(QStringLiteral("   123"), QStringLiteral(" \tROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"),
             QStringLiteral("RSSMRA"), QStringLiteral("+70"), QStringLiteral("VIA  ROMA 1 "), QStringLiteral("PESARO")) +
        QStringLiteral("OLTRE"));
    EXPECT_EQ(r.codice, QStringLiteral("   123"));  // untrimmed: the conversion judges its blanks
    // Leading blanks and the tab are trimmed from the surname, unlike the code above.
    EXPECT_EQ(r.cognome, QStringLiteral("ROSSI"));
    EXPECT_EQ(r.nome, QStringLiteral("MARIO"));
    EXPECT_EQ(r.nData, QStringLiteral("01/02/1950"));
    EXPECT_EQ(r.codFisc, QStringLiteral("RSSMRA"));
    EXPECT_EQ(r.ruolo, QStringLiteral("+70"));
    // Only the ends are trimmed: the double blank inside the address stays.
    EXPECT_EQ(r.indirizzo, QStringLiteral("VIA  ROMA 1"));
    EXPECT_EQ(r.citta, QStringLiteral("PESARO"));  // what follows column 198 is ignored

    // a short line: each field as far as the line goes
    const RigaRuolo c = RigaRuolo::analizza(QStringLiteral("12ROSS"));
    EXPECT_EQ(c.codice, QStringLiteral("12ROSS"));
    // The code and surname fields take 6 + 30 columns, so the line ends three characters into the
    // name field.
    const RigaRuolo d = RigaRuolo::analizza(QStringLiteral("   123ROSSI                         MAR"));
    EXPECT_EQ(d.codice, QStringLiteral("   123"));
    EXPECT_EQ(d.cognome, QStringLiteral("ROSSI"));
    EXPECT_EQ(d.nome, QStringLiteral("MAR"));
    EXPECT_TRUE(d.nData.isEmpty() && d.codFisc.isEmpty() && d.citta.isEmpty());

    // the search name: a person's with one blank, a company's joined as it stands
    RigaRuolo p;
    // With a birth date, surname and name are joined with one blank.
    p.cognome = QStringLiteral("ROSSI");
    p.nome = QStringLiteral("MARIO");
    p.nData = QStringLiteral("01/02/1950");
    EXPECT_EQ(p.nomeRicerca(), QStringLiteral("ROSSI MARIO"));
    p.nome.clear();
    // An empty name gives the surname alone, with no trailing blank.
    EXPECT_EQ(p.nomeRicerca(), QStringLiteral("ROSSI"));
    // Without a date the two fields are joined with nothing between them, which rebuilds a company
    // name split across them.
    p.nData.clear();
    p.cognome = QStringLiteral("EDILIZIA ADRIATI");
    p.nome = QStringLiteral("CA S.R.L.");
    EXPECT_EQ(p.nomeRicerca(), QStringLiteral("EDILIZIA ADRIATICA S.R.L."));
}

// All cases go into one file and one run; in the expected rows, ROSSI MARIO's 101 m² against 70
// declared gives Differenza 31, Dichiarabile 81 (80% of 101 is 80.8), Accertabile 81 - 70 = 11; a
// null surface or declared figure counts as 0, as BIANCHI's -50 and the blank case's 81 show; "*"
// marks not found, with null figures.
TEST_F(Ruolo, RigheERigheMemorizzate)
{
    const QString da = QStringLiteral("01/02/1950");
    struct Caso {
        const char* descrizione;
        QString riga;
        const char* attesa;
    } casi[] = {
        {"trovato per nome e data", LineaRuolo(QStringLiteral("000123"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), da, QStringLiteral("XYZ"), QStringLiteral("70")),
         "123|ROSSI|MARIO|1950-02-01|XYZ|101|70|31|81|11||VIA ROMA 1|PESARO"},
        {"nome diverso, trovato per l'inizio del codice fiscale",
         LineaRuolo(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO G."), da, QStringLiteral("rssmrg50"), QStringLiteral("70")),
         "1|ROSSI|MARIO G.|1950-02-01|rssmrg50|80|70|10|64|-6||VIA ROMA 1|PESARO"},
        {"non trovato", LineaRuolo(QStringLiteral("2"), QStringLiteral("NERI"), QStringLiteral("PIA"), QStringLiteral("01/01/1980"), QStringLiteral("NRXPIA"), QStringLiteral("40")),
         "2|NERI|PIA|1980-01-01|NRXPIA|NULL|40|NULL|NULL|NULL|*|VIA ROMA 1|PESARO"},
        {"trovato senza superficie catastale", LineaRuolo(QStringLiteral("3"), QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("03/04/1960"), QString(), QStringLiteral("50")),
         "3|BIANCHI|ANNA|1960-04-03||NULL|50|-50|0|-50||VIA ROMA 1|PESARO"},
        {"superficie dichiarata in bianco", LineaRuolo(QStringLiteral("4"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), da, QString(), QString()),
         "4|ROSSI|MARIO|1950-02-01||101|NULL|101|81|81||VIA ROMA 1|PESARO"},
        {"codice con blanchi davanti, superficie con segno", LineaRuolo(QStringLiteral("  -124"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), da, QString(), QStringLiteral("+90")),
         "-124|ROSSI|MARIO|1950-02-01||101|90|11|81|-9||VIA ROMA 1|PESARO"},
        {"società divisa tra i due campi del nome", LineaRuolo(QStringLiteral("5"), QStringLiteral("EDILIZIA ADRIATI"), QStringLiteral("CA S.R.L."), QString(), QString(), QStringLiteral("300")),
         "5|EDILIZIA ADRIATI|CA S.R.L.|NULL||200|300|-100|160|-140||VIA ROMA 1|PESARO"},
        {"nomi in minuscolo", LineaRuolo(QStringLiteral("6"), QStringLiteral("rossi"), QStringLiteral("Mario"), da, QString(), QStringLiteral("10")),
         "6|rossi|Mario|1950-02-01||101|10|91|81|71||VIA ROMA 1|PESARO"},
        {"persona senza data: cognome e nome uniti senza blank, trovata per codice fiscale",
         LineaRuolo(QStringLiteral("7"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QString(), QStringLiteral("BNCNNA"), QStringLiteral("1")),
         "7|ROSSI|MARIO|NULL|BNCNNA|NULL|1|-1|0|-1||VIA ROMA 1|PESARO"},
        {"proprietario di un altro comune", LineaRuolo(QStringLiteral("8"), QStringLiteral("VERDI"), QStringLiteral("LUCA"), QStringLiteral("05/06/1970"), QStringLiteral("VRDLCU70H05H501W"), QStringLiteral("5")),
         "8|VERDI|LUCA|1970-06-05|VRDLCU70H05H501W|NULL|5|NULL|NULL|NULL|*|VIA ROMA 1|PESARO"},
        {"riga corta", QStringLiteral("   125ROSSI"), "125|ROSSI||NULL||NULL|NULL|NULL|NULL|NULL|*||"},
        {"riga vuota", QString(), "NULL|||NULL||NULL|NULL|NULL|NULL|NULL|*||"},
        {"blanchi e caratteri di controllo attorno ai campi",
         LineaRuolo(QStringLiteral("9"), QStringLiteral("\tROSSI\x01"), QStringLiteral(" MARIO"), da, QStringLiteral(" X "), QStringLiteral(" 7 "), QStringLiteral(" VIA\t"), QStringLiteral("PESARO\x1f")),
         "9|ROSSI|MARIO|1950-02-01|X|101|7|94|81|74||VIA|PESARO"},
    };
    // File lines and expectations are collected in the same order, so row i of tRsuTot pairs with
    // case i.
    QStringList righeFile;
    QStringList attese;
    for (const Caso& c : casi) {
        righeFile << c.riga;
        attese << QString::fromUtf8(c.attesa);
    }
    scrivi(righeFile);
    const RisultatoRuolo r = carica();
    // Every line counts, the empty one included; 9 of the 13 are found: not NERI, VERDI (whose
    // town is outside the list despite a full tax code), the short line or the empty one.
    EXPECT_EQ(r.righe, righeFile.size());
    EXPECT_EQ(r.trovati, 9);
    const QStringList memorizzate = righe();
    ASSERT_EQ(memorizzate.size(), attese.size());
    for (qsizetype i = 0; i < attese.size(); ++i)
        EXPECT_EQ(memorizzate[i], attese[i]) << casi[i].descrizione;
}

// Line endings of the file: LF ends a line, a lone CR is dropped (so "2\r3" gives code 23), a
// Ctrl-Z ends the file, and an empty file still yields one row.
TEST_F(Ruolo, FineDelFile)
{
    struct Caso {
        const char* descrizione;
        QByteArray contenuto;
        QStringList codici;
    } casi[] = {
        {"ultima riga senza a capo", "1\r\n2", {QStringLiteral("1"), QStringLiteral("2")}},
        {"a capo finale: nessuna riga in più", "1\r\n2\r\n", {QStringLiteral("1"), QStringLiteral("2")}},
        {"solo LF; un CR isolato si perde", "1\n2\r3\n", {QStringLiteral("1"), QStringLiteral("23")}},
        {"Ctrl-Z chiude il file", "1\r\n\x1a" "2\r\n", {QStringLiteral("1")}},
        {"file vuoto: una riga", "", {QStringLiteral("NULL")}},
    };
    // Each case reloads into the same table, and righe() shows only the current case's codes, so a
    // load replaces the earlier rows.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        scriviByte(c.contenuto);
        EXPECT_EQ(carica().righe, c.codici.size());
        EXPECT_EQ(righe(QStringLiteral("Codice")), c.codici);
    }
    // the empty file's row: empty texts, null numbers and dates, not found
    EXPECT_EQ(righe(), QStringList{QStringLiteral("NULL|||NULL||NULL|NULL|NULL|NULL|NULL|*||")});

    // unless an owner has an empty tax code: the tax-code search finds it
    amb->sql(QStringLiteral("INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Soggetto, "
                            "Denominazione, CodFisc) VALUES ('G479', '', 2, 1, 2, 12, 'SENZA CODICE', '')"));
    // Reopened so the list holds the owner just inserted before the empty file is loaded again.
    ElencoSoggetti::apri(*elenco, *dati);
    carica();
    EXPECT_EQ(righe(QStringLiteral("Superficie, Presente")), QStringList{QStringLiteral("41|")});
}

TEST_F(Ruolo, ErroreLasciaIlCaricamentoPrecedente)
{
    scrivi({LineaRuolo(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"), QString(), QStringLiteral("70"))});
    carica();
    const QStringList prima = righe();
    ASSERT_EQ(prima.size(), 1);
    // One index on the server; on SQLite the same index followed by "ok" from the integrity check.
    const QStringList indici = MotoreProva::suServer() ? QStringList{QStringLiteral("ixrsutotnome")}
                                          : QStringList{QStringLiteral("ixrsutotnome"), QStringLiteral("ok")};
    EXPECT_EQ(indiciRuolo(), indici);

    struct Caso {
        const char* descrizione;
        QString riga;
        const char* testo;   // the offending text, quoted
        const char* colonna;
    } casi[] = {
        {"codice con blanchi dopo", LineaRuolo(QStringLiteral("123   "), QStringLiteral("A"), QString(), QString(), QString(), QString()), "'123   '", "Codice"},
        {"codice tutto in bianco", LineaRuolo(QStringLiteral("      "), QStringLiteral("A"), QString(), QString(), QString(), QString()), "'      '", "Codice"},
        {"codice non numerico", LineaRuolo(QStringLiteral("12a456"), QStringLiteral("A"), QString(), QString(), QString(), QString()), "'12a456'", "Codice"},
        {"superficie non numerica", LineaRuolo(QStringLiteral("2"), QStringLiteral("A"), QString(), QString(), QString(), QStringLiteral("7 x")), "'7 x'", "Ruolo"},
        {"data impossibile", LineaRuolo(QStringLiteral("3"), QStringLiteral("A"), QString(), QStringLiteral("31/02/1950"), QString(), QString()), "'31/02/1950'", "NData"},
        {"data in un'altra forma", LineaRuolo(QStringLiteral("4"), QStringLiteral("A"), QString(), QStringLiteral("1950-02-01"), QString(), QString()), "'1950-02-01'", "NData"},
        {"data tagliata da una riga corta", LineaRuolo(QStringLiteral("5"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"), QString(), QString()).left(70), "'01/0'", "NData"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        QStringList f;
        for (int i = 0; i < 99; ++i)
            f << LineaRuolo(QString::number(100 + i), QStringLiteral("NERI"), QStringLiteral("PIA"), QString(), QString(), QStringLiteral("1"));
        f << c.riga << LineaRuolo(QStringLiteral("999"), QStringLiteral("DOPO"), QString(), QString(), QString(), QString());
        scrivi(f);
        // The list is moved off its first row so the test can see the failed load put it back on
        // row 0.
        elenco->vaiA(2);
        try {
            carica();
            ADD_FAILURE() << "nessun errore";
        } catch (const Errore& e) {
            // In the last case the 70-character cut leaves only "01/0" of the date, since code,
            // surname and name take 6 + 30 + 30 = 66 columns; an all-blank or trailing-blank code
            // fails although leading blanks and an empty line pass.
            EXPECT_TRUE(e.testo().startsWith(QStringLiteral("Riga 100: "))) << e.testo().toStdString();
            EXPECT_TRUE(e.testo().contains(QString::fromUtf8(c.testo))) << e.testo().toStdString();
            EXPECT_TRUE(e.testo().contains(QString::fromUtf8(c.colonna))) << e.testo().toStdString();
        }
        EXPECT_EQ(righe(), prima);
        EXPECT_EQ(indiciRuolo(), indici);  // dropped in the load, back with its rollback
        EXPECT_EQ(elenco->rigaCorrente(), 0);  // restored as after a complete run
        // The failed load must not leave a transaction open on the data module's connection.
        EXPECT_FALSE(dati->connessione().inTransazione());
    }

    // a file that cannot be opened: the previous load stays, the error names the file
    try {
        // A file that does not exist fails before anything is written; the error text carries the
        // file name.
        carica(QStringLiteral("manca.txt"));
        ADD_FAILURE() << "nessun errore";
    } catch (const Errore& e) {
        EXPECT_TRUE(e.testo().contains(QStringLiteral("manca.txt"))) << e.testo().toStdString();
    }
    EXPECT_EQ(righe(), prima);
}

// The file is read once; one the waste-tax program shortens or lengthens
// in place while it is being read is an error, never a load of part of it.
TEST_F(Ruolo, FileCambiatoMentreVieneLetto)
{
    scrivi({LineaRuolo(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"), QString(), QStringLiteral("70"))});
    carica();
    const QStringList prima = righe();

    // more than the reader takes in one go
    QStringList lungo;
    // 8000 lines, counted at 200 bytes each, make 1,600,000 bytes, more than the 1 << 20 =
    // 1,048,576 the reader holds after its first read.
    for (int i = 0; i < 8000; ++i)
        lungo << LineaRuolo(QString::number(100 + i), QStringLiteral("NERI"), QStringLiteral("PIA"), QString(), QString(), QStringLiteral("1"));
    const qint64 dimensione = qint64(lungo.size()) * 200;
    // rewritten in place, as the waste-tax program writes it, once the load is under way
    struct Riscrive : Avanzamento {
        QByteArray nuovo;
        void inizio(qint64) override
        {
            QFile f(QStringLiteral("ruolo.txt"));
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(nuovo);
        }
    };
    // Shortened to 1000 lines, the reader still reports the 1,048,576 bytes it already holds;
    // lengthened to 9000, it reports 9000 × 200 = 1,800,000 against 1,600,000 at the start.
    const struct {
        const char* descrizione;
        qsizetype righe;
        qint64 letti;
    } casi[] = {
        {"accorciato", 1000, 1 << 20},           // what the reader held already
        {"allungato", 9000, 9000 * 200},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.descrizione);
        scrivi(lungo);
        Riscrive r;
        for (qsizetype i = 0; i < c.righe; ++i)
            r.nuovo += lungo[i % lungo.size()].toLatin1() + "\r\n";
        try {
            // The progress object is passed so its inizio runs during this load.
            CaricaRuolo(*dati, *elenco, QStringLiteral("ruolo.txt"), &r);
            ADD_FAILURE() << "nessun errore";
        } catch (const Errore& e) {
            EXPECT_EQ(e.testo(), QStringLiteral("Il file del ruolo \"ruolo.txt\" è cambiato mentre veniva caricato (%1 "
                                                "byte all'inizio, %2 letti): il caricamento precedente è rimasto com'era. "
                                                "Ripetere il caricamento quando il programma della TARSU ha finito di "
                                                "scriverlo")
                                     .arg(dimensione)
                                     .arg(c.letti));
        }
        EXPECT_EQ(righe(), prima);
        EXPECT_FALSE(dati->connessione().inTransazione());
    }
    // a file that is not touched is read once, whole
    scrivi(lungo);
    // The same long file, left untouched, loads all its 8000 lines in one run.
    EXPECT_EQ(carica().righe, 8000);
}

TEST_F(Ruolo, DueCaricamentiEIlPrimoSoggettoDellElenco)
{
    scrivi({LineaRuolo(QStringLiteral("1"), QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("03/04/1960"), QString(), QStringLiteral("1")),
            LineaRuolo(QStringLiteral("2"), QStringLiteral("NERI"), QStringLiteral("PIA"), QString(), QString(), QString())});
    carica();
    ASSERT_EQ(righe(QStringLiteral("Codice")).size(), 2);

    // the search left the list on ROSSI: the load ends on the first row all the same
    scrivi({LineaRuolo(QStringLiteral("3"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"), QString(), QStringLiteral("1"))});
    // The list is put on its last row; the load must still end on the first.
    elenco->ultimo();
    int spostamentiVisti = 0;
    // Counts only row changes seen while following is not suspended, that is those the views would
    // follow.
    QObject::connect(elenco.get(), &DataSet::rigaCambiata, [&] { spostamentiVisti += elenco->seguitoSospeso() ? 0 : 1; });
    carica();
    EXPECT_EQ(righe(QStringLiteral("Codice")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(elenco->rigaCorrente(), 0);
    // The first row of the list is BIANCHI ANNA, whatever row the searches left it on.
    EXPECT_EQ(elenco->testo(u"Denominazione"), QStringLiteral("BIANCHI ANNA"));
    EXPECT_FALSE(elenco->seguitoSospeso());
    EXPECT_EQ(spostamentiVisti, 0) << "the views must not follow the searches";

    // the data module's table shows the new load
    dati->tRsuTot.primo();
    EXPECT_EQ(dati->tRsuTot.righe(), 1);
    EXPECT_EQ(dati->tRsuTot.intero(u"Codice"), 3);
}

// Killing the process in the middle of a load leaves the previous one.
TEST_F(Ruolo, InterrottoDaSigkill)
{
    scrivi({LineaRuolo(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"), QString(), QStringLiteral("70"))});
    carica();
    const QStringList prima = righe();
    // This process releases its list and data module before another process loads into the same
    // database.
    elenco.reset();
    dati.reset();

    // many short lines, each found by its tax code: a run of several seconds
    QByteArray grande;
    // A code, 70 blanks over surname, name and date (columns 6 to 76), then "RSSMRA" in the
    // tax-code column, which matches ROSSI MARIO by the start of the tax code; 300,000 such lines.
    const QByteArray r = QByteArray("     1") + QByteArray(70, ' ') + "RSSMRA\r\n";
    for (int i = 0; i < 300000; ++i)
        grande += r;
    scriviByte(grande, QStringLiteral("grande.txt"));
    QProcess cli;
    cli.start(QStringLiteral(SORVEL_CLI), {QStringLiteral("verify"), QStringLiteral("grande.txt")});
    ASSERT_TRUE(cli.waitForStarted());
    // wait for the load to be well under way, then kill
    QByteArray err;
    // Standard error is read until the progress text appears or the process stops, so the kill
    // comes well into the load.
    while (!err.contains("% del file") && cli.state() == QProcess::Running) {
        cli.waitForReadyRead(200);
        err += cli.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("% del file")) << err.toStdString();
    // On Unix QProcess::kill sends SIGKILL, so the load gets no chance to clean up.
    cli.kill();
    cli.waitForFinished();
    // The rows of the earlier load are still there, as before the killed run.
    EXPECT_EQ(righe(), prima);
}

}  // namespace

// The data store: field splitting, outcome texts, conversions, the numbering
// of repeated rows, start-up from sorvel.ini, statements, tables.

#include "Ambiente.h"
#include "Errore.h"
#include "Query.h"
#include "dmTabelle.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// EstraiCampo returns the nth field of a bar-separated row, counting only fields that a bar
// closes; asking past the last closed field gives "$" rather than an empty string. Here the row
// has five bars, so field 5 is "1" and fields 6, 7 and 40 all give "$".
TEST(EstraiCampo, CampiEMarcatoreDiFine)
{
    // The final bar closes the fifth field, and field 2 is a single space, which is kept as it is
    // and not trimmed.
    const QString riga = QStringLiteral("A001| |123|4|1|");
    struct Caso {
        int n;
        const char* atteso;
    } casi[] = {{1, "A001"}, {2, " "}, {3, "123"}, {5, "1"}, {6, "$"}, {7, "$"}, {40, "$"}};
    for (const Caso& c : casi)
        EXPECT_EQ(TdTabelle::EstraiCampo(riga, c.n), QString::fromLatin1(c.atteso)) << "campo " << c.n;

    // Two bars in a row close an empty field, which comes back as an empty QString, not "$".
    EXPECT_EQ(TdTabelle::EstraiCampo(u"A001||", 2), QString());
    // Nothing follows the second bar, so field 3 has no closing bar and gives "$".
    EXPECT_EQ(TdTabelle::EstraiCampo(u"A001||", 3), QStringLiteral("$"));
    // Text with no bar at all, or empty text, has no closed field, so even field 1 gives "$".
    EXPECT_EQ(TdTabelle::EstraiCampo(u"senza barre", 1), QStringLiteral("$"));
    EXPECT_EQ(TdTabelle::EstraiCampo(u"", 1), QStringLiteral("$"));
}

// tUnImm1CalcFields matches the outcome code as exact text. "1" to "4" give their descriptions,
// while "01", "1 " (trailing space), "5" and a null value all give an empty string, so no trimming
// or numeric reading takes place.
TEST(Esito, SoloICodiciEsatti)
{
    struct Caso {
        QVariant codice;
        const char* esito;
    } casi[] = {{QStringLiteral("1"), "Superficie calcolata"},
                {QStringLiteral("2"), "Superficie non calcolata"},
                {QStringLiteral("3"), "Superficie in corso di definizione"},
                {QStringLiteral("4"), "Planimetria non presente negli atti catastali"},
                {QStringLiteral("01"), ""},
                {QStringLiteral("1 "), ""},
                {QStringLiteral("5"), ""},
                {QVariant(QMetaType(QMetaType::QString)), ""}};
    for (const Caso& c : casi)
        EXPECT_EQ(TdTabelle::tUnImm1CalcFields(c.codice), QString::fromUtf8(c.esito)) << c.codice.toString().toStdString();
}

// LetteraleSql wraps the text in single quotes and doubles each quote inside it: D'A becomes
// 'D''A', two quotes become six characters, and a null QString becomes ''.
TEST(LetteraleSql, RaddoppiaGliApici)
{
    EXPECT_EQ(LetteraleSql(QStringLiteral("G479")), QStringLiteral("'G479'"));
    EXPECT_EQ(LetteraleSql(QStringLiteral("D'A")), QStringLiteral("'D''A'"));
    EXPECT_EQ(LetteraleSql(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(LetteraleSql(QString()), QStringLiteral("''"));
}

// daTesto shapes a text value by the column definition. A Testo column is cut to its width (60 R
// to 50), and a Fisso column is padded with spaces (AB to "AB   ").
TEST(Conversione, DaTesto)
{
    const DefCampo testo{QStringLiteral("Cognome"), TipoCampo::Testo, 50};
    const DefCampo fisso{QStringLiteral("Nome"), TipoCampo::Fisso, 5};
    const DefCampo i16{QStringLiteral("Altezza"), TipoCampo::Intero16, 0};
    const DefCampo byte{QStringLiteral("Fonte"), TipoCampo::Byte, 0};
    const DefCampo i32{QStringLiteral("Superficie"), TipoCampo::Intero32, 0};
    const DefCampo data{QStringLiteral("NData"), TipoCampo::Data, 0};

    EXPECT_EQ(Conversione::daTesto(testo, QString(60, QLatin1Char('R'))).toString(), QString(50, QLatin1Char('R')));
    EXPECT_EQ(Conversione::daTesto(fisso, QStringLiteral("AB")).toString(), QStringLiteral("AB   "));
    EXPECT_EQ(Conversione::daTesto(testo, QString()).toString(), QString());
    // For a text column, empty input stays an empty but non-null value, unlike numeric and date
    // columns.
    EXPECT_FALSE(Conversione::daTesto(testo, QString()).isNull());

    // Whole numbers may have leading spaces and a sign, but not a trailing space, a decimal point,
    // hex or blanks only. Each type has its own range: Intero32 accepts -2147483648 but not
    // 2147483648, Intero16 stops at 32767 and -32768, and Byte accepts 0 to 255.
    struct Numero {
        const DefCampo* campo;
        const char* testo;
        bool valido;
        qint64 valore;
    } numeri[] = {{&i32, "120", true, 120},     {&i32, "  -7", true, -7},       {&i32, "+5", true, 5},
                  {&i32, "12 ", false, 0},      {&i32, "1.5", false, 0},        {&i32, "$", false, 0},
                  {&i32, "   ", false, 0},      {&i32, "0x1A", false, 0},       {&i32, "2147483648", false, 0},
                  {&i32, "-2147483648", true, -2147483648LL},                   {&i16, "32767", true, 32767},
                  {&i16, "32768", false, 0},    {&i16, "-32769", false, 0},     {&byte, "255", true, 255},
                  {&byte, "256", false, 0},     {&byte, "-1", false, 0},
                  {&i32, "99999999999999999999999", false, 0}};
    // A refused value must raise Errore whose text names the column (Superficie, Altezza, Fonte)
    // and quotes the value in single quotes, for example '12 '.
    for (const Numero& n : numeri) {
        const QString t = QString::fromLatin1(n.testo);
        if (n.valido) {
            EXPECT_EQ(Conversione::daTesto(*n.campo, t).toLongLong(), n.valore) << n.testo;
        } else {
            try {
                Conversione::daTesto(*n.campo, t);
                ADD_FAILURE() << "accettato: " << n.testo;
            } catch (const Errore& e) {
                // the message names the column and quotes the value
                EXPECT_TRUE(e.testo().contains(n.campo->nome)) << e.testo().toStdString();
                EXPECT_TRUE(e.testo().contains(QLatin1Char('\'') + t + QLatin1Char('\''))) << e.testo().toStdString();
            }
        }
    }
    // Empty input for a numeric column is null, not an error.
    EXPECT_TRUE(Conversione::daTesto(i32, QString()).isNull());

    // Dates are read as dd/mm/yyyy, strictly. Single-digit day or month, a two-digit year, a day
    // or month out of range, and an impossible date such as 31 February all throw.
    EXPECT_EQ(Conversione::daTesto(data, QStringLiteral("31/12/1999")).toDate(), QDate(1999, 12, 31));
    EXPECT_TRUE(Conversione::daTesto(data, QString()).isNull());
    for (const char* male : {"00/00/0000", "31/02/2001", "01/13/2000", "1/1/2000", "01/01/20", "aa/bb/cccc"})
        EXPECT_THROW(Conversione::daTesto(data, QString::fromLatin1(male)), Errore) << male;
}

// normalizza always yields a QVariant of type Bool for a Booleano column. It accepts
// "True"/"false" text, "1"/"0", a bool, or 0/1 integers, and empty text becomes a null Bool.
TEST(Conversione, BooleanoDaOgniValore)
{
    // true or false, however the value comes: typed, a number, or the text a grid shows
    const DefCampo siNo{QStringLiteral("BeneComune"), TipoCampo::Booleano, 0};
    struct Caso {
        QVariant dato;
        QVariant atteso;
    } casi[] = {{QStringLiteral("True"), true},   {QStringLiteral("false"), false}, {QStringLiteral("1"), true},
                {QStringLiteral("0"), false},     {true, true},                     {qint64(0), false},
                {qint64(1), true},                {QString(), QVariant(QMetaType(QMetaType::Bool))}};
    for (const Caso& c : casi) {
        const QVariant v = Conversione::normalizza(siNo, c.dato);
        // The type is checked even for the null case, so a null result still has to be a Bool.
        EXPECT_EQ(v.typeId(), QMetaType::Bool) << c.dato.toString().toStdString();
        EXPECT_EQ(v.isNull(), c.atteso.isNull()) << c.dato.toString().toStdString();
        EXPECT_EQ(v.toBool(), c.atteso.toBool()) << c.dato.toString().toStdString();
    }
    // Text that is neither a word for true or false nor 0/1, such as "vero", "2" or "-1", must
    // throw.
    for (const char* male : {"vero", "2", "-1"})
        EXPECT_THROW(Conversione::normalizza(siNo, QString::fromLatin1(male)), Errore) << male;
}

// LettoreTesto splits on LF or CRLF and drops a lone CR ("A\rB\n" gives "AB"). Byte 0x1A ends the
// text, and without a byte-order mark the bytes are read as Windows-1252 (0x80 is €, 0x81 passes
// through as U+0081).
TEST(FileTesto, RegoleDelleRighe)
{
    QTemporaryDir dir;
    struct Caso {
        QByteArray contenuto;
        QStringList righe;
    } casi[] = {
        {"", {QString()}},
        {"A", {QStringLiteral("A")}},
        {"A\r\n", {QStringLiteral("A")}},
        {"A\r\n\r\n", {QStringLiteral("A"), QString()}},
        {"A\nB", {QStringLiteral("A"), QStringLiteral("B")}},
        {"A\rB\n", {QStringLiteral("AB")}},
        {"A\n\x1a" "B\n", {QStringLiteral("A")}},
        {"A\x1a" "B", {QStringLiteral("A")}},
        {"\xe0\x80|\x81", {QStringLiteral("à€|\u0081")}},
        // saved again as UTF-8 by an editor: the mark says so and is dropped
        {"\xef\xbb\xbf" "\xc3\xa0\xe2\x82\xac\r\nB", {QStringLiteral("à€"), QStringLiteral("B")}},
        {"\xc3\xa0", {QStringLiteral("Ã\u00a0")}},
    };
    for (const Caso& c : casi) {
        // Every case rewrites the same file with Truncate, so no bytes are left over from the
        // previous case.
        const QString f = dir.filePath(QStringLiteral("t.txt"));
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contenuto);
        file.close();
        LettoreTesto l(f);
        QStringList lette;
        // A do-while reads at least once, so an empty file gives one empty line, and a final CRLF
        // after a blank line gives "A" then "".
        do {
            lette << l.leggiRiga();
        } while (!l.fine());
        EXPECT_EQ(lette, c.righe) << c.contenuto.toStdString();
    }
    // A missing file throws when the reader is built, not on the first read.
    EXPECT_THROW(LettoreTesto(dir.filePath(QStringLiteral("manca.txt"))), Errore);
}

// --- start-up -------------------------------------------------------------------

TEST(DataModuleCreate, SenzaIniScriveQuelloPredefinito)
{
    // With no sorvel.ini present, start-up writes the default string plus CRLF to the file,
    // connects with that string, and opens the tables.
    Ambiente a;
    DatabaseConsegnato::crea(QStringLiteral("sorvel.mdb"), true);
    QFile::remove(QStringLiteral("sorvel.ini"));
    TdTabelle d;
    d.DataModuleCreate();
    QFile ini(QStringLiteral("sorvel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), TdTabelle::iniPredefinito.toLatin1() + "\r\n");
    EXPECT_EQ(d.StringaConnessione, TdTabelle::iniPredefinito);
    EXPECT_TRUE(d.tUnImm5_6.aperto());
    EXPECT_TRUE(d.tRsuTot.aperto());
}

// Only the first line of sorvel.ini is used, and the second line's other provider is ignored. The
// 7904 municipalities come from the delivered database that crea copied as altro.mdb.
TEST(DataModuleCreate, ContaSoloLaPrimaRiga)
{
    Ambiente a;
    DatabaseConsegnato::crea(QStringLiteral("altro.mdb"), true);
    ScriviFileTesto(QStringLiteral("sorvel.ini"),
                    QStringLiteral("Provider=SQLite;Data Source=altro.mdb\r\nProvider=Altro; Data Source=x\r\n"));
    TdTabelle d;
    d.DataModuleCreate();
    EXPECT_EQ(d.StringaConnessione, QStringLiteral("Provider=SQLite;Data Source=altro.mdb"));
    EXPECT_EQ(d.tComuni.righe(), 7904);
}

// Each broken configuration must fail with an Errore naming its cause: empty ini, unsupported
// provider, missing file, a folder, a bad Busy Timeout, a missing table or column, or a tParametri
// laid out otherwise.
TEST(DataModuleCreate, ErroriChiari)
{
    struct Caso {
        const char* ini;     // null: the database under test
        const char* schema;  // SQL run on the database before start-up
        const char* parola;  // the error must say this
    } casi[] = {
        {"", nullptr, "vuota"},
        {"Provider=MSDASQL; Data Source=sorvel.mdb", nullptr, "MSDASQL"},
        {"Provider=SQLite; Data Source=manca.mdb", nullptr, "manca.mdb"},
        {"Provider=SQLite; Data Source=.", nullptr, "una cartella"},
        {"Provider=SQLite; Data Source=sorvel.mdb; Busy Timeout=presto", nullptr, "Busy Timeout"},
        {nullptr, "DROP TABLE tRsuTot", "tRsuTot"},
        {nullptr, "ALTER TABLE tUnImm3 DROP COLUMN Fonte", "Fonte"},
        {nullptr,
         "DROP TABLE tParametri; CREATE TABLE tParametri (Codice INTEGER, Nome TEXT, Provincia TEXT, CodFis TEXT, "
         "Indirizzo TEXT, Telefono TEXT, Fax TEXT, Firma TEXT)",
         "Codice"},
    };
    for (const Caso& c : casi) {
        Ambiente a;
        // A null ini keeps the one Ambiente set up, so only the schema change is under test.
        if (c.ini)
            ScriviFileTesto(QStringLiteral("sorvel.ini"), QString::fromLatin1(c.ini) + QStringLiteral("\r\n"));
        if (c.schema)
            a.sql(QString::fromLatin1(c.schema));
        TdTabelle d;
        try {
            d.DataModuleCreate();
            ADD_FAILURE() << "nessun errore per " << (c.ini ? c.ini : c.schema);
        } catch (const Errore& e) {
            EXPECT_TRUE(e.testo().contains(QString::fromLatin1(c.parola))) << e.testo().toStdString();
        }
        // never a new empty database
        EXPECT_FALSE(QFile::exists(QStringLiteral("manca.mdb")));
    }
}

// tUnImm5_6 is filtered on Codice equal to the managing municipality code held in tParametri,
// while tComuni stays unfiltered. Here only ROSSI of G479 is visible at first.
TEST(DataModuleCreate, FiltraLeTabelleDellaFornitura)
{
    Ambiente a;
    a.codice(QStringLiteral("G479"));
    a.soggetto(QStringLiteral("G479"), 1, 10, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("RSSMRA"));
    a.soggetto(QStringLiteral("H501"), 2, 11, QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("BNCNNA"));
    TdTabelle d;
    d.DataModuleCreate();
    EXPECT_EQ(d.tUnImm5_6.filtro(), QStringLiteral("Codice = 'G479'"));
    ASSERT_EQ(d.tUnImm5_6.righe(), 1);
    EXPECT_EQ(d.tUnImm5_6.testo(u"Cognome"), QStringLiteral("ROSSI"));
    EXPECT_FALSE(d.tComuni.filtrato());
    EXPECT_EQ(d.tParametri.testo(u"CAP"), QStringLiteral("61100"));
    // Changing the code in the database is not enough: tParametri must be reopened to read it, and
    // applicaFiltroGestione must run after that to filter on the new code.
    a.codice(QStringLiteral("H501"));
    d.tParametri.chiudi();
    d.tParametri.apri();
    d.applicaFiltroGestione();
    EXPECT_EQ(d.tUnImm5_6.testo(u"Cognome"), QStringLiteral("BIANCHI"));
    // Rome's postcode 00100 is a number: it shows without leading zeros
    EXPECT_EQ(d.tParametri.testo(u"CAP"), QStringLiteral("100"));
    // fixed-width columns read back padded
    ASSERT_TRUE(d.tComuni.Locate(QStringLiteral("CodiceCat"), {QStringLiteral("H501")}));
    // Fixed-width columns come back padded: ROMA is padded to 35 characters.
    EXPECT_EQ(d.tComuni.testo(u"Nome"), QStringLiteral("ROMA").leftJustified(35));
}

// A managing code holding a quote is put into the filter as a doubled-quote literal. AzzeraArchivi
// then deletes only the rows of D'A, and the row of D survives.
TEST(DataModuleCreate, CodiceConApice)
{
    Ambiente a;
    a.codice(QStringLiteral("D'A"));
    a.soggetto(QStringLiteral("D'A"), 1, 10, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("X"));
    a.soggetto(QStringLiteral("D"), 2, 11, QStringLiteral("VERDI"), QStringLiteral("ANNA"), QStringLiteral("Y"));
    TdTabelle d;
    d.DataModuleCreate();
    EXPECT_EQ(d.tUnImm5_6.filtro(), QStringLiteral("Codice = 'D''A'"));
    EXPECT_EQ(d.tUnImm5_6.righe(), 1);
    d.AzzeraArchivi();
    const auto db = a.connessione();
    Comando c = db->prepara(QStringLiteral("SELECT Codice FROM tUnImm5_6"));
    ASSERT_TRUE(c.passo());
    EXPECT_EQ(c.testo(0), QStringLiteral("D"));  // only the managing municipality's rows went
    EXPECT_FALSE(c.passo());
}

// --- numbering of repeated rows ---------------------------------------------------------

TEST(ProgrRec, NumeraPerUnitaEPerTabella)
{
    // aggiungi numbers ProgrRec as one more than the highest for the same table, Codice, Sezione,
    // Immobile and Progressivo, read from the *Riga fields. The H501 row with 9 shares only the
    // unit number, so G479's unit 7 still starts at 1.
    Ambiente a;
    a.codice(QStringLiteral("G479"));
    // a row of another municipality's unit with the same number counts for that unit only
    a.sql(QStringLiteral("INSERT INTO tUnImm2 (Codice, Sezione, Immobile, Progressivo, ProgrRec) VALUES ('H501', '', 7, 1, 9)"));
    TdTabelle d;
    d.DataModuleCreate();
    // The *Riga fields are set before aggiungi because the number is fixed when the row is begun.
    // The lambda returns it before registra stores the row.
    auto riga = [&](Tabella& t, const char* immobile) {
        d.CodiceRiga = QStringLiteral("G479");
        d.SezioneRiga = QString();
        d.ImmobileRiga = QString::fromLatin1(immobile);
        d.ProgressivoRiga = QStringLiteral("1");
        t.aggiungi();
        const qint64 n = t.intero(u"ProgrRec");
        t.impostaTesto(u"Codice", d.CodiceRiga);
        t.impostaTesto(u"Sezione", d.SezioneRiga);
        t.impostaTesto(u"Immobile", d.ImmobileRiga);
        t.impostaTesto(u"Progressivo", d.ProgressivoRiga);
        t.registra();
        return n;
    };
    // The sequence shows numbering kept apart per table and per unit: tUnImm2 unit 7 gives 1 and
    // 2, tUnImm3 unit 7 restarts at 1, unit 8 gets its own 1, and then each table resumes (2 and
    // 3).
    EXPECT_EQ(riga(d.tUnImm2, "7"), 1);
    EXPECT_EQ(riga(d.tUnImm2, "7"), 2);
    EXPECT_EQ(riga(d.tUnImm3, "7"), 1);
    EXPECT_EQ(riga(d.tUnImm3, "8"), 1);
    EXPECT_EQ(riga(d.tUnImm3, "7"), 2);
    EXPECT_EQ(riga(d.tUnImm2, "7"), 3);

    // a row begun but not stored uses no number
    d.tUnImm4.aggiungi();
    // annulla drops the begun row, so its number is never stored and the next tUnImm4 row for unit
    // 7 still gets 1.
    d.tUnImm4.annulla();
    EXPECT_EQ(riga(d.tUnImm4, "7"), 1);

    // a key that is not a whole number is a conversion error naming the value,
    // never spliced into the statement ("7 OR 1" would find unit 7's maximum
    // through another unit's rows)
    for (const auto& [immobile, progressivo] : {std::pair{"7 OR 1", "1"}, std::pair{"7", "1 OR 1=1"}, std::pair{"x", "1"}}) {
        // ProssimoProgrRec checks Immobile and Progressivo as whole numbers, and its error names
        // whichever one failed.
        try {
            d.ProssimoProgrRec(QStringLiteral("tUnImm2"), QStringLiteral("G479"), QString(), QString::fromLatin1(immobile),
                               QString::fromLatin1(progressivo));
            ADD_FAILURE() << immobile << " / " << progressivo << " accepted";
        } catch (const Errore& e) {
            EXPECT_TRUE(e.testo().contains(QStringLiteral("non è un numero intero")));
            // In each pair the bad value is the one that is not "7", so that is the text the
            // message must quote.
            EXPECT_TRUE(e.testo().contains(QString::fromLatin1(std::string_view(immobile) == "7" ? progressivo : immobile)))
                << e.testo().toStdString();
        }
    }
    // through the row being begun, without the import's counter
    d.ImmobileRiga = QStringLiteral("7 OR 1");
    // The same check runs inside aggiungi. On failure no row is begun, and the table stays in
    // Consultazione.
    EXPECT_THROW(d.tUnImm2.aggiungi(), Errore);
    EXPECT_EQ(d.tUnImm2.stato(), DataSet::Stato::Consultazione);
    // the managing municipality's code with a quote is a literal, never SQL
    EXPECT_EQ(d.ProssimoProgrRec(QStringLiteral("tUnImm2"), QStringLiteral("G4' OR ''='"), QString(),
                                 QStringLiteral("7"), QStringLiteral("1")),
              1);
}

// With ProgrRec already at 255, the next value would be 256, beyond Byte. aggiungi throws and
// leaves the table out of insert state.
TEST(ProgrRec, LimiteDelByte)
{
    Ambiente a;
    a.codice(QStringLiteral("G479"));
    a.sql(QStringLiteral("INSERT INTO tUnImm2 (Codice, Sezione, Immobile, Progressivo, ProgrRec) VALUES ('G479', '', 7, 1, 255)"));
    TdTabelle d;
    d.DataModuleCreate();
    d.CodiceRiga = QStringLiteral("G479");
    d.ImmobileRiga = QStringLiteral("7");
    d.ProgressivoRiga = QStringLiteral("1");
    EXPECT_THROW(d.tUnImm2.aggiungi(), Errore);  // 256 does not fit a Byte
    EXPECT_EQ(d.tUnImm2.stato(), DataSet::Stato::Consultazione);
}

// --- statements -------------------------------------------------------------------------

TEST(Comando, UnaSolaIstruzionePerTesto)
{
    // Query text must hold a single statement. Two statements split by a semicolon are refused
    // before any of the text runs.
    Ambiente a;
    TdTabelle d;
    d.DataModuleCreate();
    // the tail would never run: refused, and nothing of the text has run
    for (const char* testo : {"DELETE FROM tRsuTot; DELETE FROM tParametri", "SELECT 1;\nDROP TABLE tRsuTot"}) {
        d.qGeneric.chiudi();
        d.qGeneric.sql = {QString::fromLatin1(testo)};
        EXPECT_THROW(d.qGeneric.eseguiSql(), Errore) << testo;
    }
    // tParametri still has its row and tRsuTot still exists, so not even the first statement of
    // either refused text ran.
    EXPECT_EQ(d.tParametri.righe(), 1);
    EXPECT_TRUE(d.connessione().esisteTabella(QStringLiteral("tRsuTot")));
    // a final semicolon or comment is no second statement
    d.qGeneric.sql = {QStringLiteral("SELECT COUNT(*) AS N FROM tParametri;"), QStringLiteral("-- fine")};
    // The sql lines are taken together, and a trailing semicolon or a closing comment line does
    // not count as a second statement.
    d.qGeneric.apri();
    EXPECT_EQ(d.qGeneric.intero(u"N"), 1);
    d.qGeneric.chiudi();
}

// A Query keeps its prepared statement: reopening with a new :C value returns the new row, and
// once the connection is closed, apri still succeeds.
TEST(Comando, SopravviveAllaConnessione)
{
    Ambiente a;
    auto d = std::make_unique<TdTabelle>();
    d->DataModuleCreate();
    Query q(d->ADOConnection1, QStringLiteral("q"));
    q.sql = {QStringLiteral("SELECT Nome FROM tComuni WHERE CodiceCat = :C")};
    q.parametri[QStringLiteral("C")] = QStringLiteral("G479");
    q.apri();
    EXPECT_EQ(q.testo(u"Nome").trimmed(), QStringLiteral("PESARO"));
    // reopened with another value: the same statement, the new row
    q.chiudi();
    q.parametri[QStringLiteral("C")] = QStringLiteral("H501");
    q.apri();
    EXPECT_EQ(q.testo(u"Nome").trimmed(), QStringLiteral("ROMA"));
    q.chiudi();
    // the connection closes and comes back: the kept statement is prepared anew
    d->ADOConnection1.chiudi();
    // After ADOConnection1.chiudi the kept statement belongs to a closed connection, yet apri
    // still finds A944.
    q.parametri[QStringLiteral("C")] = QStringLiteral("A944");
    q.apri();
    EXPECT_EQ(q.testo(u"Nome").trimmed(), QStringLiteral("BOLOGNA"));
    q.chiudi();
    d->ADOConnection1.chiudi();
    // and a query kept beyond its connection's end does no harm
}

// --- tables: append, edit, post, cancel ---------------------------------------------------

TEST(Tabella, ModificaRegistraAnnulla)
{
    Ambiente a;
    TdTabelle d;
    d.DataModuleCreate();
    // annulla after an edit restores the stored value. Nome is empty in the delivered tParametri
    // row.
    d.tParametri.modifica();
    d.tParametri.impostaTesto(u"Nome", QString(60, QLatin1Char('N')));
    d.tParametri.annulla();
    EXPECT_EQ(d.tParametri.testo(u"Nome"), QString());

    // impostaTesto outside an edit starts one, and the 60 characters are cut to the column's 50
    // when stored.
    d.tParametri.impostaTesto(u"Nome", QString(60, QLatin1Char('N')));  // begins the edit by itself
    d.tParametri.impostaTesto(u"Codice", QStringLiteral("H501"));
    d.tParametri.registra();
    TdTabelle altro;
    altro.DataModuleCreate();
    // A second TdTabelle reads the stored row, and codiceGestione follows the Codice just written.
    EXPECT_EQ(altro.tParametri.testo(u"Nome"), QString(50, QLatin1Char('N')));
    EXPECT_EQ(altro.codiceGestione(), QStringLiteral("H501"));
    EXPECT_EQ(altro.tParametri.righe(), 1);

    // a bad value raises, the row stays being built, nothing is stored
    d.tRsuTot.aggiungi();
    // A value that is not a whole number raises Errore, but the row stays in Inserimento, so later
    // fields can still be set or the row can be dropped.
    EXPECT_THROW(d.tRsuTot.impostaTesto(u"Codice", QStringLiteral("12x")), Errore);
    EXPECT_EQ(d.tRsuTot.stato(), DataSet::Stato::Inserimento);
    d.tRsuTot.impostaTesto(u"Cognome", QStringLiteral("ROSSI"));
    d.tRsuTot.annulla();
    EXPECT_EQ(d.tRsuTot.righe(), 0);
    d.tRsuTot.aggiungi();
    // A leading space is accepted for an integer column. NData is stored as a date and read back
    // in dd/mm/yyyy form, and Ruolo, never set, stays null.
    d.tRsuTot.impostaTesto(u"Codice", QStringLiteral(" 12"));
    d.tRsuTot.impostaTesto(u"NData", QStringLiteral("02/01/1970"));
    d.tRsuTot.registra();
    ASSERT_EQ(d.tRsuTot.righe(), 1);
    EXPECT_EQ(d.tRsuTot.intero(u"Codice"), 12);
    EXPECT_EQ(d.tRsuTot.testo(u"NData"), QStringLiteral("02/01/1970"));
    EXPECT_TRUE(d.tRsuTot.nullo(u"Ruolo"));
}

// A character outside the Basic Multilingual Plane is one character of four
// UTF-8 bytes whether the row is inserted or updated; a lone surrogate half,
// which no text should hold, is stored as U+FFFD both ways.
TEST(Tabella, TestoFuoriDalPianoDiBaseInInserimentoEModifica)
{
    Ambiente a;
    TdTabelle d;
    d.DataModuleCreate();
    // The key mixes a Latin-1 accent with two characters outside the Basic Multilingual Plane,
    // each of which is a surrogate pair in QString.
    const QString chiave = QStringLiteral("CITTÀ \U0001D11E \U0001F600");
    const QString solitario = QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
    const QString sostituito = QStringLiteral("A\uFFFDB");

    // One table goes through an INSERT and the other through an UPDATE, so both write paths are
    // checked.
    d.tRsuTot.aggiungi();  // INSERT
    d.tRsuTot.impostaTesto(u"Cognome", chiave);
    d.tRsuTot.impostaTesto(u"Nome", solitario);
    d.tRsuTot.registra();
    d.tParametri.modifica();  // UPDATE
    d.tParametri.impostaTesto(u"Nome", chiave);
    d.tParametri.impostaTesto(u"Firma", solitario);
    d.tParametri.registra();

    const auto db = a.connessione();
    // The loop expects the tRsuTot row, which was inserted, before the tParametri row, which was
    // updated.
    Comando c = db->prepara(QStringLiteral("SELECT Cognome, Nome FROM tRsuTot UNION ALL SELECT Nome, Firma FROM tParametri"));
    for (const char* come : {"INSERT", "UPDATE"}) {
        SCOPED_TRACE(come);
        ASSERT_TRUE(c.passo());
        EXPECT_EQ(c.testo(0), chiave);
        EXPECT_EQ(c.testo(1), sostituito);
        // The raw UTF-8 must end with one four-byte sequence for each of the two characters, and
        // never with separately encoded surrogate halves.
        EXPECT_TRUE(std::string(c.utf8(0)).ends_with("\xF0\x9D\x84\x9E \xF0\x9F\x98\x80"))
            << QByteArray(c.utf8(0).data(), qsizetype(c.utf8(0).size())).toHex().toStdString();
    }
}

// Gathered rows (a bulk load) are written in groups as they come, all of
// them before anything reads the table, in order, and not at all once dropped.
TEST(Tabella, RigheAccumulate)
{
    // The rows are counted through a second connection, so a row counts only once it is actually
    // written to the database, not while it is held in the buffer.
    Ambiente a;
    TdTabelle d;
    d.DataModuleCreate();
    const auto db = a.connessione();  // another workstation sees what is written
    auto scritte = [&] {
        Comando c = db->prepara(QStringLiteral("SELECT count(*) FROM tRsuTot"));
        c.passo();
        return int(c.intero(0));
    };
    auto aggiungi = [&](int da, int fino) {
        for (int i = da; i < fino; ++i) {
            d.tRsuTot.aggiungi();
            d.tRsuTot.impostaTesto(u"Codice", QString::number(i));
            d.tRsuTot.impostaTesto(u"NData", QStringLiteral("02/01/1970"));
            d.tRsuTot.registra();
        }
    };
    d.tRsuTot.chiudi();
    // The table is reopened without loading its rows, which is when accumula(true) can gather rows
    // instead of writing each one.
    d.tRsuTot.apri();  // not loaded: rows can be gathered
    d.tRsuTot.accumula(true);
    // the buffer is bounded: groups go out long before the end
    int n = 0;
    // Rows are added 1000 at a time until the other connection sees any, which shows that the
    // buffer is flushed in groups. The loop is capped at 200000 rows in case no group is ever
    // written.
    while (scritte() == 0 && n < 200000) {
        aggiungi(n + 1, n + 1001);
        n += 1000;
    }
    // One more row after a flush stays buffered, so written rows are more than 0 but fewer than n.
    aggiungi(n + 1, n + 2);
    ++n;
    EXPECT_GT(scritte(), 0);
    EXPECT_LT(scritte(), n);
    // Reading the row count flushes everything first. The Codice values must then run 1 to n in
    // rowid order, which proves the order of insertion is kept.
    ASSERT_EQ(d.tRsuTot.righe(), n);  // reading writes them first, in order
    EXPECT_EQ(scritte(), n);
    Comando c = db->prepara(QStringLiteral("SELECT Codice FROM tRsuTot ORDER BY rowid"));
    int atteso = 0;
    while (c.passo() && c.intero(0) == atteso + 1)
        ++atteso;
    EXPECT_EQ(atteso, n);
    d.tRsuTot.ultimo();
    EXPECT_EQ(d.tRsuTot.testo(u"NData"), QStringLiteral("02/01/1970"));

    d.tRsuTot.chiudi();
    d.tRsuTot.apri();
    aggiungi(n + 1, n + 4);
    // Three rows gathered after reopening are dropped by scartaAccumulate, and the written count
    // stays at n.
    d.tRsuTot.scartaAccumulate();
    d.tRsuTot.accumula(false);
    EXPECT_EQ(scritte(), n);
}

}  // namespace

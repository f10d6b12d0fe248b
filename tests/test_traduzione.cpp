// One translator gives each engine the program's SQL texts: what each engine
// reads for a text, and what the texts that misfired when SQL was rewritten
// by scanning it give on the engine under test.

#include "Ambiente.h"
#include "DatiMotori.h"
#include "Errore.h"
#include "Query.h"
#include "TraduzioneSql.h"
#include "dmTabelle.h"

#include <gtest/gtest.h>

using TraduzioneSql::Dialetto;

namespace {

QString perFile(const char* sql) { return TraduzioneSql::traduci(QString::fromUtf8(sql), Dialetto::Sqlite).testo; }
TraduzioneSql::Traduzione perServer(const char* sql) { return TraduzioneSql::traduci(QString::fromUtf8(sql), Dialetto::Postgres); }

}  // namespace

TEST(Traduzione, UnTestoDueMotori)
{
    const QString colonneRuolo = QStringLiteral(
        "tRsuTot.Codice, tRsuTot.Cognome, tRsuTot.Nome, tRsuTot.NData, tRsuTot.CodFisc, tRsuTot.Superficie, "
        "tRsuTot.Ruolo, tRsuTot.Differenza, tRsuTot.Dichiarabile, tRsuTot.Accertabile, tRsuTot.Presente, "
        "tRsuTot.Indirizzo, tRsuTot.Citta, tRsuTot.Soggetto, tRsuTot.Trovato");
    struct Caso {
        const char* sql;
        const char* file;
        QString server;
    } casi[] = {
        // the control listing: names in their order, ties in the roll's order, "*" without the server's rowid
        {"SELECT *\nFROM tRsuTot\nORDER BY Cognome, Nome, NData",
         "SELECT *\nFROM tRsuTot\nORDER BY Cognome COLLATE NOMI, Nome COLLATE NOMI, NData, tRsuTot.rowid",
         QStringLiteral("SELECT %1\nFROM tRsuTot\nORDER BY chiave_nomi(Cognome) NULLS FIRST, Cognome NULLS FIRST, "
                        "chiave_nomi(Nome) NULLS FIRST, Nome NULLS FIRST, NData NULLS FIRST, tRsuTot.rowid NULLS FIRST")
             .arg(colonneRuolo)},
        // no ORDER BY: the order stored, also behind a trailing comment
        {"SELECT Codice FROM tRsuTot -- le righe", "SELECT Codice FROM tRsuTot ORDER BY tRsuTot.rowid -- le righe",
         QStringLiteral("SELECT Codice FROM tRsuTot ORDER BY tRsuTot.rowid NULLS FIRST -- le righe")},
        {"SELECT Codice FROM tRsuTot WHERE Codice > 1 LIMIT 2",
         "SELECT Codice FROM tRsuTot WHERE Codice > 1 ORDER BY tRsuTot.rowid LIMIT 2",
         QStringLiteral("SELECT Codice FROM tRsuTot WHERE Codice > 1 ORDER BY tRsuTot.rowid NULLS FIRST LIMIT 2")},
        // LIKE: the whole pattern, however it is built, without an escape
        {"SELECT Nome FROM tComuni WHERE Nome LIKE ? || '%'",
         "SELECT Nome FROM tComuni WHERE Nome LIKE ? || '%' ORDER BY tComuni.rowid",
         QStringLiteral("SELECT Nome FROM tComuni WHERE Nome ILIKE ($1 || '%') ESCAPE '' ORDER BY tComuni.rowid NULLS FIRST")},
        {"SELECT Nome FROM tComuni WHERE Nome NOT LIKE UPPER(?) AND Cap > 0",
         "SELECT Nome FROM tComuni WHERE Nome NOT LIKE UPPER(?) AND Cap > 0 ORDER BY tComuni.rowid",
         QStringLiteral("SELECT Nome FROM tComuni WHERE Nome NOT ILIKE (UPPER($1)) ESCAPE '' AND Cap > 0 ORDER BY "
                        "tComuni.rowid NULLS FIRST")},
        {"DELETE FROM tComuni WHERE Nome LIKE '%' || :t || '%'", "DELETE FROM tComuni WHERE Nome LIKE '%' || :t || '%'",
         QStringLiteral("DELETE FROM tComuni WHERE Nome ILIKE ('%' || $1 || '%') ESCAPE ''")},
        {"DELETE FROM tComuni WHERE Nome LIKE 'A!%' ESCAPE '!'", "DELETE FROM tComuni WHERE Nome LIKE 'A!%' ESCAPE '!'",
         QStringLiteral("DELETE FROM tComuni WHERE Nome ILIKE 'A!%' ESCAPE '!'")},
        // every ORDER BY, at every depth; none inside a literal
        {"SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto IN (SELECT Soggetto FROM tUnImm5_6 ORDER BY Denominazione "
         "DESC LIMIT 2) AND Cognome <> 'ORDER BY Nome' ORDER BY Cognome",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto IN (SELECT Soggetto FROM tUnImm5_6 ORDER BY Denominazione "
         "COLLATE NOMI DESC, tUnImm5_6.rowid LIMIT 2) AND Cognome <> 'ORDER BY Nome' ORDER BY Cognome COLLATE NOMI, "
         "tUnImm5_6.rowid",
         QStringLiteral("SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto IN (SELECT Soggetto FROM tUnImm5_6 ORDER BY "
                        "chiave_nomi(Denominazione) DESC NULLS LAST, Denominazione DESC NULLS LAST, tUnImm5_6.rowid "
                        "NULLS FIRST LIMIT 2) AND Cognome <> 'ORDER BY Nome' ORDER BY chiave_nomi(Cognome) NULLS FIRST, "
                        "Cognome NULLS FIRST, tUnImm5_6.rowid NULLS FIRST")},
        // an alias stands for its expression, whatever its name
        {"SELECT Codice, Cognome AS Nome FROM tRsuTot ORDER BY Nome",
         "SELECT Codice, Cognome AS Nome FROM tRsuTot ORDER BY Nome COLLATE NOMI, tRsuTot.rowid",
         QStringLiteral("SELECT Codice, Cognome AS Nome FROM tRsuTot ORDER BY chiave_nomi(Cognome) NULLS FIRST, Nome "
                        "NULLS FIRST, tRsuTot.rowid NULLS FIRST")},
        {"SELECT Codice AS Nome FROM tRsuTot ORDER BY Nome DESC",
         "SELECT Codice AS Nome FROM tRsuTot ORDER BY Nome DESC, tRsuTot.rowid",
         QStringLiteral("SELECT Codice AS Nome FROM tRsuTot ORDER BY Nome DESC NULLS LAST, tRsuTot.rowid NULLS FIRST")},
        // a DISTINCT sorted by a name: GROUP BY on the server, in its own subquery
        {"SELECT Soggetto FROM tUnImm5_6 WHERE Cognome IN (SELECT DISTINCT Cognome FROM tUnImm5_6 ORDER BY Cognome LIMIT 3)",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome IN (SELECT DISTINCT Cognome FROM tUnImm5_6 ORDER BY Cognome "
         "COLLATE NOMI, 1 LIMIT 3) ORDER BY tUnImm5_6.rowid",
         QStringLiteral("SELECT Soggetto FROM tUnImm5_6 WHERE Cognome IN (SELECT Cognome FROM tUnImm5_6 GROUP BY 1 ORDER "
                        "BY chiave_nomi(Cognome) NULLS FIRST, Cognome NULLS FIRST, 1 NULLS FIRST LIMIT 3) ORDER BY "
                        "tUnImm5_6.rowid NULLS FIRST")},
        // the owner list: its ties go on along the index that keeps its order (the rest, Completamento);
        // on the file the DISTINCT and the join to the municipalities too are the data layer's
        {"SELECT DISTINCT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome, tUnImm5_6.Soggetto, "
         "tUnImm5_6.Denominazione, NData, tComuni.Nome AS NComune, tUnImm5_6.CodFisc FROM tUnImm5_6 LEFT JOIN tComuni "
         "ON tUnImm5_6.NLuogo = tComuni.CodiceCat ORDER BY tUnImm5_6.Denominazione",
         "SELECT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome, tUnImm5_6.Soggetto, "
         "tUnImm5_6.Denominazione, NData, tUnImm5_6.NLuogo AS NComune, tUnImm5_6.CodFisc FROM tUnImm5_6 "
         "ORDER BY tUnImm5_6.Denominazione COLLATE NOMI, 1, 2, 3, 4, 6",
         QStringLiteral("SELECT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome, tUnImm5_6.Soggetto, "
                        "tUnImm5_6.Denominazione, NData, tComuni.Nome AS NComune, tUnImm5_6.CodFisc FROM tUnImm5_6 LEFT "
                        "JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat GROUP BY 1, 2, 3, 4, 5, 6, 7, 8 ORDER BY "
                        "chiave_nomi(tUnImm5_6.Denominazione) NULLS FIRST, tUnImm5_6.Denominazione NULLS FIRST, 1 NULLS "
                        "FIRST, 2 NULLS FIRST, 3 NULLS FIRST, 4 NULLS FIRST, 6 NULLS FIRST")},
        // a DISTINCT without ORDER BY: its rows in the order of their first occurrence
        {"SELECT DISTINCT Cognome FROM tUnImm5_6", "SELECT Cognome FROM tUnImm5_6 GROUP BY 1 ORDER BY MIN(tUnImm5_6.rowid), 1",
         QStringLiteral("SELECT Cognome FROM tUnImm5_6 GROUP BY 1 ORDER BY MIN(tUnImm5_6.rowid) NULLS FIRST, 1 NULLS FIRST")},
        // rowid in a WHERE is no column of "*"
        {"SELECT * FROM tRsuTot WHERE rowid IN (SELECT rowid FROM tRsuTot WHERE Ruolo > 10)",
         "SELECT * FROM tRsuTot WHERE rowid IN (SELECT rowid FROM tRsuTot WHERE Ruolo > 10) ORDER BY tRsuTot.rowid",
         QStringLiteral("SELECT %1 FROM tRsuTot WHERE rowid IN (SELECT rowid FROM tRsuTot WHERE Ruolo > 10) ORDER BY "
                        "tRsuTot.rowid NULLS FIRST")
             .arg(colonneRuolo)},
        // COLLATE NOMI: the order of names where a comparison orders, the exact text where it tests equality
        {"SELECT Soggetto FROM tUnImm5_6 WHERE Cognome COLLATE NOMI < 'E' AND Nome COLLATE NOMI = :Nome",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome COLLATE NOMI < 'E' AND Nome COLLATE NOMI = :Nome ORDER BY "
         "tUnImm5_6.rowid",
         QStringLiteral("SELECT Soggetto FROM tUnImm5_6 WHERE (chiave_nomi(Cognome), (Cognome) COLLATE \"C\") < "
                        "(chiave_nomi('E'), ('E') COLLATE \"C\") AND Nome COLLATE \"C\" = $1 ORDER BY tUnImm5_6.rowid "
                        "NULLS FIRST")},
        // ?NNN is one parameter; a later "?" takes the next number
        {"SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto = ?1 OR Soggetto = ?1 + 1 OR Soggetto = ?",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto = ?1 OR Soggetto = ?1 + 1 OR Soggetto = ? ORDER BY tUnImm5_6.rowid",
         QStringLiteral("SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto = $1 OR Soggetto = $1 + 1 OR Soggetto = $2 ORDER "
                        "BY tUnImm5_6.rowid NULLS FIRST")},
        // the ties of a join follow each table's rows; an explicit NULLS stays
        {"SELECT u.Immobile FROM tUnImm1 AS u INNER JOIN tUnImm5_6 p ON p.Immobile = u.Immobile ORDER BY "
         "p.Denominazione DESC NULLS FIRST",
         "SELECT u.Immobile FROM tUnImm1 AS u INNER JOIN tUnImm5_6 p ON p.Immobile = u.Immobile ORDER BY "
         "p.Denominazione COLLATE NOMI DESC NULLS FIRST, u.rowid, p.rowid",
         QStringLiteral("SELECT u.Immobile FROM tUnImm1 AS u INNER JOIN tUnImm5_6 p ON p.Immobile = u.Immobile ORDER BY "
                        "chiave_nomi(p.Denominazione) DESC NULLS FIRST, p.Denominazione DESC NULLS FIRST, u.rowid NULLS "
                        "FIRST, p.rowid NULLS FIRST")},
        // groups in the order of their terms; one row of an aggregate as it is
        {"SELECT Cognome, COUNT(*) AS N FROM tRsuTot GROUP BY Cognome",
         "SELECT Cognome, COUNT(*) AS N FROM tRsuTot GROUP BY Cognome ORDER BY Cognome",
         QStringLiteral("SELECT Cognome, COUNT(*) AS N FROM tRsuTot GROUP BY Cognome ORDER BY Cognome NULLS FIRST")},
        {"SELECT SUM(Superficie) AS Totale FROM tUnImm1 WHERE Codice = :Codice AND Immobile IN (SELECT Immobile FROM "
         "tUnImm5_6 WHERE Soggetto = :Soggetto)",
         "SELECT SUM(Superficie) AS Totale FROM tUnImm1 WHERE Codice = :Codice AND Immobile IN (SELECT Immobile FROM "
         "tUnImm5_6 WHERE Soggetto = :Soggetto)",
         QStringLiteral("SELECT SUM(Superficie) AS Totale FROM tUnImm1 WHERE Codice = $1 AND Immobile IN (SELECT Immobile "
                        "FROM tUnImm5_6 WHERE Soggetto = $2)")},
        // the order asked for already ends on the rowid; BINARY is the exact text
        {"SELECT rowid, Nome FROM tComuni WHERE Codice = ? ORDER BY rowid",
         "SELECT rowid, Nome FROM tComuni WHERE Codice = ? ORDER BY rowid",
         QStringLiteral("SELECT rowid, Nome FROM tComuni WHERE Codice = $1 ORDER BY rowid NULLS FIRST")},
        {"SELECT Cognome FROM tRsuTot ORDER BY 1, Cognome COLLATE BINARY",
         "SELECT Cognome FROM tRsuTot ORDER BY 1, Cognome COLLATE BINARY, tRsuTot.rowid",
         QStringLiteral("SELECT Cognome FROM tRsuTot ORDER BY 1 NULLS FIRST, Cognome COLLATE \"C\" NULLS FIRST, "
                        "tRsuTot.rowid NULLS FIRST")},
        // the original engine's DELETE *; statements that are not queries pass as they are
        {"DELETE * FROM tRsuTot", "DELETE FROM tRsuTot", QStringLiteral("DELETE FROM tRsuTot")},
        {"CREATE INDEX ix ON tRsuTot (Cognome COLLATE NOMI); SELECT 1",
         "CREATE INDEX ix ON tRsuTot (Cognome COLLATE NOMI); SELECT 1",
         QStringLiteral("CREATE INDEX ix ON tRsuTot (Cognome COLLATE NOMI); SELECT 1")},
        {"CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'a; b'; END $$",
         "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'a; b'; END $$",
         QStringLiteral("CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'a; b'; END $$")},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(perFile(c.sql), QString::fromUtf8(c.file)) << c.sql;
        EXPECT_EQ(perServer(c.sql).testo, c.server) << c.sql;
    }
}

// A database made before columns were added to a table: "*" on the server
// names only the columns it has, and the result columns say the same.
TEST(Traduzione, StellaSenzaLeColonneAggiunteAssenti)
{
    const TraduzioneSql::ColonneAssenti assenti{QStringLiteral("trsutot.soggetto"), QStringLiteral("trsutot.trovato")};
    const auto t = TraduzioneSql::traduci(QStringLiteral("SELECT * FROM tRsuTot"), Dialetto::Postgres, assenti);
    EXPECT_FALSE(t.testo.contains(QStringLiteral("Soggetto"))) << t.testo.toStdString();
    EXPECT_TRUE(t.testo.contains(QStringLiteral("tRsuTot.Citta FROM"))) << t.testo.toStdString();
    EXPECT_EQ(t.colonne.size(), 13);
    EXPECT_EQ(t.colonne.last(), QStringLiteral("Citta"));
    // a column named explicitly stays as written: the server then says it is missing
    EXPECT_TRUE(TraduzioneSql::traduci(QStringLiteral("SELECT Soggetto FROM tRsuTot"), Dialetto::Postgres, assenti)
                    .testo.contains(QStringLiteral("Soggetto")));
}

TEST(Traduzione, ParametriColonneEOrdine)
{
    // the server's $n carry the names the program binds by
    const auto p = perServer("SELECT Nome FROM tComuni WHERE Codice = :C OR Cap = ? OR CodiceCat = :C OR Prefisso = ?5");
    EXPECT_EQ(p.parametri, (QStringList{QStringLiteral(":C"), QString(), QString(), QString(), QString()}));
    // the result columns as the embedded engine names them
    const auto c = perServer("SELECT DISTINCT tUnImm5_6.Codice, nome, Soggetto AS N, COUNT(*), \"Cognome\" FROM "
                             "tUnImm5_6 GROUP BY 1, 2, 3, 5");
    EXPECT_EQ(c.colonne, (QStringList{QStringLiteral("Codice"), QStringLiteral("Nome"), QStringLiteral("N"),
                                      QStringLiteral("COUNT(*)"), QStringLiteral("Cognome")}));
    EXPECT_EQ(perServer("SELECT u.*, p.Soggetto FROM tUnImm9 u, tUnImm5_6 p").colonne.size(), 35);
    // a "*" over a subquery cannot be spelled out: a rowid it shows is the table's
    const auto s = perServer("SELECT * FROM (SELECT * FROM tRsuTot) AS r");
    EXPECT_TRUE(s.colonne.isEmpty());
    EXPECT_TRUE(s.nascondiRowid);
    // the owner list's last ties, to the data layer: equal on the order and
    // the index's columns, then by birthplace and tax code
    for (Dialetto d : {Dialetto::Sqlite, Dialetto::Postgres}) {
        const auto e = TraduzioneSql::traduci(
            QStringLiteral("SELECT DISTINCT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome, tUnImm5_6.Soggetto, "
                           "tUnImm5_6.Denominazione, NData, tComuni.Nome AS NComune, tUnImm5_6.CodFisc FROM tUnImm5_6 "
                           "LEFT JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat ORDER BY tUnImm5_6.Denominazione"),
            d);
        EXPECT_EQ(e.completamento.uguali, (std::vector<int>{4, 0, 1, 2, 3, 5}));
        EXPECT_EQ(e.completamento.per, (std::vector<int>{6, 7}));
        EXPECT_EQ(e.completamento.distinti, d == Dialetto::Sqlite);
        using Colonne = std::vector<std::pair<int, QString>>;
        const Colonne nomeComune{{6, QStringLiteral("Nome")}};
        EXPECT_EQ(e.consultazione.colonne, d == Dialetto::Sqlite ? nomeComune : Colonne());
        EXPECT_EQ(e.consultazione.tabella, d == Dialetto::Sqlite ? QStringLiteral("tComuni") : QString());
        EXPECT_EQ(e.consultazione.chiaveTabella, d == Dialetto::Sqlite ? QStringLiteral("CodiceCat") : QString());
    }
    // the join stays the engine's wherever the program could not give its rows
    // for it: the looked-up table named or ordered on elsewhere, a column of it
    // without a source, without an alias, another kind of join, a LIMIT
    const QString lista = QStringLiteral("SELECT DISTINCT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome, "
                                         "tUnImm5_6.Soggetto, tUnImm5_6.Denominazione, NData, %1, tUnImm5_6.CodFisc "
                                         "FROM tUnImm5_6 %2 ORDER BY tUnImm5_6.Denominazione%3");
    const QString join = QStringLiteral("LEFT JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat");
    const QString voce = QStringLiteral("tComuni.Nome AS NComune");
    struct Join {
        QString voce, join, coda;
        bool consultata;
    } joins[] = {
        {voce, join, {}, true},
        {QStringLiteral("c.Nome AS NComune"), QStringLiteral("LEFT OUTER JOIN tComuni AS c ON c.CodiceCat = tUnImm5_6.NLuogo"), {}, true},
        {voce, join + QStringLiteral(" WHERE tComuni.Provincia = 'PU'"), {}, false},
        {voce, join + QStringLiteral(" WHERE Provincia = 'PU'"), {}, false},
        {QStringLiteral("tComuni.Nome"), join, {}, false},
        {QStringLiteral("tComuni.Codice AS NComune"), join, {}, false},  // a number
        {voce, QStringLiteral("INNER JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat"), {}, false},
        {voce, QStringLiteral("LEFT JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat AND tComuni.Cap > 0"), {}, false},
        {voce, join, QStringLiteral(" LIMIT 5"), false},
    };
    for (const Join& j : joins) {
        const QString sql = lista.arg(j.voce, j.join, j.coda);
        const auto e = TraduzioneSql::traduci(sql, Dialetto::Sqlite);
        EXPECT_EQ(!e.consultazione.vuota(), j.consultata) << sql.toStdString();
        EXPECT_EQ(e.testo.contains(QStringLiteral("JOIN")), !j.consultata) << e.testo.toStdString();
    }
    // which statements fix the order of their rows to the last tie
    struct Ordine {
        const char* sql;
        bool ordinata;
    } ordini[] = {{"SELECT * FROM tRsuTot", true},
                  {"SELECT COUNT(*) FROM tRsuTot", true},
                  {"SELECT Cognome FROM tRsuTot GROUP BY Cognome", true},
                  {"SELECT DISTINCT * FROM tRsuTot", false},
                  {"SELECT Soggetto FROM (SELECT Soggetto FROM tUnImm5_6) AS s", false},
                  {"SELECT Cognome FROM tRsuTot UNION SELECT Cognome FROM tUnImm5_6", false},
                  {"DELETE FROM tRsuTot", false}};
    for (const Ordine& o : ordini)
        for (Dialetto d : {Dialetto::Sqlite, Dialetto::Postgres})
            EXPECT_EQ(TraduzioneSql::traduci(QString::fromUtf8(o.sql), d).ordinata, o.ordinata) << o.sql;
}

TEST(Traduzione, IlServerRifiutaCioCheNonSaRendere)
{
    // texts the server cannot be given with the embedded engine's meaning:
    // an error that says so, never another result
    for (const char* sql : {
             "SELECT Cognome FROM tRsuTot UNION SELECT Cognome FROM tUnImm5_6 ORDER BY Cognome",
             "SELECT DISTINCT * FROM tRsuTot ORDER BY Cognome",
             "SELECT MIN(Cognome COLLATE NOMI) FROM tRsuTot",
             "SELECT Cognome FROM tRsuTot WHERE Cognome COLLATE NOMI BETWEEN 'A' AND 'C'",
             "SELECT Cognome FROM tRsuTot ORDER BY (Cognome COLLATE NOMI) || Nome",
         }) {
        EXPECT_THROW(perServer(sql), Errore) << sql;
        EXPECT_NO_THROW(perFile(sql)) << sql;
    }
}

// The ties the owner list leaves after its index's columns are completed
// by the data layer as it reads the rows: one owner shown twice, by tax code.
TEST(Traduzione, IlDatoCompletaLOrdineDeiPari)
{
    Ambiente amb;
    {
        const auto db = amb.connessione();
        DatiMotori::pareggi([&](const QString& sql, const QVariantList& valori) {
            Comando c = db->prepara(sql);
            for (int i = 0; i < valori.size(); ++i)
                c.lega(i + 1, valori[i]);
            c.esegui();
        });
    }
    TdTabelle d;
    d.DataModuleCreate();
    Query q(d.ADOConnection1, QStringLiteral("elenco"));
    q.sql = {QStringLiteral("SELECT DISTINCT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome, tUnImm5_6.Soggetto, "
                            "tUnImm5_6.Denominazione, NData, tComuni.Nome AS NComune, tUnImm5_6.CodFisc"),
             QStringLiteral("FROM tUnImm5_6 LEFT JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat"),
             QStringLiteral("ORDER BY tUnImm5_6.Denominazione")};
    q.apri();
    QStringList righe;
    for (int r = 0; r < q.righe(); ++r)
        righe << q.testoRiga(r, q.campo(u"Soggetto")) + QLatin1Char(' ') + q.testoRiga(r, q.campo(u"CodFisc"));
    EXPECT_EQ(righe.join(QLatin1Char(',')),
              QStringLiteral("13 BNCNNA75,10 RSSMRA70,11 RSSMRA71,12 RSSMRA81,14 RSSMRA00,10 RSSMRA70,15 VRDAAA,15 VRDZZZ"));
}

// What the texts that misfired give on the engine under test (on a server
// too, when SORVEL_PROVA_PG names one); the differential test runs them on
// both at once.
TEST(Traduzione, TestiAvversiSulMotoreInProva)
{
    for (const DatiMotori::Insieme& insieme : DatiMotori::insiemi()) {
        Ambiente amb;
        const auto db = amb.connessione();
        insieme.carica([&](const QString& sql, const QVariantList& valori) {
            Comando c = db->prepara(sql);
            for (int i = 0; i < valori.size(); ++i)
                c.lega(i + 1, valori[i]);
            c.esegui();
        });
        for (const DatiMotori::Avverso& a : DatiMotori::avversi()) {
            if (QLatin1String(a.insieme) != QLatin1String(insieme.nome))
                continue;
            SCOPED_TRACE(a.caso);
            Transazione nessunaTraccia(*db);  // rolled back: a command changes nothing for the next case
            Comando c = db->prepara(QString::fromUtf8(a.sql));
            for (int i = 0; i < a.valori.size(); ++i)
                c.lega(i + 1, a.valori[i]);
            const QStringList campi = QString::fromLatin1(a.campi).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            QStringList ottenuto;
            if (campi.isEmpty()) {
                c.esegui();
                ottenuto << QString::number(db->righeModificate());
            } else if (campi == QStringList{QStringLiteral("*")}) {
                for (int i = 0; i < c.colonne(); ++i)
                    ottenuto << c.nomeColonna(i);
            } else {
                std::vector<int> indici;
                for (const QString& campo : campi)
                    for (int i = 0; i < c.colonne(); ++i)
                        if (c.nomeColonna(i) == campo)
                            indici.push_back(i);
                ASSERT_EQ(indici.size(), size_t(campi.size()));
                while (c.passo()) {
                    QStringList riga;
                    for (int i : indici)
                        riga << c.testo(i);
                    ottenuto << riga.join(QLatin1Char('|'));
                }
                c.azzera();
            }
            EXPECT_EQ(ottenuto.join(QLatin1Char(',')), QString::fromUtf8(a.atteso)) << a.sql;
        }
    }
}

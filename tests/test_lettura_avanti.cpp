// Reading forward: a walk over a large query a block at a time, as the
// reports written to files read their rows, on the engine under test.

#include "Ambiente.h"
#include "Errore.h"
#include "Query.h"
#include "dmTabelle.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// `righe` owner rows in one transaction, row i holding the values `riga(i)`
// gives for Codice, Immobile, Soggetto, Denominazione, Cognome, Nome, NData.
void inserisci(Ambiente& a, int righe, const std::function<QVariantList(int)>& riga)
{
    const auto db = a.connessione();
    Transazione t(*db);
    Comando c = db->prepara(QStringLiteral(
        "INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Tipo, Soggetto, Denominazione, "
        "Cognome, Nome, NData, NLuogo, CodFisc) VALUES (?, '', ?, 1, 1, 'F', ?, ?, ?, ?, ?, 'H501', '')"));
    for (int i = 0; i < righe; ++i) {
        const QVariantList v = riga(i);
        for (int k = 0; k < v.size(); ++k)
            c.lega(k + 1, v[k]);
        c.esegui();
    }
    t.conferma();
}

// `q` opened in one snapshot and walked as a report walks it, one row at a
// time; each row as `riga` writes it.
QStringList Letta(TdTabelle& d, Query& q, const std::function<QString(const Query&)>& riga)
{
    Istantanea vista(d.connessione());
    q.apri();
    QStringList righe;
    for (int r = 0; q.rigaPresente(r); ++r) {
        q.vaiA(r);
        righe << riga(q);
    }
    return righe;
}

}  // namespace

// A walk read forward gives the rows of a whole reading, in the same order,
// also where long runs of ties cross the blocks it reads and where a filter
// drops rows; it holds a few blocks at a time, and refuses what it cannot do.
TEST(LetturaInAvanti, ComeLaLetturaIntera)
{
    Ambiente a;
    // 3000 rows inserted out of order; the names tie in runs longer than a block
    inserisci(a, 3000, [](int i) {
        const int s = (i * 1637) % 3000;
        return QVariantList{s % 3 ? QStringLiteral("G479") : QStringLiteral("H501"), s, s, QStringLiteral("X"),
                            QStringLiteral("COGNOME%1").arg(s % 5), QStringLiteral("N%1").arg(s % 2),
                            s % 11 ? QVariant(QStringLiteral("1970-01-02")) : QVariant()};
    });
    TdTabelle d;
    d.DataModuleCreate();
    auto leggi = [&](const QStringList& sql, const QString& filtro, bool inAvanti, size_t* massimo) {
        Query q(d.ADOConnection1, QStringLiteral("q"));
        q.sql = sql;
        if (!filtro.isEmpty()) {
            q.impostaFiltro(filtro);
            q.impostaFiltrato(true);
        }
        q.impostaInAvanti(inAvanti);
        return Letta(d, q, [&](const Query& riga) {
            if (massimo)
                *massimo = std::max(*massimo, riga.righeInMemoria());
            return QStringLiteral("%1 %2 %3 %4").arg(riga.testo(u"Codice"), riga.testo(u"Cognome"),
                                                      riga.testo(u"Soggetto"), riga.testo(u"NData"));
        });
    };
    const struct {
        QStringList sql;
        QString filtro;
        int righe;
    } casi[] = {
        {{QStringLiteral("SELECT Codice, Cognome, Soggetto, NData FROM tUnImm5_6 ORDER BY Cognome")}, {}, 3000},
        {{QStringLiteral("SELECT * FROM tUnImm5_6 ORDER BY Cognome, Nome")}, QStringLiteral("Codice = 'G479'"), 2000},
        {{QStringLiteral("SELECT DISTINCT Codice, Cognome, Soggetto, NData FROM tUnImm5_6"),
          QStringLiteral("WHERE Codice = 'H501' ORDER BY NData")},
         {},
         1000},
        {{QStringLiteral("SELECT Codice, Cognome, Soggetto, NData FROM tUnImm5_6 WHERE Soggetto < 0")}, {}, 0},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.sql.join(QLatin1Char(' ')).toStdString());
        size_t massimo = 0;
        const QStringList intera = leggi(caso.sql, caso.filtro, false, nullptr);
        const QStringList avanti = leggi(caso.sql, caso.filtro, true, &massimo);
        EXPECT_EQ(intera.size(), caso.righe);
        EXPECT_EQ(avanti, intera);
        // never more than the runs of ties and two blocks
        EXPECT_LE(massimo, 1800u);
    }

    Query q(d.ADOConnection1, QStringLiteral("q"));
    q.sql = casi[0].sql;
    q.impostaInAvanti(true);
    q.apri();
    ASSERT_TRUE(q.rigaPresente(1500));
    q.vaiA(1500);
    EXPECT_THROW(q.vaiA(3), Errore);
    ASSERT_TRUE(q.rigaPresente(2999));  // read on: the rows far behind are gone
    EXPECT_THROW(q.valoreRiga(10, 0), Errore);
    EXPECT_FALSE(q.valoreRiga(1499, 0).isNull());  // the row before the current one stays
    EXPECT_THROW(q.trova(QStringLiteral("Cognome"), {QStringLiteral("COGNOME1")}), Errore);
    EXPECT_THROW(q.modifica(), Errore);
    EXPECT_THROW(q.impostaInAvanti(false), Errore);
    EXPECT_FALSE(q.rigaPresente(3000));
    EXPECT_EQ(q.righe(), 3000);
    // closed, it reads whole again
    q.chiudi();
    q.apri();
    EXPECT_EQ(q.righeInMemoria(), 3000u);
    EXPECT_GE(q.trova(QStringLiteral("Cognome"), {QStringLiteral("COGNOME1")}), 0);
}

// The owner list's DISTINCT and its join to the municipalities, which the
// embedded engine leaves to the data layer: an owner of three units shows
// once per different row, also where a repeated row is not next to its twin,
// where the runs of one name cross the blocks read forward, where a null and
// an empty text differ, where two municipalities bear one name (one row) and
// where two rows of the municipalities bear one code (a row for each, as the
// engine's join gives them).
TEST(LetturaInAvanti, IlDistinctDellElencoComeQuelloDelMotore)
{
    Ambiente a;
    {
        const auto db = a.connessione();
        Transazione t(*db);
        Comando c = db->prepara(QStringLiteral(
            "INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Tipo, Soggetto, Denominazione, "
            "Cognome, Nome, NData, NLuogo, CodFisc) VALUES ('G479', '', ?, 1, 1, 'F', ?, ?, ?, 'N', ?, ?, ?)"));
        // 1200 owners of three units each; the units of an owner stored apart,
        // tax codes A, B, A (two rows after the DISTINCT), birthplaces alike
        // but for one owner in ten, whose third unit has a null tax code
        for (int i = 0; i < 3600; ++i) {
            const int s = (i * 1637) % 3600;
            const int soggetto = s % 1200, unita = s / 1200;
            const QString cognome = QStringLiteral("COGNOME%1").arg(soggetto % 4);
            const QVariant codFisc = unita == 1                         ? QVariant(QStringLiteral("B"))
                                     : unita == 2 && soggetto % 10 == 0 ? QVariant()
                                                                        : QVariant(QStringLiteral("A"));
            const QString luogo = soggetto % 10 == 5 && unita == 0   ? QStringLiteral("H501")
                                  : soggetto % 10 == 3 && unita == 1 ? QStringLiteral("Z901")
                                                                     : QStringLiteral("G479");
            const QVariantList v{s, soggetto, cognome + QStringLiteral(" N"), cognome,
                                 soggetto % 7 ? QVariant(QStringLiteral("1970-01-02")) : QVariant(), luogo, codFisc};
            for (int k = 0; k < v.size(); ++k)
                c.lega(k + 1, v[k]);
            c.esegui();
        }
        // a municipality named as the managing one, and a second row for the code H501
        db->prepara(QStringLiteral("INSERT INTO tComuni (Nome, CodiceCat) SELECT Nome, 'Z901' FROM tComuni "
                                   "WHERE CodiceCat = 'G479'"))
            .esegui();
        db->prepara(QStringLiteral("INSERT INTO tComuni (Nome, CodiceCat) VALUES ('ROMA BIS', 'H501')")).esegui();
        t.conferma();
    }
    TdTabelle d;
    d.DataModuleCreate();
    const QStringList elenco{
        QStringLiteral("SELECT DISTINCT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome, tUnImm5_6.Soggetto, "
                       "tUnImm5_6.Denominazione, NData, tComuni.Nome AS NComune, tUnImm5_6.CodFisc"),
        QStringLiteral("FROM tUnImm5_6 LEFT JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat"),
        QStringLiteral("ORDER BY tUnImm5_6.Denominazione")};
    auto leggi = [&](bool inAvanti, const QStringList& sql) {
        Query q(d.ADOConnection1, QStringLiteral("q"));
        q.sql = sql;
        q.impostaInAvanti(inAvanti);
        return Letta(d, q, [](const Query& riga) {
            QStringList campi;
            for (const QString& campo : {QStringLiteral("Denominazione"), QStringLiteral("Soggetto"),
                                         QStringLiteral("NData"), QStringLiteral("NComune"), QStringLiteral("CodFisc")}) {
                const QVariant v = riga.valore(campo);
                campi << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            return campi.join(QLatin1Char('|'));
        });
    };
    // the engine's own DISTINCT, counted
    Query conta(d.ADOConnection1, QStringLiteral("conta"));
    conta.sql = {QStringLiteral("SELECT COUNT(*) AS N FROM (SELECT DISTINCT u.Codice, u.Cognome, u.Nome, u.Soggetto, "
                                "u.Denominazione, u.NData, c.Nome, u.CodFisc FROM tUnImm5_6 AS u LEFT JOIN tComuni AS c "
                                "ON u.NLuogo = c.CodiceCat) AS x")};
    conta.apri();
    const QStringList intera = leggi(false, elenco);
    EXPECT_EQ(intera.size(), conta.valore(u"N").toInt());
    // one owner in ten with a null tax code: three rows; one in ten born in
    // H501, which two rows of the municipalities bear: four
    EXPECT_EQ(intera.size(), 1200 * 2 + 120 + 2 * 120);
    EXPECT_EQ(QSet<QString>(intera.begin(), intera.end()).size(), intera.size());
    EXPECT_EQ(leggi(true, elenco), intera);
    // the same rows as the engine's own join and DISTINCT, in a subquery
    QStringList motore = leggi(false, {QStringLiteral("SELECT * FROM (") + elenco[0] + QLatin1Char(' ') + elenco[1] +
                                       QStringLiteral(") AS x")});
    QStringList ordinate = intera;
    std::sort(motore.begin(), motore.end());
    std::sort(ordinate.begin(), ordinate.end());
    EXPECT_EQ(ordinate, motore);
}

// A whole reading told how many rows to expect (the owner list counts them
// first) gives the same rows whether the count is right, short or long, with
// texts that grow longer past the first rows it measures them on.
TEST(LetturaIntera, ConLeRigheAtteseComeSenza)
{
    Ambiente a;
    constexpr int righe = 6000;
    inserisci(a, righe, [](int i) {
        return QVariantList{QStringLiteral("G479"), i, i, QStringLiteral("D%1").arg(i, 5, 10, QLatin1Char('0')),
                            i < 4096 ? QStringLiteral("C%1").arg(i) : QStringLiteral("COGNOME MOLTO PIÙ LUNGO %1").arg(i),
                            QStringLiteral("N"), i % 7 ? QVariant(QStringLiteral("1970-01-02")) : QVariant()};
    });
    TdTabelle d;
    d.DataModuleCreate();
    auto leggi = [&](size_t attese) {
        Query q(d.ADOConnection1, QStringLiteral("q"));
        q.sql = {QStringLiteral("SELECT Soggetto, Denominazione, Cognome, NData FROM tUnImm5_6 ORDER BY Denominazione")};
        q.righeAttese = attese;
        return Letta(d, q, [](const Query& riga) {
            return QStringLiteral("%1|%2|%3|%4").arg(riga.testo(u"Soggetto"), riga.testo(u"Denominazione"),
                                                     riga.testo(u"Cognome"), riga.testo(u"NData"));
        });
    };
    const QStringList senza = leggi(0);
    ASSERT_EQ(senza.size(), righe);
    EXPECT_EQ(senza.back(), QStringLiteral("5999|D05999|COGNOME MOLTO PIÙ LUNGO 5999|"));  // 5999: no birth date
    for (size_t attese : {size_t(righe), size_t(5000), size_t(100000)})
        EXPECT_EQ(leggi(attese), senza) << attese;
}

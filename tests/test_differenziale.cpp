// One program on two engines, proven row for row. Every SQL text the program
// ran while the whole suite ran (RegistroSql keeps them in the folder named
// by SORVEL_REGISTRO_SQL: CTest empties it before the suite and runs this
// test after every other), and the texts of DatiMotori::avversi, run on a
// database file and on a PostgreSQL server holding the same rows, dataset by
// dataset. Both must give the same columns and the same rows, in the same
// order wherever the text or the data layer fixes one. A text runs with the
// values it ran with, and with the values of each owner of the dataset for
// the names of its parameters; a command runs in a transaction rolled back
// afterwards, and the table it changed is compared.

#include "Ambiente.h"
#include "DatiMotori.h"
#include "Errore.h"
#include "RegistroSql.h"
#include "TestoSql.h"
#include "TraduzioneSql.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace {

const QString cartellaRegistro = [] {
    // read once, and off for this process: what it runs itself is no text of the program
    const QString c = qEnvironmentVariable("SORVEL_REGISTRO_SQL");
    qunsetenv("SORVEL_REGISTRO_SQL");
    return c;
}();

enum class Tipo { Interrogazione, Comando, Altro };

struct Testo {
    QString sql;
    Tipo tipo = Tipo::Altro;
    QString tabella;  // the table a command changes
    QList<QVariantList> valori;
};

// What kind of text, and whether it reads only the program's tables (the
// tests also prepare texts of their own on the server's catalogue).
Testo classifica(const QString& sql)
{
    Testo t{sql, Tipo::Altro, {}, {}};
    const std::vector<TestoSql::Token> k = TestoSql::dividi(sql);
    const size_t p = TestoSql::prossimo(k, 0);
    if (p >= k.size())
        return t;
    for (const TestoSql::Select& s : TestoSql::selects(k))
        for (const TestoSql::Select::Fonte& f : s.fonti)
            if (!f.tabella.isEmpty() && !Schema::tabella(f.tabella))
                return t;
    if (k[p].parola("SELECT")) {
        t.tipo = Tipo::Interrogazione;
        return t;
    }
    // INSERT INTO t, UPDATE t, DELETE [*] FROM t
    size_t n = TestoSql::prossimo(k, p + 1);
    while (n < k.size() && (k[n].parola("INTO") || k[n].parola("FROM") || k[n].simbolo("*")))
        n = TestoSql::prossimo(k, n + 1);
    if ((k[p].parola("INSERT") || k[p].parola("UPDATE") || k[p].parola("DELETE")) && n < k.size() &&
        Schema::tabella(k[n].testo)) {
        t.tipo = Tipo::Comando;
        t.tabella = Schema::tabella(k[n].testo)->nome;
    }
    return t;
}

// The texts in the order first met, each with its distinct sets of values.
std::vector<Testo> testi(const QList<RegistroSql::Voce>& voci)
{
    std::vector<Testo> r;
    QHash<QString, size_t> indice;
    auto aggiungi = [&](const QString& sql, const QVariantList& valori) {
        auto it = indice.constFind(sql);
        if (it == indice.constEnd()) {
            it = indice.insert(sql, r.size());
            r.push_back(classifica(sql));
        }
        Testo& t = r[*it];
        if (!t.valori.contains(valori))
            t.valori.append(valori);
    };
    for (const RegistroSql::Voce& v : voci)
        aggiungi(v.testo, v.valori);
    for (const DatiMotori::Avverso& a : DatiMotori::avversi())
        aggiungi(QString::fromUtf8(a.sql), a.valori);
    return r;
}

// A result as text: each value with its kind, so that 1 and '1' differ.
struct Esito {
    bool errore = false;
    QString messaggio;
    QStringList colonne;  // name, then the table and column it comes from
    QList<QStringList> righe;
    int modificate = -1;

    bool operator==(const Esito& o) const
    {
        return errore == o.errore && colonne == o.colonne && righe == o.righe && modificate == o.modificate;
    }
};

QString valore(const Comando& c, int i)
{
    switch (c.tipo(i)) {
    case Comando::Tipo::Nullo: return QStringLiteral("null");
    case Comando::Tipo::Intero: return QStringLiteral("i:%1").arg(c.intero(i));
    case Comando::Tipo::Reale: return QStringLiteral("r:%1").arg(c.reale(i), 0, 'g', 17);
    case Comando::Tipo::Blob: return QStringLiteral("b:") + QString::fromLatin1(QByteArray(c.utf8(i).data(), qsizetype(c.utf8(i).size())).toHex());
    case Comando::Tipo::Testo: return QStringLiteral("t:") + c.testo(i);
    }
    return {};
}

// Two values as the engines' exact order has them: null first, numbers, texts by their bytes.
int confronta(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    if (a == QLatin1String("null") || b == QLatin1String("null"))
        return a == QLatin1String("null") ? -1 : 1;
    if (a.startsWith(QLatin1String("t:")))
        return a.mid(2).toUtf8() < b.mid(2).toUtf8() ? -1 : 1;
    return a.mid(2).toDouble() < b.mid(2).toDouble() ? -1 : 1;
}

void leggi(Comando& c, Esito& e)
{
    for (int i = 0; i < c.colonne(); ++i)
        e.colonne << c.nomeColonna(i) + QLatin1Char('@') + (c.tabellaOrigine(i) + QLatin1Char('.') + c.colonnaOrigine(i)).toLower();
    while (c.passo()) {
        QStringList riga;
        for (int i = 0; i < c.colonne(); ++i)
            riga << valore(c, i);
        e.righe << riga;
    }
    c.azzera();
    // the order the data layer completes, as Query does
    TraduzioneSql::completa(
        c.completamento(), size_t(e.righe.size()),
        [&](size_t a, size_t b, int k) { return confronta(e.righe[qsizetype(a)][k], e.righe[qsizetype(b)][k]); },
        [&](size_t da, const std::vector<size_t>& ordine) {
            QList<QStringList> copia;
            for (size_t r : ordine)
                copia << e.righe[qsizetype(r)];
            for (qsizetype k = 0; k < copia.size(); ++k)
                e.righe[qsizetype(da) + k] = copia[k];
        });
    // the DISTINCT the data layer keeps: completed, equal rows stand together
    if (c.completamento().distinti)
        e.righe.erase(std::unique(e.righe.begin(), e.righe.end()), e.righe.end());
}

void lega(Comando& c, const QVariantList& valori)
{
    for (int i = 0; i < c.numeroParametri(); ++i)
        if (i < valori.size())
            c.lega(i + 1, valori[i]);
        else
            c.legaNull(i + 1);
}

// The same database on both engines.
struct DueMotori {
    QTemporaryDir dir;
    QString nomeServer;
    std::unique_ptr<Connessione> file, server;

    DueMotori()
    {
        const QString f = dir.filePath(QStringLiteral("sorvel.mdb"));
        DatabaseConsegnato::crea(f, false);
        file = std::make_unique<Connessione>(f, Connessione::Apertura::Esistente);
        static int numero = 0;
        nomeServer = QStringLiteral("sorvel_diff_%1_%2").arg(QCoreApplication::applicationPid()).arg(++numero);
        const QString modello = MotoreProva::modello();
        MotoreProva::amministra(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nomeServer));
        MotoreProva::amministra(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nomeServer, modello));
        server = std::make_unique<Connessione>(MotoreProva::parametri(MotoreProva::stringaServer(nomeServer)),
                                               Connessione::Apertura::Esistente);
    }
    ~DueMotori()
    {
        server.reset();
        try {
            MotoreProva::amministra(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nomeServer));
        } catch (...) {
        }
    }
};

Esito esegui(Comando& c, const QVariantList& valori)
{
    Esito e;
    try {
        lega(c, valori);
        leggi(c, e);
    } catch (const Errore& x) {
        c.azzera();
        e.errore = true;
        e.messaggio = x.testo();
    }
    return e;
}

// A command in a transaction rolled back: the rows it changed, and the table after it.
Esito esegui(Connessione& db, const Testo& t, const QVariantList& valori)
{
    Esito e;
    try {
        Transazione tr(db);
        {
            Comando c = db.prepara(t.sql);
            lega(c, valori);
            c.esegui();
        }
        e.modificate = db.righeModificate();
        Comando tabella = db.prepara(QStringLiteral("SELECT * FROM ") + t.tabella);
        leggi(tabella, e);
    } catch (const Errore& x) {
        e.errore = true;
        e.messaggio = x.testo();
    }
    return e;
}

QString descrivi(const QVariantList& valori)
{
    QStringList s;
    for (const QVariant& v : valori)
        s << (v.isNull() ? QStringLiteral("null") : v.toString());
    return QLatin1Char('(') + s.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString differenza(const Esito& f, const Esito& s)
{
    if (f.errore != s.errore)
        return f.errore ? QStringLiteral("errore solo sul file: ") + f.messaggio
                        : QStringLiteral("errore solo sul server: ") + s.messaggio;
    if (f.colonne != s.colonne)
        return QStringLiteral("colonne: file %1, server %2").arg(f.colonne.join(QLatin1Char(',')), s.colonne.join(QLatin1Char(',')));
    if (f.modificate != s.modificate)
        return QStringLiteral("righe cambiate: file %1, server %2").arg(f.modificate).arg(s.modificate);
    if (f.righe.size() != s.righe.size())
        return QStringLiteral("righe: file %1, server %2").arg(f.righe.size()).arg(s.righe.size());
    for (qsizetype i = 0; i < f.righe.size(); ++i)
        if (f.righe[i] != s.righe[i])
            return QStringLiteral("riga %1: file %2, server %3")
                .arg(i + 1)
                .arg(f.righe[i].join(QLatin1Char('|')), s.righe[i].join(QLatin1Char('|')));
    return {};
}

}  // namespace

TEST(Differenziale, OgniTestoDelProgrammaSuEntrambiIMotori)
{
    ASSERT_FALSE(cartellaRegistro.isEmpty()) << "SORVEL_REGISTRO_SQL non impostata: la prova va lanciata da ctest";
    const std::vector<Testo> tutti = testi(RegistroSql::leggi(cartellaRegistro));
    const auto registrati = std::count_if(tutti.begin(), tutti.end(), [](const Testo& t) { return t.tipo != Tipo::Altro; });
    ASSERT_GT(registrati, qsizetype(DatiMotori::avversi().size()))
        << "nessun testo registrato in " << cartellaRegistro.toStdString()
        << ": la prova confronta i testi che le altre prove hanno eseguito, e va lanciata dopo di loro (ctest)";

    // every text reads on both engines, whether or not a server is at hand
    for (const Testo& t : tutti) {
        if (t.tipo == Tipo::Altro)
            continue;
        for (TraduzioneSql::Dialetto d : {TraduzioneSql::Dialetto::Sqlite, TraduzioneSql::Dialetto::Postgres}) {
            EXPECT_NO_THROW(TraduzioneSql::traduci(t.sql, d)) << t.sql.toStdString();
        }
    }
    if (!MotoreProva::suServer())
        GTEST_SKIP() << "SORVEL_PROVA_PG non impostata: nessun server PostgreSQL con cui confrontare i " << registrati
                     << " testi registrati; il confronto fra i due motori non è stato fatto";

    int esecuzioni = 0, confrontati = 0, errori = 0;
    QStringList differenze;
    for (const DatiMotori::Insieme& insieme : DatiMotori::insiemi()) {
        DueMotori db;
        insieme.carica([&](const QString& sql, const QVariantList& valori) {
            for (Connessione* c : {db.file.get(), db.server.get()}) {
                Comando k = c->prepara(sql);
                lega(k, valori);
                k.esegui();
            }
        });
        // the values of each owner, for the parameters named after their columns
        QList<QMap<QString, QVariant>> proprietari;
        {
            Comando c = db.file->prepara(QStringLiteral(
                "SELECT Codice, Sezione, Immobile, Progressivo, ProgrRec, Soggetto, Cognome, Nome, NData FROM tUnImm5_6"));
            while (c.passo()) {
                QMap<QString, QVariant> m;
                for (int i = 0; i < c.colonne(); ++i)
                    m.insert(c.nomeColonna(i), c.tipo(i) == Comando::Tipo::Nullo ? QVariant()
                                               : c.tipo(i) == Comando::Tipo::Intero ? QVariant(c.intero(i))
                                                                                    : QVariant(c.testo(i)));
                m.insert(QStringLiteral("Unita"), m.value(QStringLiteral("Immobile")));
                proprietari << m;
            }
        }
        // queries first: a command's rollback leaves the server's numbering of new rows further on
        for (Tipo tipo : {Tipo::Interrogazione, Tipo::Comando})
            for (const Testo& t : tutti) {
                if (t.tipo != tipo)
                    continue;
                QList<QVariantList> insiemiValori = t.valori;
                std::optional<Comando> suFile, suServer;
                try {
                    suFile.emplace(db.file->prepara(t.sql));
                } catch (const Errore& e) {
                    differenze << QStringLiteral("[%1] %2\n  non si prepara sul file: %3")
                                      .arg(QLatin1String(insieme.nome), t.sql, e.testo());
                    continue;
                }
                QStringList nomi;
                for (int i = 1; i <= suFile->numeroParametri(); ++i)
                    nomi << suFile->nomeParametro(i).mid(1);
                const bool daiProprietari = !nomi.isEmpty() && std::all_of(nomi.begin(), nomi.end(), [&](const QString& n) {
                    return !proprietari.isEmpty() && proprietari.front().contains(n);
                });
                for (const auto& p : daiProprietari ? proprietari : QList<QMap<QString, QVariant>>()) {
                    QVariantList v;
                    for (const QString& n : nomi)
                        v << p.value(n);
                    if (!insiemiValori.contains(v))
                        insiemiValori << v;
                }
                if (tipo == Tipo::Interrogazione) {
                    try {
                        suServer.emplace(db.server->prepara(t.sql));
                    } catch (const Errore& e) {
                        differenze << QStringLiteral("[%1] %2\n  non si prepara sul server: %3")
                                          .arg(QLatin1String(insieme.nome), t.sql, e.testo());
                        continue;
                    }
                }
                const bool ordinata = TraduzioneSql::traduci(t.sql, TraduzioneSql::Dialetto::Sqlite).ordinata;
                for (const QVariantList& valori : insiemiValori) {
                    Esito f = tipo == Tipo::Comando ? esegui(*db.file, t, valori) : esegui(*suFile, valori);
                    Esito s = tipo == Tipo::Comando ? esegui(*db.server, t, valori) : esegui(*suServer, valori);
                    ++esecuzioni;
                    errori += f.errore && s.errore;
                    confrontati += !f.righe.isEmpty();
                    if (!ordinata || tipo == Tipo::Comando) {
                        // no order promised: the same rows (a table after a command, in the order stored)
                        if (tipo != Tipo::Comando) {
                            std::sort(f.righe.begin(), f.righe.end());
                            std::sort(s.righe.begin(), s.righe.end());
                        }
                    }
                    const QString d = differenza(f, s);
                    if (!d.isEmpty())
                        differenze << QStringLiteral("[%1] %2\n  valori %3\n  %4\n  sul server: %5")
                                          .arg(QLatin1String(insieme.nome), t.sql, descrivi(valori), d,
                                               TraduzioneSql::traduci(t.sql, TraduzioneSql::Dialetto::Postgres).testo);
                }
            }
    }
    std::cout << registrati << " testi, " << esecuzioni << " esecuzioni su " << DatiMotori::insiemi().size()
              << " insiemi di dati (" << confrontati << " con righe, " << errori << " in errore su entrambi i motori): "
              << differenze.size() << " differenze\n";
    for (qsizetype i = 0; i < std::min<qsizetype>(differenze.size(), 25); ++i)
        ADD_FAILURE() << differenze[i].toStdString();
    EXPECT_TRUE(differenze.isEmpty()) << differenze.size() << " differenze fra il file e il server";
}

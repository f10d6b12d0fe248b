#pragma once
// The server engine's connection as its parts share it: the libpq
// connection with its state (transaction, COPY under way, prepared
// statements, the tables' names by their number), and the statements and
// the bulk writer made on it (ComandoPg.cpp, ScritturaPg.cpp), for the
// engine in MotorePostgres.cpp. Private to the data layer.

#include "ErroreDatabase.h"
#include "Motore.h"
#include "Schema.h"
#include "TraduzioneSql.h"

#include <libpq-fe.h>

#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace ServerPg {

class ComandoPg;

inline QString testoPg(const char* s) { return QString::fromUtf8(s ? s : "").simplified(); }

struct Relazione {
    QString nome;
    std::map<int, QString> colonne;  // by attribute number
};

struct Pg {
    PGconn* c = nullptr;
    QString descrizione;
    int attesa = 60;
    int generazione = 0;  // grows when the connection is made again: prepared statements are gone
    int righe = 0;
    bool transazione = false;
    bool copiaInCorso = false;  // a COPY sent, its result not yet read
    quint64 prossimoNome = 0;
    std::unordered_set<ComandoPg*> comandi;
    std::unordered_map<Oid, Relazione> relazioni;
    QStringList daRilasciare;  // prepared statements no longer used
    // The columns added to the schema that this database lacks (a database
    // made before them): asked once, again after the tables change.
    std::optional<TraduzioneSql::ColonneAssenti> assenti;

    ~Pg()
    {
        if (c)
            PQfinish(c);
    }

    bool persa() const { return PQstatus(c) != CONNECTION_OK; }

    ErroreDatabase errore(const PGresult* r) const
    {
        if (persa())
            return ErroriDatabase::erroreServer(CondizioneDb::ConnessionePersa, testoPg(PQerrorMessage(c)), descrizione);
        const QString stato = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        const QString testo = r ? testoPg(PQresultErrorMessage(r)) : testoPg(PQerrorMessage(c));
        return ErroriDatabase::erroreServer(ErroriDatabase::condizioneServer(stato), testo, descrizione);
    }

    // The result of the COPY sent last. The server stores those rows while
    // the program reads and converts the next ones; the result is read
    // before anything else runs on the connection, and a failure surfaces
    // there.
    void attendiCopia()
    {
        if (!copiaInCorso)
            return;
        copiaInCorso = false;
        PGresult* r = PQgetResult(c);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const ErroreDatabase e = ok ? ErroreDatabase(CondizioneDb::Altro, {}) : errore(r);
        PQclear(r);
        while ((r = PQgetResult(c)))
            PQclear(r);
        if (!ok)
            throw e;
    }
    // The same, when the work is being abandoned anyway.
    void scartaCopia()
    {
        if (!copiaInCorso)
            return;
        copiaInCorso = false;
        while (PGresult* r = PQgetResult(c))
            PQclear(r);
    }

    // Before a statement: a connection lost outside a transaction is made
    // again (the server may have been restarted); inside one the work is lost.
    void assicura()
    {
        attendiCopia();
        if (!persa())
            return;
        if (transazione)
            throw ErroriDatabase::erroreServer(CondizioneDb::ConnessionePersa, testoPg(PQerrorMessage(c)), descrizione);
        PQreset(c);
        if (persa())
            throw ErroriDatabase::erroreServer(CondizioneDb::ServerNonRaggiungibile, testoPg(PQerrorMessage(c)),
                                               descrizione);
        ++generazione;
        daRilasciare.clear();
        relazioni.clear();
    }

    // A statement whose result is checked and dropped.
    void esegui(const QString& sql)
    {
        assicura();
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const ErroreDatabase e = errore(r);
            PQclear(r);
            throw e;
        }
        const char* n = PQcmdTuples(r);
        if (n && *n)
            righe = std::atoi(n);
        PQclear(r);
    }

    // One value of a one-row query with text parameters.
    QString valore(const char* sql, std::initializer_list<QByteArray> parametri)
    {
        assicura();
        std::vector<const char*> p;
        for (const QByteArray& b : parametri)
            p.push_back(b.constData());
        PGresult* r = PQexecParams(c, sql, int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const ErroreDatabase e = errore(r);
            PQclear(r);
            throw e;
        }
        const QString v = PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v;
    }

    const Relazione& relazione(Oid oid)
    {
        auto it = relazioni.find(oid);
        if (it != relazioni.end())
            return it->second;
        attendiCopia();
        Relazione rel;
        const QByteArray o = QByteArray::number(oid);
        const char* p[] = {o.constData()};
        PGresult* r = PQexecParams(c,
                                   "SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN pg_attribute a ON "
                                   "a.attrelid = c.oid WHERE c.oid = $1::oid AND a.attnum > 0",
                                   1, nullptr, p, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) {
                rel.nome = QString::fromUtf8(PQgetvalue(r, i, 0));
                rel.colonne[std::atoi(PQgetvalue(r, i, 1))] = QString::fromUtf8(PQgetvalue(r, i, 2));
            }
        PQclear(r);
        // the schema's spelling, when the table is one of ours
        if (const DefTabella* t = Schema::tabella(rel.nome)) {
            rel.nome = t->nome;
            for (auto& [n, col] : rel.colonne) {
                const int k = t->indice(col);
                if (k >= 0)
                    col = t->campi[k].nome;
            }
        }
        return relazioni.emplace(oid, std::move(rel)).first->second;
    }

    void rilascia(const QString& nome)
    {
        daRilasciare << nome;
        if (daRilasciare.size() < 32 || copiaInCorso || persa() || PQtransactionStatus(c) == PQTRANS_INERROR)
            return;
        QString sql;
        for (const QString& n : std::as_const(daRilasciare))
            sql += QStringLiteral("DEALLOCATE %1;").arg(n);
        daRilasciare.clear();
        PQclear(PQexec(c, sql.toUtf8().constData()));
    }
};

// The added columns the database lacks, read from its catalogue once.
const TraduzioneSql::ColonneAssenti& colonneAssenti(Pg& pg);

// A statement prepared on the connection (ComandoPg.cpp).
std::unique_ptr<ComandoMotore> nuovoComando(Pg* pg, const QString& sql);
// The connection closes: its statements, still alive, let go of it.
void chiudiComandi(Pg& pg);

// New rows of `t` streamed with COPY (ScritturaPg.cpp).
std::unique_ptr<ScritturaMassiva> nuovaScrittura(Pg& pg, const DefTabella& t);

}  // namespace ServerPg

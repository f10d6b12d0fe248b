// The server engine: PostgreSQL through libpq, for an office whose clerks
// share one database from several workstations.
//
// Tables keep the columns of the schema in their order, with these types:
// Text(n) and Fixed(n) character varying(n) in the "C" collation (texts
// compare and sort by their characters, as on the embedded engine; Fixed
// values are stored padded by the data layer), Int32 integer, Int16 smallint,
// Byte and Boolean smallint within 0-255 and 0-1, DateTime date. A last
// column, rowid, numbers the rows in the order they were stored (an identity):
// the embedded engine's rowid, which table objects use to read rows in that
// order and to find a row again for an update. A "SELECT *" does not show it.
//
// Statements are prepared on the server with untyped parameters, which the
// server types from their place in the statement; values travel as text.

#include "ServerPg.h"

#include "Campo.h"
#include "DialettoPostgres.h"
#include "Errore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace ServerPg;

// The advisory lock every write transaction takes: one import, roll load or
// database creation at a time, as the embedded engine's write lock does.
constexpr const char* chiaveScrittura = "91738126837100";  // "Sorvel" in ASCII

class MotoreServer : public Motore {
public:
    MotoreServer(PGconn* c, const QString& descrizione, int attesa)
    {
        d_.c = c;
        d_.descrizione = descrizione;
        d_.attesa = attesa;
    }
    ~MotoreServer() override
    {
        d_.scartaCopia();
        chiudiComandi(d_);
    }

    void esegui(const QString& sql) override
    {
        // tables made, dropped or changed: their columns are asked again
        const QString inizio = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (inizio == QLatin1String("CREATE") || inizio == QLatin1String("DROP") || inizio == QLatin1String("ALTER"))
            d_.assenti.reset();
        d_.esegui(TraduzioneSql::traduci(sql, TraduzioneSql::Dialetto::Postgres, colonneAssenti(d_)).testo);
    }
    int righeModificate() const override { return d_.righe; }
    qint64 ultimoRowid() override { return d_.valore("SELECT lastval()", {}).toLongLong(); }
    std::unique_ptr<ComandoMotore> prepara(const QString& sql) override
    {
        return nuovoComando(&d_, sql);
    }

    bool esisteTabella(const QString& nome) override
    {
        return !d_.valore("SELECT to_regclass($1)::text", {nome.toUtf8()}).isEmpty();
    }
    QList<Connessione::InfoColonna> colonne(const QString& tabella) override
    {
        d_.assicura();
        const QByteArray t = tabella.toUtf8();
        const char* p[] = {t.constData()};
        PGresult* r = PQexecParams(d_.c,
                                   "SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE "
                                   "attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
                                   1, nullptr, p, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const ErroreDatabase e = d_.errore(r);
            PQclear(r);
            throw e;
        }
        QList<Connessione::InfoColonna> c;
        for (int i = 0; i < PQntuples(r); ++i)
            c.append({QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1))});
        PQclear(r);
        return c;
    }
    // The server keeps its own log: a committed load is whole in the database.
    QString consolidaRegistro() override { return {}; }

    // A write transaction waits, as long as Busy Timeout allows, for another
    // workstation's import or roll load to end: the advisory lock keeps them
    // from interleaving; readers never wait, and see the data as it was until
    // the commit.
    void iniziaTransazione() override
    {
        d_.esegui(QStringLiteral("BEGIN"));
        d_.transazione = true;
        try {
            if (d_.attesa == 0) {
                const QByteArray prova = QByteArray("SELECT pg_try_advisory_xact_lock(") + chiaveScrittura + ')';
                if (d_.valore(prova.constData(), {}) != QLatin1String("t"))
                    throw ErroriDatabase::erroreServer(CondizioneDb::InUso,
                                                       QStringLiteral("scrittura in corso da un'altra postazione"),
                                                       d_.descrizione);
            } else {
                d_.esegui(QStringLiteral("SET LOCAL lock_timeout = %1").arg(qint64(d_.attesa) * 1000));
                d_.esegui(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(QLatin1String(chiaveScrittura)));
            }
        } catch (...) {
            annullaTransazione();
            throw;
        }
    }
    void confermaTransazione() override
    {
        d_.attendiCopia();
        if (!d_.persa() && PQtransactionStatus(d_.c) == PQTRANS_INERROR)
            throw ErroriDatabase::erroreServer(CondizioneDb::Altro,
                                               QStringLiteral("La transazione è stata annullata dal server"),
                                               d_.descrizione);
        d_.esegui(QStringLiteral("COMMIT"));
        d_.transazione = false;
    }
    void annullaTransazione() override
    {
        if (!d_.transazione)
            return;
        d_.transazione = false;
        d_.scartaCopia();
        if (!d_.persa())
            PQclear(PQexec(d_.c, "ROLLBACK"));
    }
    // REPEATABLE READ: every statement sees the snapshot of the first one.
    void iniziaLettura() override
    {
        d_.esegui(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        d_.transazione = true;
    }
    void terminaLettura() override { annullaTransazione(); }
    bool inTransazione() const override
    {
        if (d_.transazione)
            return true;
        const PGTransactionStatusType s = PQtransactionStatus(d_.c);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    std::unique_ptr<ScritturaMassiva> scritturaMassiva(const DefTabella& t) override
    {
        return nuovaScrittura(d_, t);
    }

    QString tipoColonna(const DefCampo& c) const override
    {
        switch (c.tipo) {
        case TipoCampo::Testo:
        case TipoCampo::Fisso: return QStringLiteral("character varying(%1)").arg(c.larghezza);
        case TipoCampo::Intero32: return QStringLiteral("integer");
        case TipoCampo::Data: return QStringLiteral("date");
        default: return QStringLiteral("smallint");
        }
    }
    QStringList creaTabella(const DefTabella& t) const override
    {
        QStringList col;
        for (const DefCampo& c : t.campi) {
            QString d = c.nome + QLatin1Char(' ') + tipoColonna(c);
            if (c.testuale())
                d += QStringLiteral(" COLLATE \"C\"");
            else if (c.tipo == TipoCampo::Byte)
                d += QStringLiteral(" CHECK (%1 BETWEEN 0 AND 255)").arg(c.nome);
            else if (c.tipo == TipoCampo::Booleano)
                d += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(c.nome);
            col << d;
        }
        col << QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY");
        return {QStringLiteral("CREATE TABLE %1 (%2)").arg(t.nome, col.join(QStringLiteral(", ")))};
    }
    QStringList creaIndice(const DefIndice& i) const override
    {
        // nulls first, as the queries order them
        QStringList col;
        for (const ColonnaIndice& c : i.colonne) {
            if (c.nomi)
                col << QStringLiteral("%1(%2) NULLS FIRST").arg(QLatin1String(DialettoPostgres::funzioneNomi), c.nome);
            col << c.nome + QStringLiteral(" NULLS FIRST");
        }
        return {QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.nome, i.tabella, col.join(QStringLiteral(", ")))};
    }
    QStringList preparaSchema() const override { return {DialettoPostgres::creaFunzioneNomi()}; }
    QStringList eliminaSchema() const override
    {
        return {QStringLiteral("DROP FUNCTION IF EXISTS %1(text)").arg(QLatin1String(DialettoPostgres::funzioneNomi))};
    }

private:
    Pg d_;
};

// The keywords the client library knows.
bool parolaNota(const QString& parola)
{
    static const QStringList note = [] {
        QStringList n;
        PQconninfoOption* o = PQconndefaults();
        for (PQconninfoOption* p = o; p && p->keyword; ++p)
            n << QString::fromLatin1(p->keyword);
        PQconninfoFree(o);
        return n;
    }();
    return note.contains(parola);
}

CondizioneDb condizioneConnessione(PGconn* c)
{
    if (PQconnectionNeedsPassword(c))
        return CondizioneDb::AccessoNegato;
    const QString m = QString::fromUtf8(PQerrorMessage(c));
    if (m.contains(QLatin1String("database \"")) && m.contains(QLatin1String("does not exist")))
        return CondizioneDb::DatabaseMancante;
    if (m.contains(QLatin1String("authentication failed")) || m.contains(QLatin1String("role \"")) ||
        m.contains(QLatin1String("pg_hba.conf")) || m.contains(QLatin1String("password")))
        return CondizioneDb::AccessoNegato;
    return CondizioneDb::ServerNonRaggiungibile;
}

}  // namespace

namespace MotorePostgres {

QString descrizione(const ParametriConnessione& p)
{
    QString host = p.valoreServer(QStringLiteral("host"));
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("localhost");
    QString porta = p.valoreServer(QStringLiteral("port"));
    if (porta.isEmpty())
        porta = QStringLiteral("5432");
    return QStringLiteral("\"%1\" sul server %2:%3").arg(p.valoreServer(QStringLiteral("dbname")), host, porta);
}

std::unique_ptr<Motore> apri(const ParametriConnessione& p, const QString& nomeDb)
{
    ParametriConnessione q = p;
    if (!nomeDb.isEmpty())
        for (auto& [k, v] : q.server)
            if (k == QLatin1String("dbname"))
                v = nomeDb;
    const QString desc = descrizione(q);
    std::vector<QByteArray> parole, valori;
    QString opzioni;
    for (const auto& [k, v] : q.server) {
        if (!parolaNota(k))
            throw Errore(QStringLiteral("Impossibile connettersi al database %1: la chiave \"%2\" della stringa di "
                                        "connessione non è nota al server PostgreSQL")
                             .arg(desc, k));
        if (k == QLatin1String("options")) {
            opzioni = v;
            continue;
        }
        if (k == QLatin1String("client_encoding"))
            continue;  // texts travel as UTF-8
        parole.push_back(k.toUtf8());
        valori.push_back(v.toUtf8());
    }
    // Never a hang: a server that does not answer is an error within ten
    // seconds, and one that disappears during the work is noticed by the
    // network's keep-alives.
    const std::pair<const char*, const char*> predefiniti[] = {
        {"connect_timeout", "10"}, {"application_name", "Sorvel"}, {"keepalives", "1"},
        {"keepalives_idle", "30"}, {"keepalives_interval", "10"},  {"keepalives_count", "3"},
    };
    for (const auto& [k, v] : predefiniti)
        if (std::find(parole.begin(), parole.end(), QByteArray(k)) == parole.end()) {
            parole.emplace_back(k);
            valori.emplace_back(v);
        }
    parole.emplace_back("client_encoding");
    valori.emplace_back("UTF8");
    // dates as YYYY-MM-DD whatever the server's settings
    parole.emplace_back("options");
    valori.push_back((QStringLiteral("-c datestyle=ISO,YMD -c intervalstyle=postgres ") + opzioni).toUtf8());
    std::vector<const char*> k, v;
    for (size_t i = 0; i < parole.size(); ++i) {
        k.push_back(parole[i].constData());
        v.push_back(valori[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
    if (!c)
        throw ErroriDatabase::erroreServer(CondizioneDb::Memoria, QString(), desc);
    // the server's notices ("does not exist, skipping") are no business of the clerk
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    if (PQstatus(c) != CONNECTION_OK) {
        const ErroreDatabase e = ErroriDatabase::erroreServer(condizioneConnessione(c), testoPg(PQerrorMessage(c)), desc);
        PQfinish(c);
        throw e;
    }
    return std::make_unique<MotoreServer>(c, desc, p.attesa);
}

}  // namespace MotorePostgres

// The embedded engine: SQLite through its C API (SQLiteCpp opens the file), a
// database file opened in WAL mode so that another process may read it while
// this one writes.

#include "Campo.h"
#include "Collazione.h"
#include "Errore.h"
#include "ErroreDatabase.h"
#include "FileTesto.h"
#include "Motore.h"
#include "Schema.h"
#include "ScritturaSqlite.h"
#include "TraduzioneSql.h"

#include <QDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

class ComandoSqlite;

// The engine's last error on `db`, in the clerk's words.
ErroreDatabase erroreMotore(sqlite3* db, const QString& file)
{
    return ErroriDatabase::errore(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), file);
}

[[noreturn]] void rilancia(const std::exception& e, const QString& file)
{
    if (const auto* s = dynamic_cast<const SQLite::Exception*>(&e))
        throw ErroriDatabase::errore(s->getExtendedErrorCode(), QString::fromUtf8(s->what()), file);
    throw Errore(TestoEccezione(e));
}

int confrontaNomi(void*, int na, const void* a, int nb, const void* b)
{
    return Collazione::confronta(std::string_view(static_cast<const char*>(a), size_t(na)),
                                 std::string_view(static_cast<const char*>(b), size_t(nb)));
}

struct Db {
    QString file;
    std::unique_ptr<SQLite::Database> db;
    // Statements still alive: finalized before the database closes, so that a
    // query kept by a window can outlive the connection without harm.
    std::unordered_set<ComandoSqlite*> comandi;
    // Statements read a block at a time now: while there are any, the cache
    // (and with it the memory an ORDER BY sorts in before it spills to a
    // temporary file) is small, so that a walk over a large table takes the
    // same memory as over a small one. 2 MiB: at 8 the batch of 10,000
    // letters still filled it while 40,000 did (48 and 53 MB peak), and the
    // walks took no longer with the smaller one (the pages come from the
    // system's cache).
    int inAvanti = 0;
    static constexpr const char* cacheNormale = "PRAGMA cache_size=-65536";
    static constexpr const char* cacheInAvanti = "PRAGMA cache_size=-2048";
    sqlite3* h() const { return db->getHandle(); }
};

// What follows the first statement: blanks, ";" and comments only?
bool soloCommenti(const char* p)
{
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* f = std::strstr(p + 2, "*/");
            if (!f)
                return true;
            p = f + 2;
        } else {
            return false;
        }
    }
    return true;
}

// Statements use the C API directly: SQLiteCpp does not expose the column
// metadata that types a query's fields, and bulk inserts want the thinnest path.
class ComandoSqlite : public ComandoMotore {
public:
    Db* conn;
    sqlite3* db;
    sqlite3_stmt* h = nullptr;

    TraduzioneSql::Completamento completa;
    bool blocchi_ = false;   // read a block at a time (leggiABlocchi)
    bool inAvanti_ = false;  // and being read so now

    // The join the program does (TraduzioneSql::Consultazione): the looked-up
    // table's rows by key, read at the first row of each run, within the
    // statement's own read transaction.
    // a column of text holds texts, nulls and, written so, blobs: never a number
    struct Letto {
        int tipo = SQLITE_NULL;
        std::string testo;
    };
    TraduzioneSql::Consultazione consulta;
    std::vector<int> consultata_;  // result column -> its place in consulta.colonne, or -1
    std::unordered_map<std::string, std::vector<std::vector<Letto>>> letti_;
    bool lettiCaricati_ = false;
    const std::vector<std::vector<Letto>>* righeLette_ = nullptr;  // the current row's matches (none: nulls)
    size_t scelta_ = 0;                                           // the one the current row shows

    ComandoSqlite(Db* c, const QString& sql, TraduzioneSql::Completamento completamento = {},
                  TraduzioneSql::Consultazione consultazione = {})
        : conn(c), db(c->h()), completa(std::move(completamento)), consulta(std::move(consultazione))
    {
        const QByteArray u = sql.toUtf8();
        const char* coda = nullptr;
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &h, &coda) != SQLITE_OK) {
            const ErroreDatabase e = erroreMotore(db, c->file);
            sqlite3_finalize(h);
            throw e;
        }
        // A second statement after the first would silently never run.
        if (coda && !QByteArrayView(coda, u.constData() + u.size() - coda).trimmed().isEmpty() &&
            !soloCommenti(coda)) {
            sqlite3_finalize(h);
            throw Errore(QStringLiteral("Il testo SQL contiene più di un'istruzione: \"%1\"")
                             .arg(QString::fromUtf8(coda).trimmed()));
        }
        if (!h)
            throw Errore(QStringLiteral("Il testo SQL non contiene alcuna istruzione"));
        if (!consulta.vuota()) {
            consultata_.assign(size_t(sqlite3_column_count(h)), -1);
            for (size_t k = 0; k < consulta.colonne.size(); ++k)
                consultata_[size_t(consulta.colonne[k].first)] = int(k);
        }
        conn->comandi.insert(this);
    }

    // A key as the join compares it: the same storage class and bytes.
    static std::string chiaveLetta(sqlite3_stmt* s, int i)
    {
        const int tipo = sqlite3_column_type(s, i);
        if (tipo != SQLITE_TEXT && tipo != SQLITE_BLOB)
            return {};  // a null never matches; a column of text holds no number
        std::string k(1, char(tipo));
        const auto* p = static_cast<const char*>(tipo == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, i))
                                                                     : sqlite3_column_blob(s, i));
        k.append(p ? p : "", size_t(sqlite3_column_bytes(s, i)));
        return k;
    }
    void caricaLetti()
    {
        auto citato = [](const QString& n) { return QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
        QString sql = QStringLiteral("SELECT ") + citato(consulta.chiaveTabella);
        for (const auto& c : consulta.colonne)
            sql += QStringLiteral(", ") + citato(c.second);
        // in stored order: a key's rows come as the join gives them
        sql += QStringLiteral(" FROM ") + citato(consulta.tabella) + QStringLiteral(" ORDER BY rowid");
        const QByteArray u = sql.toUtf8();
        sqlite3_stmt* l = nullptr;
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &l, nullptr) != SQLITE_OK) {
            const ErroreDatabase e = erroreMotore(db, conn->file);
            sqlite3_finalize(l);
            throw e;
        }
        letti_.clear();
        int rc;
        while ((rc = sqlite3_step(l)) == SQLITE_ROW) {
            const std::string k = chiaveLetta(l, 0);
            if (k.empty())
                continue;
            std::vector<Letto> riga(consulta.colonne.size());
            for (size_t c = 0; c < riga.size(); ++c) {
                Letto& v = riga[c];
                const int i = int(c) + 1;
                v.tipo = sqlite3_column_type(l, i);
                if (v.tipo != SQLITE_NULL)
                    v.testo = chiaveLetta(l, i).substr(1);
            }
            letti_[k].push_back(std::move(riga));
        }
        if (rc != SQLITE_DONE) {
            const ErroreDatabase e = erroreMotore(db, conn->file);
            sqlite3_finalize(l);
            throw e;
        }
        sqlite3_finalize(l);
        lettiCaricati_ = true;
    }
    const Letto* letto(int i) const
    {
        const int k = consultata_.empty() ? -1 : consultata_[size_t(i)];
        if (k < 0)
            return nullptr;
        static const Letto nullo;
        return righeLette_ ? &(*righeLette_)[scelta_][size_t(k)] : &nullo;
    }
    ~ComandoSqlite() override
    {
        if (conn) {
            fineInAvanti();
            sqlite3_finalize(h);
            conn->comandi.erase(this);
        }
    }
    void chiusa()
    {
        fineInAvanti();
        sqlite3_finalize(h);
        h = nullptr;
        conn = nullptr;
    }
    void verificaAperto() const
    {
        if (!conn)
            throw Errore(QStringLiteral("La connessione al database è chiusa"));
    }

    void legaUtf8(int indice, std::string_view u, bool copia) override
    {
        sqlite3_bind_text(h, indice, u.data(), int(u.size()), copia ? SQLITE_TRANSIENT : SQLITE_STATIC);
    }
    void legaIntero(int indice, qint64 v) override { sqlite3_bind_int64(h, indice, v); }
    void legaReale(int indice, double v) override { sqlite3_bind_double(h, indice, v); }
    void legaNull(int indice) override { sqlite3_bind_null(h, indice); }
    int numeroParametri() const override { return h ? sqlite3_bind_parameter_count(h) : 0; }
    QString nomeParametro(int indice) const override
    {
        const char* n = h ? sqlite3_bind_parameter_name(h, indice) : nullptr;
        return n ? QString::fromUtf8(n) : QString();
    }
    bool valido() const override { return conn; }
    const TraduzioneSql::Completamento& completamento() const override { return completa; }

    bool passo() override
    {
        verificaAperto();
        if (blocchi_ && !inAvanti_) {
            inAvanti_ = true;
            if (conn->inAvanti++ == 0)
                sqlite3_exec(db, Db::cacheInAvanti, nullptr, nullptr, nullptr);
        }
        // the same row again with the looked-up table's next matching row, as the join
        if (righeLette_ && ++scelta_ < righeLette_->size())
            return true;
        righeLette_ = nullptr;
        const int rc = sqlite3_step(h);
        if (rc == SQLITE_ROW) {
            if (!consulta.vuota()) {
                if (!lettiCaricati_)
                    caricaLetti();
                const auto it = letti_.find(chiaveLetta(h, consulta.colonne.front().first));
                righeLette_ = it != letti_.end() ? &it->second : nullptr;
                scelta_ = 0;
            }
            return true;
        }
        if (rc == SQLITE_DONE)
            return false;
        const ErroreDatabase e = erroreMotore(db, conn->file);
        sqlite3_reset(h);
        throw e;
    }
    void azzera() override
    {
        if (conn) {
            sqlite3_reset(h);
            fineInAvanti();
        }
        righeLette_ = nullptr;
        letti_.clear();
        lettiCaricati_ = false;
    }
    void leggiABlocchi(bool attivo) override { blocchi_ = attivo; }
    void fineInAvanti()
    {
        if (!inAvanti_)
            return;
        inAvanti_ = false;
        if (--conn->inAvanti == 0)
            sqlite3_exec(db, Db::cacheNormale, nullptr, nullptr, nullptr);
    }

    int colonne() const override { return sqlite3_column_count(h); }
    QString nomeColonna(int i) const override { return QString::fromUtf8(sqlite3_column_name(h, i)); }
    QString tabellaOrigine(int i) const override
    {
        if (!consultata_.empty() && consultata_[size_t(i)] >= 0)
            return consulta.tabella;
        const char* t = sqlite3_column_table_name(h, i);
        return t ? QString::fromUtf8(t) : QString();
    }
    QString colonnaOrigine(int i) const override
    {
        if (!consultata_.empty() && consultata_[size_t(i)] >= 0)
            return consulta.colonne[size_t(consultata_[size_t(i)])].second;
        const char* t = sqlite3_column_origin_name(h, i);
        return t ? QString::fromUtf8(t) : QString();
    }
    Comando::Tipo tipo(int i) const override
    {
        const Letto* l = letto(i);
        switch (l ? l->tipo : sqlite3_column_type(h, i)) {
        case SQLITE_INTEGER: return Comando::Tipo::Intero;
        case SQLITE_FLOAT: return Comando::Tipo::Reale;
        case SQLITE_TEXT: return Comando::Tipo::Testo;
        case SQLITE_BLOB: return Comando::Tipo::Blob;
        default: return Comando::Tipo::Nullo;
        }
    }
    // a looked-up text read as a number as the engine reads one
    qint64 intero(int i) const override
    {
        const Letto* l = letto(i);
        return l ? std::atoll(l->testo.c_str()) : sqlite3_column_int64(h, i);
    }
    double reale(int i) const override
    {
        const Letto* l = letto(i);
        return l ? std::atof(l->testo.c_str()) : sqlite3_column_double(h, i);
    }
    std::string_view utf8(int i) const override
    {
        if (const Letto* l = letto(i))
            return l->testo;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(h, i));
        return p ? std::string_view(p, size_t(sqlite3_column_bytes(h, i))) : std::string_view();
    }
};

class MotoreFile : public Motore {
public:
    MotoreFile(const QString& file, Connessione::Apertura modo, int attesaSecondi)
    {
        d_.file = file;
        if (modo == Connessione::Apertura::Esistente) {
            const QString non = MotivoNonFile(file);
            if (!non.isEmpty())
                throw Errore(QStringLiteral("Impossibile aprire il database \"%1\": %2").arg(file, non));
        }
        // One thread uses a connection: SQLite's own locking would only cost time.
        const int flag = SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX |
                         (modo == Connessione::Apertura::Crea ? SQLite::OPEN_CREATE : 0);
        try {
            d_.db = std::make_unique<SQLite::Database>(file.toStdString(), flag);
            d_.db->setBusyTimeout(std::max(attesaSecondi, 0) * 1000);
            // WAL lets another process read the file while this one writes.
            d_.db->exec("PRAGMA journal_mode=WAL");
            d_.db->exec("PRAGMA synchronous=NORMAL");
            // Large imports and lists walk big indexes: a cache of 64 MiB keeps them in memory.
            d_.db->exec(Db::cacheNormale);
            // The order of names, for every ORDER BY on a name.
            sqlite3_create_collation_v2(d_.h(), Collazione::nome, SQLITE_UTF8, nullptr, confrontaNomi, nullptr);
        } catch (const SQLite::Exception& e) {
            const ErroreDatabase err =
                ErroriDatabase::errore(e.getExtendedErrorCode(), QString::fromUtf8(e.what()), file);
            if (err.condizione() != CondizioneDb::Altro)
                throw err;
            throw Errore(QStringLiteral("Impossibile aprire il database \"%1\": %2").arg(file, err.testo()));
        } catch (const std::exception& e) {
            throw Errore(QStringLiteral("Impossibile aprire il database \"%1\": %2").arg(file, TestoEccezione(e)));
        }
    }

    ~MotoreFile() override
    {
        for (ComandoSqlite* c : d_.comandi)
            c->chiusa();
        d_.comandi.clear();
    }

    void esegui(const QString& sql) override
    {
        try {
            d_.db->exec(TraduzioneSql::traduci(sql, TraduzioneSql::Dialetto::Sqlite).testo.toStdString());
        } catch (const std::exception& e) {
            rilancia(e, d_.file);
        }
    }
    int righeModificate() const override { return sqlite3_changes(d_.h()); }
    qint64 ultimoRowid() override { return sqlite3_last_insert_rowid(d_.h()); }
    std::unique_ptr<ComandoMotore> prepara(const QString& sql) override
    {
        TraduzioneSql::Traduzione t = TraduzioneSql::traduci(sql, TraduzioneSql::Dialetto::Sqlite);
        return std::make_unique<ComandoSqlite>(&d_, t.testo, std::move(t.completamento), std::move(t.consultazione));
    }

    bool esisteTabella(const QString& nome) override
    {
        ComandoSqlite c(&d_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        const QByteArray u = nome.toUtf8();
        c.legaUtf8(1, std::string_view(u.constData(), size_t(u.size())), true);
        return c.passo();
    }
    QList<Connessione::InfoColonna> colonne(const QString& tabella) override
    {
        ComandoSqlite c(&d_, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"));
        const QByteArray u = tabella.toUtf8();
        c.legaUtf8(1, std::string_view(u.constData(), size_t(u.size())), true);
        QList<Connessione::InfoColonna> r;
        auto testo = [&](int i) {
            const std::string_view v = c.utf8(i);
            return QString::fromUtf8(v.data(), qsizetype(v.size()));
        };
        while (c.passo())
            r.append({testo(0), testo(1)});
        return r;
    }

    QString consolidaRegistro() override
    {
        sqlite3* db = d_.h();
        int registro = 0, riportate = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &registro, &riportate);
        if (rc == SQLITE_OK && riportate >= registro)
            return {};
        const QString wal = QDir::toNativeSeparators(d_.file + QStringLiteral("-wal"));
        const QString motivo = rc == SQLITE_OK ? QStringLiteral("il registro è ancora in uso")
                                               : erroreMotore(db, d_.file).testo();
        return QStringLiteral("I dati sono salvati, ma in parte ancora nel registro \"%1\" e non in \"%2\" (%3): una "
                              "copia di sicurezza deve comprendere anche \"%1\"")
            .arg(wal, QDir::toNativeSeparators(d_.file), motivo);
    }

    // IMMEDIATE takes the write lock at once, waiting as long as the busy
    // timeout allows: a deferred transaction could find another writer only at
    // its first write, or fail there on a snapshot grown stale meanwhile.
    void iniziaTransazione() override { esegui(QStringLiteral("BEGIN IMMEDIATE")); }
    void confermaTransazione() override { esegui(QStringLiteral("COMMIT")); }
    void annullaTransazione() override
    {
        if (inTransazione())
            esegui(QStringLiteral("ROLLBACK"));
    }
    bool inTransazione() const override { return sqlite3_get_autocommit(d_.h()) == 0; }
    // A deferred transaction takes its snapshot at its first read: one is
    // made at once, so the view is the database as it stood at the start.
    void iniziaLettura() override
    {
        esegui(QStringLiteral("BEGIN"));
        try {
            esegui(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (...) {
            annullaTransazione();
            throw;
        }
    }
    void terminaLettura() override
    {
        if (inTransazione())
            esegui(QStringLiteral("COMMIT"));
    }

    std::unique_ptr<ScritturaMassiva> scritturaMassiva(const DefTabella& t) override
    {
        return NuovaScritturaSqlite(*this, t);
    }
    void memoriaContenuta(bool attiva) override
    {
        if (attiva ? d_.inAvanti++ == 0 : --d_.inAvanti == 0)
            d_.db->exec(attiva ? Db::cacheInAvanti : Db::cacheNormale);
    }
    QStringList sospendiIndici(const QString& tabella) override
    {
        QStringList nomi, crea;
        {
            SQLite::Statement q(*d_.db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                        "AND sql IS NOT NULL ORDER BY name");
            q.bind(1, tabella.toStdString());
            while (q.executeStep()) {
                nomi << QString::fromStdString(q.getColumn(0).getString());
                crea << QString::fromStdString(q.getColumn(1).getString());
            }
        }
        for (const QString& n : nomi)
            esegui(QStringLiteral("DROP INDEX \"%1\"").arg(QString(n).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        return crea;
    }

    // Text(n), Fixed(n) and dates are TEXT (dates as YYYY-MM-DD), whole
    // numbers and booleans INTEGER; widths and ranges are the data layer's.
    QString tipoColonna(const DefCampo& c) const override
    {
        return c.testuale() || c.tipo == TipoCampo::Data ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
    }
    QStringList creaTabella(const DefTabella& t) const override
    {
        QStringList col;
        for (const DefCampo& c : t.campi)
            col << c.nome + QLatin1Char(' ') + tipoColonna(c);
        return {QStringLiteral("CREATE TABLE %1 (%2)").arg(t.nome, col.join(QStringLiteral(", ")))};
    }
    QStringList creaIndice(const DefIndice& i) const override
    {
        QStringList col;
        for (const ColonnaIndice& c : i.colonne)
            col << (c.nomi ? c.nome + QStringLiteral(" COLLATE ") + QLatin1String(Collazione::nome) : c.nome);
        return {QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.nome, i.tabella, col.join(QStringLiteral(", ")))};
    }
    QStringList preparaSchema() const override { return {}; }
    QStringList eliminaSchema() const override { return {}; }

private:
    Db d_;
};

}  // namespace

namespace MotoreSqlite {
std::unique_ptr<Motore> apri(const QString& file, Connessione::Apertura modo, int attesaSecondi)
{
    return std::make_unique<MotoreFile>(file, modo, attesaSecondi);
}
}  // namespace MotoreSqlite

// The server's statements: prepared once on the connection with untyped
// parameters, run with their values as text; a reading of many rows goes
// through a cursor a block at a time. See MotorePostgres.cpp for the tables'
// types.

#include "ServerPg.h"

#include "Errore.h"

#include <QSet>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace ServerPg {

// The added columns the database lacks, read from its catalogue; a table not
// yet made lacks nothing, and is asked about again later.
const TraduzioneSql::ColonneAssenti& colonneAssenti(Pg& pg)
{
    static const TraduzioneSql::ColonneAssenti nessuna;
    if (pg.assenti)
        return *pg.assenti;
    TraduzioneSql::ColonneAssenti a;
    for (const DefTabella& t : Schema::tabelle()) {
        if (t.aggiunte < 0)
            continue;
        const QByteArray nome = t.nome.toLower().toUtf8();
        const char* p[] = {nome.constData()};
        pg.assicura();
        PGresult* r = PQexecParams(pg.c,
                                   "SELECT lower(attname) FROM pg_attribute WHERE attrelid = to_regclass($1) AND "
                                   "attnum > 0 AND NOT attisdropped",
                                   1, nullptr, p, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const ErroreDatabase e = pg.errore(r);
            PQclear(r);
            throw e;
        }
        const int n = PQntuples(r);
        QSet<QString> presenti;
        for (int i = 0; i < n; ++i)
            presenti.insert(QString::fromUtf8(PQgetvalue(r, i, 0)));
        PQclear(r);
        if (n == 0)
            return nessuna;  // not made yet
        for (int k = t.aggiunte; k < t.campi.size(); ++k)
            if (!presenti.contains(t.campi[k].nome.toLower()))
                a.insert((t.nome + QLatin1Char('.') + t.campi[k].nome).toLower());
    }
    pg.assenti = std::move(a);
    return *pg.assenti;
}


class ComandoPg : public ComandoMotore {
public:
    ComandoPg(Pg* pg, const QString& sql)
        : pg_(pg), tr_(TraduzioneSql::traduci(sql, TraduzioneSql::Dialetto::Postgres, colonneAssenti(*pg)))
    {
        valori_.resize(size_t(tr_.parametri.size()));
        nulli_.assign(valori_.size(), true);
        prepara();
        pg_->comandi.insert(this);
    }
    ~ComandoPg() override
    {
        azzera();
        PQclear(descrizione_);
        if (pg_) {
            pg_->comandi.erase(this);
            if (generazione_ == pg_->generazione)
                pg_->rilascia(QString::fromLatin1(nome_));
        }
    }
    void chiusa()
    {
        azzera();
        pg_ = nullptr;
    }

    void legaUtf8(int i, std::string_view u, bool) override
    {
        if (auto* v = valore(i)) {
            v->assign(u.data(), u.size());
            nulli_[size_t(i - 1)] = false;
        }
    }
    void legaIntero(int i, qint64 n) override
    {
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, n);
        legaUtf8(i, std::string_view(b, size_t(r.ptr - b)), true);
    }
    void legaReale(int i, double d) override
    {
        char b[32];
        const auto r = std::to_chars(b, b + sizeof b, d);
        legaUtf8(i, std::string_view(b, size_t(r.ptr - b)), true);
    }
    void legaNull(int i) override
    {
        if (valore(i))
            nulli_[size_t(i - 1)] = true;
    }
    int numeroParametri() const override { return int(tr_.parametri.size()); }
    QString nomeParametro(int i) const override { return tr_.parametri.value(i - 1); }
    bool valido() const override { return pg_; }
    const TraduzioneSql::Completamento& completamento() const override { return tr_.completamento; }

    bool passo() override
    {
        if (!pg_)
            throw Errore(QStringLiteral("La connessione al database è chiusa"));
        if (!r_) {
            pg_->assicura();
            if (generazione_ != pg_->generazione)
                prepara();
            std::vector<const char*> p(valori_.size());
            for (size_t i = 0; i < p.size(); ++i)
                p[i] = nulli_[i] ? nullptr : valori_[i].c_str();
            // A cursor lives only inside a transaction (the report's snapshot);
            // without one the rows come all at once, as they always did.
            if (blocchi_ && pg_->transazione && PQtransactionStatus(pg_->c) == PQTRANS_INTRANS) {
                apriCursore(p);
                return passo();
            }
            r_ = PQexecPrepared(pg_->c, nome_.constData(), int(p.size()), p.data(), nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r_);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
                const ErroreDatabase e = pg_->errore(r_);
                azzera();
                throw e;
            }
            if (st == PGRES_COMMAND_OK) {
                const char* n = PQcmdTuples(r_);
                if (n && *n)
                    pg_->righe = std::atoi(n);
            }
            visibili(r_);
            riga_ = -1;
        }
        ++riga_;
        if (riga_ < PQntuples(r_))
            return true;
        if (cursore_.isEmpty() || PQntuples(r_) < righeCursore)
            return false;
        prendiBlocco();
        ++riga_;
        return riga_ < PQntuples(r_);
    }
    void azzera() override
    {
        PQclear(r_);
        r_ = nullptr;
        riga_ = -1;
        if (!cursore_.isEmpty()) {
            // closed while the snapshot lasts; a transaction already ended took it along
            if (pg_ && !pg_->persa() && PQtransactionStatus(pg_->c) == PQTRANS_INTRANS)
                PQclear(PQexec(pg_->c, QByteArray("CLOSE " + cursore_).constData()));
            cursore_.clear();
        }
    }
    void leggiABlocchi(bool attivo) override { blocchi_ = attivo; }

    int colonne() const override
    {
        risultato();
        return int(visibili_.size());
    }
    QString nomeColonna(int i) const override
    {
        const PGresult* r = risultato();
        if (tr_.colonne.size() == qsizetype(visibili_.size()))
            return tr_.colonne[i];
        const QString n = QString::fromUtf8(PQfname(r, visibili_[size_t(i)]));
        const auto it = tr_.nomi.constFind(n);
        if (it != tr_.nomi.constEnd())
            return *it;
        const QString origine = colonnaOrigine(i);
        return origine.compare(n, Qt::CaseInsensitive) == 0 ? origine : n;
    }
    // Where the server names no table (the columns of a UNION), the
    // table the text names, as the embedded engine gives it.
    QString tabellaOrigine(int i) const override
    {
        const PGresult* r = risultato();
        const Oid t = PQftable(r, visibili_[size_t(i)]);
        if (t == InvalidOid || !pg_)
            return tr_.origini.value(i).first;
        return pg_->relazione(t).nome;
    }
    QString colonnaOrigine(int i) const override
    {
        const PGresult* r = risultato();
        const int f = visibili_[size_t(i)];
        const Oid t = PQftable(r, f);
        if (t == InvalidOid || !pg_)
            return tr_.origini.value(i).second;
        const Relazione& rel = pg_->relazione(t);
        const auto it = rel.colonne.find(PQftablecol(r, f));
        return it == rel.colonne.end() ? QString() : it->second;
    }
    Comando::Tipo tipo(int i) const override
    {
        const int f = visibili_[size_t(i)];
        if (PQgetisnull(r_, riga_, f))
            return Comando::Tipo::Nullo;
        switch (PQftype(r_, f)) {
        case 16:  // bool
        case 20:  // int8
        case 21:  // int2
        case 23:  // int4
        case 26:  // oid
            return Comando::Tipo::Intero;
        case 700:  // float4
        case 701:  // float8
            return Comando::Tipo::Reale;
        case 1700:  // numeric: a whole number (a SUM of bigints) is an integer
            return std::strpbrk(PQgetvalue(r_, riga_, f), ".eEN") ? Comando::Tipo::Reale : Comando::Tipo::Intero;
        case 17:  // bytea
            return Comando::Tipo::Blob;
        default:
            return Comando::Tipo::Testo;
        }
    }
    qint64 intero(int i) const override
    {
        const int f = visibili_[size_t(i)];
        if (PQgetisnull(r_, riga_, f))
            return 0;
        const char* v = PQgetvalue(r_, riga_, f);
        if (PQftype(r_, f) == 16)
            return *v == 't';
        if (std::strpbrk(v, ".eE"))
            return qint64(std::strtod(v, nullptr));
        return std::strtoll(v, nullptr, 10);
    }
    double reale(int i) const override
    {
        const int f = visibili_[size_t(i)];
        return PQgetisnull(r_, riga_, f) ? 0.0 : std::strtod(PQgetvalue(r_, riga_, f), nullptr);
    }
    std::string_view utf8(int i) const override
    {
        const int f = visibili_[size_t(i)];
        if (PQgetisnull(r_, riga_, f))
            return {};
        if (PQftype(r_, f) == 16)  // booleans read as the embedded engine's 1 and 0
            return *PQgetvalue(r_, riga_, f) == 't' ? std::string_view("1") : std::string_view("0");
        return std::string_view(PQgetvalue(r_, riga_, f), size_t(PQgetlength(r_, riga_, f)));
    }

private:
    std::string* valore(int i)
    {
        return i >= 1 && size_t(i) <= valori_.size() ? &valori_[size_t(i - 1)] : nullptr;
    }

    void prepara()
    {
        pg_->assicura();
        nome_ = QByteArray("sorvel_") + QByteArray::number(++pg_->prossimoNome);
        PGresult* r = PQprepare(pg_->c, nome_.constData(), tr_.testo.toUtf8().constData(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            const ErroreDatabase e = pg_->errore(r);
            PQclear(r);
            throw e;
        }
        PQclear(r);
        generazione_ = pg_->generazione;
        PQclear(descrizione_);
        descrizione_ = nullptr;
    }

    static constexpr int righeCursore = 2000;

    // The rows of the statement through a cursor, a block at a time, so that
    // neither the program nor libpq holds a large result whole; other
    // statements may run on the connection between the blocks.
    void apriCursore(const std::vector<const char*>& p)
    {
        const QByteArray nome = QByteArray("sorvel_cursore_") + QByteArray::number(++pg_->prossimoNome);
        const QByteArray testo = "DECLARE " + nome + " NO SCROLL CURSOR FOR " + tr_.testo.toUtf8();
        PGresult* r = PQexecParams(pg_->c, testo.constData(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            const ErroreDatabase e = pg_->errore(r);
            PQclear(r);
            throw e;
        }
        PQclear(r);
        cursore_ = nome;
        prendiBlocco();
    }
    void prendiBlocco()
    {
        PQclear(r_);
        r_ = PQexec(pg_->c, QByteArray("FETCH FORWARD " + QByteArray::number(righeCursore) + " FROM " + cursore_).constData());
        if (PQresultStatus(r_) != PGRES_TUPLES_OK) {
            const ErroreDatabase e = pg_->errore(r_);
            azzera();
            throw e;
        }
        visibili(r_);
        riga_ = -1;
    }

    // The result whose columns are asked: the last run, or else the
    // description of the prepared statement.
    const PGresult* risultato() const
    {
        if (r_)
            return r_;
        if (!descrizione_ && pg_) {
            pg_->attendiCopia();
            descrizione_ = PQdescribePrepared(pg_->c, nome_.constData());
            if (PQresultStatus(descrizione_) != PGRES_COMMAND_OK) {
                const ErroreDatabase e = pg_->errore(descrizione_);
                PQclear(descrizione_);
                descrizione_ = nullptr;
                throw e;
            }
            visibili(descrizione_);
        }
        if (!descrizione_)
            throw Errore(QStringLiteral("La connessione al database è chiusa"));
        return descrizione_;
    }

    // The columns the program sees: not a table's rowid that a "*" the
    // translation could not spell out brings along.
    void visibili(const PGresult* r) const
    {
        visibili_.clear();
        for (int f = 0; f < PQnfields(r); ++f)
            if (!tr_.nascondiRowid || std::strcmp(PQfname(r, f), "rowid") != 0 || PQftable(r, f) == InvalidOid)
                visibili_.push_back(f);
    }

    Pg* pg_;
    TraduzioneSql::Traduzione tr_;
    QByteArray nome_;
    int generazione_ = -1;
    std::vector<std::string> valori_;
    std::vector<bool> nulli_;
    PGresult* r_ = nullptr;
    int riga_ = -1;
    bool blocchi_ = false;
    QByteArray cursore_;  // the open cursor's name, while the rows come through one
    mutable PGresult* descrizione_ = nullptr;
    mutable std::vector<int> visibili_;
};

std::unique_ptr<ComandoMotore> nuovoComando(Pg* pg, const QString& sql) { return std::make_unique<ComandoPg>(pg, sql); }

void chiudiComandi(Pg& pg)
{
    for (ComandoPg* c : pg.comandi)
        c->chiusa();
    pg.comandi.clear();
}

}  // namespace ServerPg

#include "Query.h"

#include "Collegamento.h"
#include "Errore.h"
#include "Schema.h"

Query::Query(Collegamento& db, const QString& nome, QObject* parent) : DataSet(nome, parent), db_(db) {}
Query::~Query() = default;

QString Query::testoSql() const
{
    QString s;
    for (const QString& riga : sql)
        s += riga + QLatin1Char('\n');
    return s;
}

Comando& Query::prepara()
{
    Connessione& cn = db_.connessione();
    const QString testo = testoSql();
    if (!comando_ || !comando_->valido() || testo != testoPreparato_ || &cn != connessionePreparata_) {
        comando_.reset();
        comando_ = std::make_unique<Comando>(cn.prepara(testo));
        testoPreparato_ = testo;
        connessionePreparata_ = &cn;
    }
    Comando& c = *comando_;
    c.azzera();
    for (int i = 1; i <= c.numeroParametri(); ++i) {
        const QString nome = c.nomeParametro(i).mid(1);
        const auto it = parametri.constFind(nome);
        if (it == parametri.constEnd())
            throw Errore(QStringLiteral("%1: manca il valore del parametro %2").arg(this->nome(), nome));
        c.lega(i, *it);
    }
    return c;
}

void Query::seguiMaster(DataSet& master, const QString& campi, const QString& nomiParametri)
{
    lasciaMaster();
    campiMaster_ = campi.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& c : campiMaster_)
        c = c.trimmed();
    parametriMaster_ = nomiParametri.isEmpty() ? campiMaster_ : nomiParametri.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : parametriMaster_)
        p = p.trimmed();
    if (campiMaster_.isEmpty() || parametriMaster_.size() != campiMaster_.size())
        throw Errore(QStringLiteral("%1: legame con %2 non valido").arg(nome(), master.nome()));
    master_ = &master;
    legame_ = connect(&master, &DataSet::rigaCambiata, this, &Query::seguiRigaMaster);
    seguiRigaMaster();
}

void Query::lasciaMaster()
{
    if (legame_)
        disconnect(legame_);
    legame_ = {};
    master_ = nullptr;
}

void Query::seguiRigaMaster()
{
    chiudi();
    if (!master_ || !master_->aperto() || master_->vuoto() || master_->rigaCorrente() < 0)
        return;
    for (qsizetype i = 0; i < campiMaster_.size(); ++i)
        parametri[parametriMaster_[i]] = master_->valore(campiMaster_[i]);
    apri();
}

int Query::eseguiSql()
{
    Comando& c = prepara();
    c.esegui();
    return db_.connessione().righeModificate();
}

void Query::aggiungiRiga(const Comando& c, Archivio& a)
{
    for (size_t i = 0; i < a.colonne.size(); ++i) {
        ColonnaValori& col = a.colonne[i];
        // a computed column whose values were all null so far takes the type of its first value
        if (daDedurre_[i] && col.tuttiNulli() && c.tipo(int(i)) == Comando::Tipo::Testo && col.tipo() != TipoCampo::Testo)
            cambiaTipoCampo(int(i), TipoCampo::Testo, 255);
        col.aggiungiDaSql(c, int(i));
    }
    // a DISTINCT left to the data layer: the row goes if one before it in its
    // run of ties (the rows equal on `uguali`, together at the end) is the same
    const TraduzioneSql::Completamento& k = c.completamento();
    if (!k.distinti)
        return;
    const size_t x = a.righe() - 1;
    auto pari = [&](const std::vector<int>& colonne, size_t y) {
        return std::all_of(colonne.begin(), colonne.end(),
                           [&](int j) { return a.colonne[size_t(j)].confronta(x, y) == 0; });
    };
    for (size_t y = x; y-- > 0 && pari(k.uguali, y);)
        if (pari(k.per, y)) {
            for (ColonnaValori& col : a.colonne)
                col.togliUltima();
            return;
        }
}

void Query::carica(Archivio& a)
{
    Comando& c = prepara();
    c.leggiABlocchi(inAvanti());
    // reset however the load ends: a statement left mid-way would hold its read lock
    struct Azzera {
        Comando* c;
        ~Azzera()
        {
            if (c)
                c->azzera();
        }
    } azzera{&c};
    bool riga = c.passo();

    // Field types: the origin column's definition, else what the first value is.
    QList<DefCampo> campi;
    daDedurre_.clear();
    for (int i = 0; i < c.colonne(); ++i) {
        DefCampo d{c.nomeColonna(i), TipoCampo::Intero32, 0};
        bool dedurre = true;
        if (const DefTabella* t = Schema::tabella(c.tabellaOrigine(i))) {
            const int k = t->indice(c.colonnaOrigine(i));
            if (k >= 0) {
                d.tipo = t->campi[k].tipo;
                d.larghezza = t->campi[k].larghezza;
                dedurre = false;
            }
        }
        if (dedurre && riga && c.tipo(i) == Comando::Tipo::Testo) {
            d.tipo = TipoCampo::Testo;
            d.larghezza = 255;
        }
        campi.append(d);
        daDedurre_.push_back(dedurre);
    }
    definisciCampi(campi);
    if (const int k = c.completamento().perNomi; k >= 0 && campi[k].tipo == TipoCampo::Testo)
        ordinatoPerNomi(k);
    if (inAvanti()) {
        // the first row now; the others as the reader asks for them (caricaAltre)
        if (riga) {
            aggiungiRiga(c, a);
            inLettura_ = true;
            pendenti_ = 0;
            azzera.c = nullptr;  // stepped on later
        }
        return;
    }
    // the first rows tell how long the texts are
    constexpr size_t campione = 4096;
    for (size_t n = 0; riga; riga = c.passo()) {
        aggiungiRiga(c, a);
        if (++n == campione && righeAttese > campione)
            for (ColonnaValori& col : a.colonne)
                col.riserva(righeAttese);
    }
    // the ties the engine leaves in the order the data layer promises
    TraduzioneSql::completa(
        c.completamento(), a.righe(), [&](size_t x, size_t y, int k) { return a.colonne[size_t(k)].confronta(x, y); },
        [&](size_t da, const std::vector<size_t>& ordine) {
            for (ColonnaValori& col : a.colonne)
                col.riordina(da, ordine);
        });
}

size_t Query::caricaAltre(Archivio& a, bool& fine)
{
    if (!inLettura_) {
        fine = true;
        return a.righe();
    }
    Comando& c = *comando_;
    const TraduzioneSql::Completamento& completamento = c.completamento();
    auto pari = [&](size_t x, size_t y) {
        return std::all_of(completamento.uguali.begin(), completamento.uguali.end(),
                           [&](int k) { return a.colonne[size_t(k)].confronta(x, y) == 0; });
    };
    bool finito = false;
    auto leggi = [&] {
        try {
            if (c.passo()) {
                aggiungiRiga(c, a);
                return true;
            }
        } catch (...) {
            c.azzera();
            inLettura_ = false;
            throw;
        }
        finito = true;
        return false;
    };
    const size_t obiettivo = a.righe() + righeBlocco;
    while (a.righe() < obiettivo && leggi()) {
    }
    size_t pronte = a.righe();
    if (!finito && !completamento.vuoto()) {
        // the last run of ties may go on in the rows not yet read: it waits
        // (and reading goes on while all that waits is one run)
        auto inizioUltima = [&] {
            size_t k = a.righe() - 1;
            while (k > pendenti_ && pari(k - 1, k))
                --k;
            return k;
        };
        pronte = inizioUltima();
        while (pronte == pendenti_ && leggi())
            pronte = inizioUltima();
        if (finito)
            pronte = a.righe();
    }
    // the ties of the rows now ready, in the order the data layer promises
    const size_t da = pendenti_;
    TraduzioneSql::completa(
        completamento, pronte - da,
        [&](size_t x, size_t y, int k) { return a.colonne[size_t(k)].confronta(da + x, da + y); },
        [&](size_t inizio, const std::vector<size_t>& ordine) {
            std::vector<size_t> assolute(ordine.size());
            for (size_t i = 0; i < ordine.size(); ++i)
                assolute[i] = da + ordine[i];
            for (ColonnaValori& col : a.colonne)
                col.riordina(da + inizio, assolute);
        });
    pendenti_ = pronte;
    if (finito) {
        c.azzera();
        inLettura_ = false;
    }
    fine = finito && pronte == a.righe();
    return pronte;
}

void Query::rilascia()
{
    if (inLettura_ && comando_)
        comando_->azzera();
    inLettura_ = false;
    pendenti_ = 0;
}

void Query::scrivi(const std::vector<ValoreCampo>&, qint64)
{
    throw Errore(QStringLiteral("%1: i dati della query sono di sola lettura").arg(nome()));
}

/*
 * Reads and writes one table's rows for the DataSet it extends, using the schema's definition
 * narrowed to the columns this database holds. The constructor starts from the required columns
 * only. verifica runs once, guarded by verificata_; it widens the columns when the database has
 * added ones and drops every statement built for the old list. carica reads rows in rowid order
 * and keeps their rowids, which updates then address by row index. scrivi inserts one row through
 * a prepared INSERT or, while gathering is on and rows are not loaded, hands it to the bulk
 * writer; any read, update or direct insert first writes the kept rows.
 */
#include "Tabella.h"

#include "Collegamento.h"
#include "Errore.h"
#include "Motore.h"
#include "Schema.h"

Tabella::Tabella(Collegamento& db, const QString& nome, QObject* parent)
    : DataSet(nome, parent), db_(db), schema_(Schema::tabella(nome))
{
    if (!schema_)
        throw Errore(QStringLiteral("Tabella %1 sconosciuta").arg(nome));
    // Starting from the required columns lets a database made before the added columns be opened,
    // until verifica finds which ones it really has.
    def_ = schema_->richiesta();
    definisciCampi(def_.campi);
}

Tabella::~Tabella() = default;

void Tabella::accumula(bool attivo)
{
    if (attivo) {
        accumula_ = true;
        return;
    }
    scriviAccumulate();
    accumula_ = false;
    accumulo_.reset();
}

void Tabella::scriviAccumulate()
{
    if (!accumulo_ || accumulo_->vuota())
        return;
    try {
        accumulo_->scrivi();
    } catch (const Errore& e) {
        // The failed group is dropped, so a later flush cannot send the same rows again.
        accumulo_->scarta();
        throw ScritturaNonRiuscita(e.testo());
    }
}

void Tabella::scartaAccumulate()
{
    if (accumulo_)
        accumulo_->scarta();
}

void Tabella::verifica()
{
    if (verificata_)
        return;
    // the columns added since the database was made, when it has them
    DefTabella presente = Schema::verifica(db_.connessione(), *schema_);
    // def_ began as the required columns, so a different count means the database holds added
    // ones; statements and the bulk writer were built for the old column list and must be made
    // again.
    if (presente.campi.size() != def_.campi.size()) {
        def_ = std::move(presente);
        definisciCampi(def_.campi);
        inserimento_.reset();
        aggiornamento_.reset();
        accumulo_.reset();
    }
    verificata_ = true;
}

void Tabella::carica(Archivio& a)
{
    verifica();
    // Kept rows not yet written would be missing from what is read.
    scriviAccumulate();
    QStringList colonne;
    for (const DefCampo& c : def_.campi)
        colonne << c.nome;
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(colonne.join(QStringLiteral(", ")), def_.nome);
    const Filtro& f = filtroAnalizzato();
    // The filter goes into the WHERE clause only when it names a stored column (campo >= 0).
    const bool filtroSql = filtrato() && f.campo >= 0;
    if (filtroSql)
        sql += QStringLiteral(" WHERE %1 = ?").arg(def_.campi[f.campo].nome);
    sql += QStringLiteral(" ORDER BY rowid");
    Comando c = db_.connessione().prepara(sql);
    if (filtroSql)
        c.lega(1, f.valore);
    // rowid_ runs parallel to the loaded rows: row n of the archive has rowid rowid_[n], which
    // scrivi uses to update it. Result column 0 is the rowid, so archive column i reads result
    // column i + 1.
    rowid_.clear();
    while (c.passo()) {
        rowid_.push_back(c.intero(0));
        for (size_t i = 0; i < a.colonne.size(); ++i)
            a.colonne[i].aggiungiDaSql(c, int(i) + 1);
    }
}

namespace {
// Binds a row's values from parameter `primo` on. New rows and edited ones
// go through here alike, texts through the statement's one UTF-8 encoder.
void legaValori(Comando& c, const QList<DefCampo>& campi, const std::vector<ValoreCampo>& valori, int primo)
{
    for (int i = 0; i < campi.size(); ++i) {
        const ValoreCampo& v = valori[size_t(i)];
        // With primo 1, the third column (i = 2) binds parameter 3.
        const int p = primo + i;
        if (v.nullo) {
            c.legaNull(p);
        } else if (campi[i].testuale()) {
            c.legaTesto(p, v.testo);
        } else if (campi[i].tipo == TipoCampo::Data) {
            // Dates are bound as the ISO text that Conversione::dataIso writes.
            std::string iso;
            Conversione::dataIso(v.numero, iso);
            c.legaTesto(p, QString::fromLatin1(iso.data(), qsizetype(iso.size())));
        } else {
            c.lega(p, v.numero);
        }
    }
}
}  // namespace

void Tabella::scrivi(const std::vector<ValoreCampo>& buffer, qint64 riga)
{
    verifica();
    Connessione& cn = db_.connessione();
    // the statements are prepared once, on first use
    auto colonne = [this] {
        QStringList n;
        for (const DefCampo& c : def_.campi)
            n << c.nome;
        return n;
    };
    // statements of a connection closed since are prepared again
    if (inserimento_ && !inserimento_->valido())
        inserimento_.reset();
    if (aggiornamento_ && !aggiornamento_->valido())
        aggiornamento_.reset();
    if (riga < 0) {
        if (!inserimento_) {
            const QStringList segnaposto(def_.campi.size(), QStringLiteral("?"));
            inserimento_ = std::make_unique<Comando>(cn.prepara(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(def_.nome, colonne().join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", ")))));
        }
        // Rows are gathered only when the table is not loaded: a loaded table must append each new
        // row's rowid to rowid_, which only the single insert below obtains.
        if (accumula_ && !caricato()) {
            if (!accumulo_)
                accumulo_ = cn.scritturaMassiva(def_);
            try {
                accumulo_->aggiungi(buffer);
            } catch (const Errore& e) {
                accumulo_->scarta();
                throw ScritturaNonRiuscita(e.testo());
            }
            return;
        }
        // Kept rows go first, so the rows reach the table in the order they were given.
        scriviAccumulate();
        legaValori(*inserimento_, def_.campi, buffer, 1);
        inserimento_->esegui();
        if (caricato())
            rowid_.push_back(cn.ultimoRowid());
        return;
    }
    scriviAccumulate();
    if (!aggiornamento_)
        aggiornamento_ = std::make_unique<Comando>(cn.prepara(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(def_.nome, colonne().join(QStringLiteral(" = ?, ")))));
    legaValori(*aggiornamento_, def_.campi, buffer, 1);
    // The rowid takes the parameter after the SET values: with 5 columns it binds parameter 6.
    // at() throws when riga is past the loaded rows.
    aggiornamento_->lega(int(def_.campi.size()) + 1, rowid_.at(size_t(riga)));
    aggiornamento_->esegui();
}

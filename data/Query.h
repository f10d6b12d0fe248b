#pragma once
// A query: an SQL text held as lines, opened for its rows or executed as a
// command, with named parameters (":Nome"). Each result column is typed from
// the column of the table it comes from; computed columns from their values.

#include "DataSet.h"

#include <QMap>
#include <algorithm>
#include <memory>

class Collegamento;
class Comando;
class Connessione;

class Query : public DataSet {
    Q_OBJECT
public:
    Query(Collegamento& db, const QString& nome, QObject* parent = nullptr);
    ~Query() override;

    QStringList sql;  // one entry per line
    QMap<QString, QVariant> parametri;  // by name, without the colon
    // How many rows the next whole read will likely bring (0: unknown): past
    // its first rows the columns take room for all of them at once, instead
    // of growing a million rows by doubling and copying.
    size_t righeAttese = 0;

    // Master/detail link: this query follows `master`. Whenever the master's
    // current row changes (it opens, moves or closes), this query is closed
    // and, when the master stands on a row, reopened with the master's values
    // of `campi` (field names separated by ";") as its parameters named in
    // `parametri` (same order; by default the same names). An empty or closed
    // master leaves it closed.
    void seguiMaster(DataSet& master, const QString& campi, const QString& parametri = {});
    void lasciaMaster();
    DataSet* master() const { return master_; }

    // Runs the text as a command; returns the rows it changed.
    int eseguiSql();
    // The statement sent to the database: a line break after each line.
    QString testoSql() const;

protected:
    void carica(Archivio& a) override;
    void scrivi(const std::vector<ValoreCampo>& buffer, qint64 riga) override;
    bool leggeInAvanti() const override { return true; }
    size_t caricaAltre(Archivio& a, bool& fine) override;
    void righeScartate(size_t k) override { pendenti_ -= std::min(k, pendenti_); }
    void rilascia() override;

private:
    // The statement for the current text with the parameters bound: prepared
    // once and reused while the text stays the same (a query reopened with new
    // parameter values, as a roll load does once per taxpayer, costs no parsing).
    Comando& prepara();
    void seguiRigaMaster();
    // The current row of `c` after the rows of `a`.
    void aggiungiRiga(const Comando& c, Archivio& a);

    Collegamento& db_;
    std::unique_ptr<Comando> comando_;
    QString testoPreparato_;
    const Connessione* connessionePreparata_ = nullptr;
    QPointer<DataSet> master_;
    QStringList campiMaster_, parametriMaster_;
    QMetaObject::Connection legame_;
    std::vector<bool> daDedurre_;  // computed columns, typed by their first value
    // reading forward: the statement is stepped on; its rows from pendenti_ on
    // may still be reordered (their ties are not yet all read)
    bool inLettura_ = false;
    size_t pendenti_ = 0;
};

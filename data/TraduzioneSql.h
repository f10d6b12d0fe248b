#pragma once
// The SQL texts of the program as each engine reads them. The texts are
// written once, as the windows and operations define them (the dialect of the
// original engine: named parameters, "DELETE * FROM", LIKE with "%"); one
// translator, working on tokens and on every SELECT at whatever depth, gives
// each engine what the text means:
//
// On both engines
// - the order of names: an ORDER BY term that is a name column
//   (Denominazione, Cognome, Nome, qualified or not, or an alias of one)
//   orders by Collazione: COLLATE NOMI on the embedded engine, the key
//   chiave_nomi(X) then X itself on the server;
// - rows in one order, ties included, wherever the statement's rows are
//   read (the statement's own SELECT) or a SELECT says ORDER BY or LIMIT:
//   ties of an ORDER BY follow the order the rows were stored in (the rowid
//   of each table of the FROM clause, in its order), the columns of a
//   DISTINCT (in the order of the index that keeps the ORDER BY, where one
//   does, the rest completed as the rows are read: Completamento), or the
//   terms of a GROUP BY; a SELECT without ORDER BY gives a table's rows in
//   the order stored, and a DISTINCT its rows in the order of their first
//   stored occurrence;
// - "DELETE * FROM" loses its star.
//
// On the embedded engine only
// - the DISTINCT of a SELECT ordered along an index is the data layer's
//   (Completamento::distinti), and so is a LEFT JOIN of a table that only
//   shows columns of its row (Consultazione): the engine would pass every
//   row through a temporary tree and a join, the data layer compares a row
//   with the few before it and looks a key up in a table read once;
// - a list ordered first by a name says so (Completamento::perNomi): a
//   search on that name walks the list instead of building an index.
//
// On the server only
// - parameters ":Nome", "?" and "?NNN" become $1, $2 ..., numbered as the
//   embedded engine numbers them (one number per name);
// - LIKE ignores the case of ASCII letters and has no escape character, as
//   on the embedded engine: ILIKE (over columns in the "C" collation) with
//   ESCAPE '' after the whole pattern;
// - nulls come first in ascending order and last in descending order;
// - "X COLLATE NOMI" compared with <, <=, > or >= compares the keys, then the
//   texts; elsewhere, as COLLATE BINARY, it is the exact text ("C");
// - "*" names the columns of the tables (not the server's rowid), and the
//   result columns are named as the embedded engine names them.
//
// A text the translator cannot give the server faithfully (a UNION ordered
// by a name, COLLATE NOMI inside MIN or an ORDER BY expression, ...) is an
// error, never a guess. Statements other than SELECT, INSERT, UPDATE and
// DELETE pass as they are.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace TraduzioneSql {

enum class Dialetto { Sqlite, Postgres };

// The ties of a DISTINCT whose ORDER BY an index of its first table keeps
// (the owner list): the SQL goes on along that index as far as it holds
// columns shown, which costs nothing, and the rows still tied on all of those
// (`uguali`, result columns) are put in order of the other columns (`per`,
// ascending, nulls first, texts by their bytes) by the data layer as they
// are read: on the embedded engine a sort of the remaining columns in SQL
// would cost as much as the query.
// On the embedded engine the DISTINCT itself is the data layer's too
// (`distinti`): the text goes without it, and a row equal in every column to
// one before it in its run of ties is dropped as it is read.
struct Completamento {
    std::vector<int> uguali;
    std::vector<int> per;
    bool distinti = false;
    // Embedded engine: the result column whose order of names the rows
    // come in first (ascending, nulls first), or -1: the data layer's search
    // on it walks the rows (DataSet::ordinatoPerNomi).
    int perNomi = -1;
    bool vuoto() const { return per.empty() && !distinti; }
};

// Orders the runs of consecutive rows tied on `c.uguali`, among `righe`
// rows: `confronta(a, b, colonna)` compares the values of rows a and b (<0,
// 0, >0: null first, numbers, texts by their bytes); `ordina(da, ordine)`
// puts the rows from `da` on in the order given (ordine[k]: the row that
// goes to da + k).
void completa(const Completamento& c, size_t righe, const std::function<int(size_t, size_t, int)>& confronta,
              const std::function<void(size_t, const std::vector<size_t>&)>& ordina);

// Embedded engine: a LEFT JOIN of a small table that only shows columns of
// its row, which the program looks up instead of the engine (a join per row
// cost the owner list of a million a third of its time). The text shows the
// key (`chiave` of the first table) in place of each looked-up column; the
// statement reads `tabella` once and gives, for each row, the values of the
// rows of `tabella` whose `chiaveTabella` is the same text (nulls when none,
// one row each when several: the join's own rows).
struct Consultazione {
    QString tabella;
    QString chiaveTabella;
    std::vector<std::pair<int, QString>> colonne;  // result column -> column of `tabella`
    bool vuota() const { return colonne.empty(); }
};

struct Traduzione {
    QString testo;
    QStringList parametri;   // server: the name of $1, $2 ...: ":Nome", or empty for "?"
    QStringList colonne;     // server: the result columns as the embedded engine names them (empty: not known)
    // server: the table and column each result column comes from, where the
    // text names one (a UNION's columns come from its first SELECT's)
    QList<std::pair<QString, QString>> origini;
    bool nascondiRowid = false;    // server: a "*" left as it is may show the tables' rowid
    bool ordinata = false;         // the rows come in an order fixed to the last tie (with `completamento`)
    Completamento completamento;   // what the data layer completes of that order
    Consultazione consultazione;   // embedded engine: a join the program does
    QHash<QString, QString> nomi;  // server: each word of the text in lower case -> as written
};

// The columns added to the schema since a database was made that it lacks
// ("tabella.colonna" in lower case; DefTabella::aggiunte): a "*" on the
// server does not name them.
using ColonneAssenti = QSet<QString>;

// Raises Errore for a text the server cannot be given faithfully.
Traduzione traduci(const QString& sql, Dialetto d, const ColonneAssenti& assenti = {});

}  // namespace TraduzioneSql

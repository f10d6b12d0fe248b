#pragma once
// An SQL text as the data layer reads it: tokens, and the SELECTs it holds
// with their clauses. A string literal, a quoted name and a comment are one
// token each, so nothing inside them is ever taken for SQL; every SELECT is
// found at whatever depth of parentheses it stands.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace TestoSql {

inline constexpr size_t nessuno = std::numeric_limits<size_t>::max();

struct Token {
    enum Tipo { Spazio, Commento, Parola, Stringa, Citato, Numero, Parametro, Simbolo };
    Tipo tipo;
    QString testo;
    int livello = 0;  // depth of parentheses; "(" and ")" stand at the depth outside them

    bool significativo() const { return tipo != Spazio && tipo != Commento; }
    bool parola(const char* p) const;    // this word, in any letter case
    bool simbolo(const char* s) const;
};

// The text in tokens, whose texts put together give it back unchanged.
// Parameters: "?", "?NNN", ":Nome". Dollar-quoted bodies ($$...$$) are one
// string. Operators of two characters (<=, <>, ||, ::, ...) are one symbol.
std::vector<Token> dividi(const QString& sql);

// A range of tokens [da, a).
struct Tratto {
    size_t da = nessuno, a = nessuno;
    bool vuoto() const { return da >= a; }
};

// One SELECT: the statement's own or one in parentheses.
struct Select {
    size_t inizio = nessuno;  // the word SELECT
    size_t fine = nessuno;    // one past its last token
    int livello = 0;
    size_t distinct = nessuno;  // the word DISTINCT
    bool composta = false;      // one arm of a UNION, INTERSECT or EXCEPT

    struct Voce {
        Tratto espressione;      // without its alias
        size_t alias = nessuno;  // the alias word, after AS or alone
        bool stella = false;     // "*" or "x.*"
        QString tabellaStella;   // the x of "x.*"
    };
    std::vector<Voce> elenco;

    // A table or a subquery of the FROM clause, in order.
    struct Fonte {
        QString tabella;  // empty for a subquery
        QString nome;     // how the text calls it: its alias, else the table
    };
    std::vector<Fonte> fonti;
    bool unioniSpeciali = false;  // NATURAL or USING: the columns of "*" are not the tables' own

    size_t from = nessuno, where = nessuno, groupBy = nessuno, having = nessuno, orderBy = nessuno, limit = nessuno;
    std::vector<Tratto> gruppi;  // the terms of GROUP BY
    std::vector<Tratto> ordine;  // the terms of ORDER BY
    bool aggregati = false;      // the select list holds an aggregate (of this SELECT, not of a subquery)
};

// Every SELECT of the text, the deepest first: a SELECT comes before any
// that holds it.
std::vector<Select> selects(const std::vector<Token>& t);

// The first significant token at or after i (t.size() when none).
size_t prossimo(const std::vector<Token>& t, size_t i);
// The range without blanks and comments at its ends.
Tratto stringi(const std::vector<Token>& t, Tratto r);
// A word that cannot name a column or an alias.
bool riservata(const Token& k);
// A name as the engine reads it: a quoted one without its quotes.
QString nomeLetto(const Token& k);

// A text being translated: its tokens, each with what replaces it and what
// stands before and after it. Only the tokens of SELECT, INSERT, UPDATE and
// DELETE statements are translated (attivo): other statements (the
// schema's, a trigger's body) stay as they are.
class Riscrittura {
public:
    explicit Riscrittura(const QString& sql);

    const QString& sql() const { return sql_; }
    const std::vector<Token>& t() const { return t_; }
    bool attivo(size_t i) const { return attivo_[i]; }
    // A token already translated with what holds it (a COLLATE of an ORDER BY term).
    bool fatto(size_t i) const { return fatto_[i]; }
    void segnaFatto(size_t i) { fatto_[i] = true; }

    void sostituisci(size_t i, const QString& testo) { sost_[i] = testo; }
    // The whole range [da, a) becomes `testo`, which holds its translation.
    void sostituisci(Tratto r, const QString& testo);
    void primaDi(size_t i, const QString& testo) { prima_[i] = testo + prima_[i]; }
    void dopo(size_t i, const QString& testo) { dopo_[i] += testo; }
    // Text that stands before token k of SELECT s: after the last
    // significant token before it, so that a comment between never swallows it.
    void inserisciPrima(const Select& s, size_t k, const QString& testo);

    // [da, a) as translated so far; without "COLLATE NOMI" when asked.
    QString rendi(Tratto r, bool senzaNomi = false) const;
    // [da, a) as written.
    QString originale(Tratto r) const;
    QString testo() const { return rendi({0, t_.size()}); }

private:
    QString sql_;
    std::vector<Token> t_;
    std::vector<std::optional<QString>> sost_;
    std::vector<QString> prima_, dopo_;
    std::vector<bool> fatto_, attivo_;
};

}  // namespace TestoSql

/*
 * Splits SQL text into tokens, each tagged with its parenthesis depth, and finds in them every
 * SELECT with the positions of its clauses, select list, sources and GROUP BY and ORDER BY terms.
 * Depth ties the parts together: a clause, comma or source belongs to a query only when it sits at
 * that query's own depth, so subqueries are passed over as units. Riscrittura keeps the tokens
 * with parallel arrays of replacement texts and texts to add before or after each token, and rendi
 * joins them back into SQL. Spaces and comments stay as tokens, so joining every token's text
 * gives the input back unchanged.
 */
#include "TestoSql.h"

#include "Collazione.h"

#include <algorithm>

namespace TestoSql {

bool Token::parola(const char* p) const
{
    // Keywords are matched without regard to case, so "select" and "SELECT" both match.
    return tipo == Parola && testo.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
}

bool Token::simbolo(const char* s) const { return tipo == Simbolo && testo == QLatin1String(s); }

namespace {

bool iniziaParola(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// '$' may continue a word but not start one, so "a$b" is one word while "$1" is read as a
// parameter.
bool inParola(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// "$tag$" at i: its length, or 0.
qsizetype etichettaDollaro(const QString& s, qsizetype i)
{
    // A tag holds letters, digits or underscores and may not start with a digit: "$$" gives 2 and
    // "$x$" gives 3, while "$1$" gives 0, leaving "$1" to be read as a parameter.
    qsizetype j = i + 1;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
        ++j;
    if (j < s.size() && s[j] == QLatin1Char('$') && (j == i + 1 || !s[i + 1].isDigit()))
        return j + 1 - i;
    return 0;
}

}  // namespace

std::vector<Token> dividi(const QString& s)
{
    std::vector<Token> t;
    // The depth of parentheses. "(" is added before the depth rises and ")" after it falls, so
    // both parens of a pair carry the surrounding depth: in "f(x)", f, "(" and ")" are at 0 and x
    // is at 1.
    int livello = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto aggiungi = [&](Token::Tipo tipo, qsizetype da) { t.push_back({tipo, s.mid(da, i - da), livello}); };
    auto segue = [&](qsizetype k, char c) { return k < n && s[k] == QLatin1Char(c); };
    while (i < n) {
        const QChar c = s[i];
        const qsizetype da = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            aggiungi(Token::Spazio, da);
        } else if (c == QLatin1Char('-') && segue(i + 1, '-')) {
            // The newline is left out, so it starts the following space token.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            aggiungi(Token::Commento, da);
        } else if (c == QLatin1Char('/') && segue(i + 1, '*')) {
            const qsizetype f = s.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            i = f < 0 ? n : f + 2;
            aggiungi(Token::Commento, da);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // a doubled quote stays inside
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    // In 'it''s' the doubled quote does not end the string; an unclosed string
                    // runs to the end of the text.
                    if (segue(i + 1, char(c.unicode()))) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            aggiungi(c == QLatin1Char('\'') ? Token::Stringa : Token::Citato, da);
        } else if (c == QLatin1Char('$') && etichettaDollaro(s, i) > 0 && (i == 0 || !inParola(s[i - 1]))) {
            const QString etichetta = s.mid(i, etichettaDollaro(s, i));
            // The body runs to the next occurrence of the same tag, or to the end of the text when
            // there is none.
            const qsizetype f = s.indexOf(etichetta, i + etichetta.size());
            i = f < 0 ? n : f + etichetta.size();
            aggiungi(Token::Stringa, da);
        } else if (iniziaParola(c)) {
            while (i < n && inParola(s[i]))
                ++i;
            aggiungi(Token::Parola, da);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            // Letters and dots are taken too, so "1.5", "1e5" and "0x1F" are each one token; a
            // sign is taken only after e or E and before a digit, so "1e-5" is one token.
            while (i < n) {
                if (s[i].isLetterOrNumber() || s[i] == QLatin1Char('.')) {
                    ++i;
                } else if ((s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')) &&
                           (s[i - 1] == QLatin1Char('e') || s[i - 1] == QLatin1Char('E')) && i + 1 < n &&
                           s[i + 1].isDigit()) {
                    ++i;  // an exponent's sign
                } else {
                    break;
                }
            }
            aggiungi(Token::Numero, da);
        } else if ((c == QLatin1Char('?') || c == QLatin1Char('$')) && (c == QLatin1Char('?') || (i + 1 < n && s[i + 1].isDigit()))) {
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
            aggiungi(Token::Parametro, da);
        } else if (c == QLatin1Char(':') && i + 1 < n && iniziaParola(s[i + 1])) {
            ++i;
            while (i < n && inParola(s[i]))
                ++i;
            aggiungi(Token::Parametro, da);
        } else {
            static const char* const doppi[] = {"<=", ">=", "<>", "!=", "==", "||", "::"};
            // A two-character operator such as "<=" or "::" becomes one token; anything else is
            // one character.
            i += std::any_of(std::begin(doppi), std::end(doppi),
                             [&](const char* d) { return c == QLatin1Char(d[0]) && segue(i + 1, d[1]); })
                     ? 2
                     : 1;
            if (c == QLatin1Char(')'))
                --livello;
            aggiungi(Token::Simbolo, da);
            if (c == QLatin1Char('('))
                ++livello;
        }
    }
    return t;
}

size_t prossimo(const std::vector<Token>& t, size_t i)
{
    while (i < t.size() && !t[i].significativo())
        ++i;
    // t.size() when no significant token remains.
    return i;
}

Tratto stringi(const std::vector<Token>& t, Tratto r)
{
    // A range of only insignificant tokens shrinks to empty, with da equal to a.
    while (r.da < r.a && !t[r.da].significativo())
        ++r.da;
    while (r.a > r.da && !t[r.a - 1].significativo())
        --r.a;
    return r;
}

bool riservata(const Token& k)
{
    // Used to tell a keyword from a name, for instance an alias in the select list or a table in
    // FROM.
    static const char* const parole[] = {
        "SELECT", "DISTINCT", "ALL",    "FROM",  "WHERE", "GROUP",  "BY",        "HAVING", "ORDER",   "LIMIT",
        "OFFSET", "UNION",    "EXCEPT", "INTERSECT", "JOIN", "LEFT", "RIGHT",    "INNER",  "OUTER",   "CROSS",
        "FULL",   "NATURAL",  "ON",     "USING", "AS",    "AND",    "OR",        "NOT",    "IN",      "IS",
        "NULL",   "LIKE",     "BETWEEN", "CASE", "WHEN",  "THEN",   "ELSE",      "END",    "ASC",     "DESC",
        "COLLATE", "ESCAPE",  "EXISTS", "WINDOW", "NULLS", "TRUE",  "FALSE",     "VALUES", "SET",     "INTO"};
    return k.tipo == Token::Parola &&
           std::any_of(std::begin(parole), std::end(parole), [&](const char* p) { return k.parola(p); });
}

QString nomeLetto(const Token& k)
{
    if (k.tipo != Token::Citato)
        return k.testo;
    // The outer quotes are removed and doubled quotes undone: "a""b" reads as a"b.
    QString s = k.testo.mid(1, k.testo.size() - 2);
    s.replace(QLatin1String("\"\""), QLatin1String("\""));
    return s;
}

namespace {

bool aggregato(const Token& k)
{
    static const char* const funzioni[] = {"COUNT", "SUM", "MIN", "MAX", "AVG", "TOTAL", "GROUP_CONCAT", "STRING_AGG"};
    return k.tipo == Token::Parola &&
           std::any_of(std::begin(funzioni), std::end(funzioni), [&](const char* p) { return k.parola(p); });
}

// The ")" that closes the "(" at i.
size_t chiusa(const std::vector<Token>& t, size_t i)
{
    // By dividi's rule the partner ")" is the first one at the same depth as the "("; t.size()
    // when it is unclosed.
    for (size_t j = i + 1; j < t.size(); ++j)
        if (t[j].livello == t[i].livello && t[j].simbolo(")"))
            return j;
    return t.size();
}

// Splits [da, a) at the commas of depth `livello`.
std::vector<Tratto> dividiVirgole(const std::vector<Token>& t, size_t da, size_t a, int livello)
{
    std::vector<Tratto> r;
    size_t inizio = da;
    // i runs up to a itself so the last piece is closed too; empty pieces, as from ",," or a
    // trailing comma, are dropped.
    for (size_t i = da; i <= a; ++i) {
        if (i < a && !(t[i].livello == livello && t[i].simbolo(",")))
            continue;
        const Tratto x = stringi(t, {inizio, i});
        if (!x.vuoto())
            r.push_back(x);
        inizio = i + 1;
    }
    return r;
}

Select::Voce voce(const std::vector<Token>& t, Tratto r)
{
    Select::Voce v;
    v.espressione = r;
    std::vector<size_t> s;  // the significant tokens
    for (size_t i = r.da; i < r.a; ++i)
        if (t[i].significativo())
            s.push_back(i);
    if (s.size() == 1 && t[s[0]].simbolo("*")) {
        v.stella = true;
        return v;
    }
    if (s.size() == 3 && t[s[2]].simbolo("*") && t[s[1]].simbolo(".")) {
        v.stella = true;
        v.tabellaStella = t[s[0]].testo;
        return v;
    }
    if (s.size() < 2)
        return v;
    const Token& ultimo = t[s.back()];
    const Token& prima = t[s[s.size() - 2]];
    // The alias must be a non-reserved word or a quoted name, so "x AS" or "a + b" yields no
    // alias.
    if (!((ultimo.tipo == Token::Parola && !riservata(ultimo)) || ultimo.tipo == Token::Citato))
        return v;
    if (prima.parola("AS")) {
        v.alias = s.back();
        v.espressione = stringi(t, {r.da, s[s.size() - 2]});
    } else if ((prima.tipo == Token::Parola && !riservata(prima)) || prima.tipo == Token::Citato ||
               prima.tipo == Token::Stringa || prima.tipo == Token::Numero || prima.simbolo(")")) {
        v.alias = s.back();
        v.espressione = stringi(t, {r.da, s[s.size() - 2] + 1});
    }
    return v;
}

// The tables and subqueries of FROM [da, a).
void fonti(const std::vector<Token>& t, size_t da, size_t a, Select& s)
{
    const int l = s.livello;
    bool attesa = true;  // a table comes next
    // Tokens at other depths, such as those inside a subquery or a function call, are passed over.
    for (size_t i = prossimo(t, da); i < a; i = prossimo(t, i + 1)) {
        const Token& k = t[i];
        if (k.livello != l)
            continue;
        // After a comma or JOIN the next name is a source; in "a x JOIN b ON a.k = b.k" the
        // sources are a named x and b, and the ON condition is passed over because no source is
        // awaited.
        if (k.simbolo(",") || k.parola("JOIN")) {
            attesa = true;
            continue;
        }
        if (k.parola("NATURAL") || k.parola("USING"))
            s.unioniSpeciali = true;
        if (!attesa)
            continue;
        Select::Fonte f;
        size_t fine = i;
        if (k.simbolo("(")) {
            fine = chiusa(t, i);
        } else if (k.tipo == Token::Parola || k.tipo == Token::Citato) {
            // Keywords met while a source is awaited are passed over and the wait goes on.
            if (riservata(k))
                continue;  // LEFT, INNER, ...
            f.tabella = k.testo;
            // a name qualified by its schema
            const size_t p = prossimo(t, i + 1);
            // In "s.t" the table is t, the part after the dot.
            if (p < a && t[p].simbolo(".")) {
                const size_t n = prossimo(t, p + 1);
                if (n < a) {
                    f.tabella = t[n].testo;
                    fine = n;
                }
            }
            f.nome = f.tabella;
        } else {
            continue;
        }
        size_t j = prossimo(t, fine + 1);
        if (j < a && t[j].parola("AS"))
            j = prossimo(t, j + 1);
        // The alias may come with or without AS; without one, a source is named by its table.
        if (j < a && ((t[j].tipo == Token::Parola && !riservata(t[j])) || t[j].tipo == Token::Citato)) {
            f.nome = t[j].testo;
            fine = j;
        }
        s.fonti.push_back(f);
        attesa = false;
        i = fine;
    }
}

bool aggregatiNellElenco(const std::vector<Token>& t, size_t da, size_t a)
{
    for (size_t i = da; i < a; ++i) {
        // A parenthesis opening a SELECT is skipped to its close; an aggregate name counts only
        // when "(" follows it.
        if (t[i].simbolo("(") && prossimo(t, i + 1) < a && t[prossimo(t, i + 1)].parola("SELECT")) {
            i = chiusa(t, i);  // a subquery's aggregates are its own
            continue;
        }
        if (aggregato(t[i]) && prossimo(t, i + 1) < a && t[prossimo(t, i + 1)].simbolo("("))
            return true;
    }
    return false;
}

Select analizza(const std::vector<Token>& t, size_t inizio)
{
    Select s;
    s.inizio = inizio;
    const int l = s.livello = t[inizio].livello;
    s.fine = t.size();
    // an arm after UNION, INTERSECT or EXCEPT
    for (size_t p = inizio; p-- > 0;) {
        if (!t[p].significativo())
            continue;
        if (t[p].parola("ALL") || t[p].parola("DISTINCT"))
            continue;
        s.composta = t[p].livello == l && (t[p].parola("UNION") || t[p].parola("INTERSECT") || t[p].parola("EXCEPT"));
        break;
    }
    size_t inizioElenco = inizio + 1;
    const size_t primo = prossimo(t, inizio + 1);
    if (primo < t.size() && t[primo].livello == l && (t[primo].parola("DISTINCT") || t[primo].parola("ALL"))) {
        if (t[primo].parola("DISTINCT"))
            s.distinct = primo;
        inizioElenco = primo + 1;
    }
    std::vector<size_t> clausole;
    for (size_t i = inizioElenco; i < t.size(); ++i) {
        const Token& k = t[i];
        // The query ends at a token of lower depth, such as the ")" closing a subquery, or at ";"
        // at its own depth.
        if (k.livello < l || (k.livello == l && k.simbolo(";"))) {
            s.fine = i;
            break;
        }
        if (k.livello != l || k.tipo != Token::Parola)
            continue;
        if (k.parola("UNION") || k.parola("INTERSECT") || k.parola("EXCEPT")) {
            s.composta = true;
            s.fine = i;
            break;
        }
        const size_t j = prossimo(t, i + 1);
        // GROUP and ORDER count only when BY follows, and only the first of each clause is kept;
        // LIMIT, OFFSET and FETCH share one position, and WINDOW is recorded only so the clause
        // before it ends there.
        const bool by = j < t.size() && t[j].parola("BY");
        if (k.parola("FROM") && s.from == nessuno)
            s.from = i;
        else if (k.parola("WHERE") && s.where == nessuno)
            s.where = i;
        else if (k.parola("GROUP") && by && s.groupBy == nessuno)
            s.groupBy = i;
        else if (k.parola("HAVING") && s.having == nessuno)
            s.having = i;
        else if (k.parola("ORDER") && by && s.orderBy == nessuno)
            s.orderBy = i;
        else if ((k.parola("LIMIT") || k.parola("OFFSET") || k.parola("FETCH")) && s.limit == nessuno)
            s.limit = i;
        else if (k.parola("WINDOW"))
            ;
        else
            continue;
        clausole.push_back(i);
    }
    // where each clause ends: at the next one
    auto fineDi = [&](size_t c) {
        for (size_t x : clausole)
            if (x > c)
                return x;
        return s.fine;
    };
    // The select list runs from after SELECT, DISTINCT or ALL up to the first clause.
    const size_t fineElenco = clausole.empty() ? s.fine : clausole.front();
    for (const Tratto& r : dividiVirgole(t, inizioElenco, fineElenco, l))
        s.elenco.push_back(voce(t, r));
    s.aggregati = aggregatiNellElenco(t, inizioElenco, fineElenco);
    if (s.from != nessuno)
        fonti(t, s.from + 1, fineDi(s.from), s);
    if (s.groupBy != nessuno)
        s.gruppi = dividiVirgole(t, prossimo(t, s.groupBy + 1) + 1, fineDi(s.groupBy), l);
    if (s.orderBy != nessuno)
        s.ordine = dividiVirgole(t, prossimo(t, s.orderBy + 1) + 1, fineDi(s.orderBy), l);
    return s;
}

}  // namespace

std::vector<Select> selects(const std::vector<Token>& t)
{
    std::vector<Select> r;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].parola("SELECT"))
            r.push_back(analizza(t, i));
    // Deeper queries come first, and stable_sort keeps text order among queries at the same depth,
    // so a subquery is met before the query holding it.
    std::stable_sort(r.begin(), r.end(), [](const Select& a, const Select& b) { return a.livello > b.livello; });
    return r;
}

Riscrittura::Riscrittura(const QString& sql)
    : sql_(sql), t_(dividi(sql)), sost_(t_.size()), prima_(t_.size()), dopo_(t_.size()), fatto_(t_.size(), false),
      attivo_(t_.size(), false)
{
    size_t inizio = 0;
    for (size_t i = 0; i <= t_.size(); ++i) {
        // Statements are split at ";" of depth 0. Each statement's tokens are marked active when
        // its first significant token is SELECT, INSERT, UPDATE, DELETE, WITH or REPLACE; the ";"
        // itself stays inactive.
        if (i < t_.size() && !(t_[i].livello == 0 && t_[i].simbolo(";")))
            continue;
        const size_t p = prossimo(t_, inizio);
        const bool attivo = p < i && (t_[p].parola("SELECT") || t_[p].parola("INSERT") || t_[p].parola("UPDATE") ||
                                      t_[p].parola("DELETE") || t_[p].parola("WITH") || t_[p].parola("REPLACE"));
        for (size_t k = inizio; k < i; ++k)
            attivo_[k] = attivo;
        inizio = i + 1;
    }
}

void Riscrittura::sostituisci(Tratto r, const QString& testo)
{
    for (size_t i = r.da; i < r.a; ++i) {
        // The replacement sits on the first token and the rest get an empty text, so rendi emits
        // them as nothing; insertions on the covered tokens are cleared too.
        sost_[i] = i == r.da ? testo : QString();
        prima_[i].clear();
        dopo_[i].clear();
    }
}

void Riscrittura::inserisciPrima(const Select& s, size_t k, const QString& testo)
{
    size_t u = k;
    // Walks back over spaces and comments, so the text lands right after the last significant
    // token before k: in "x  FROM" it goes after x, before the spaces.
    while (u > s.inizio && !t_[u - 1].significativo())
        --u;
    dopo_[u - 1] += testo;
}

QString Riscrittura::rendi(Tratto r, bool senzaNomi) const
{
    QString s;
    for (size_t i = r.da; i < r.a; ++i) {
        // With senzaNomi, "COLLATE" followed by Collazione::nome is dropped together with the
        // tokens between them and whatever is added to them; the space before COLLATE stays.
        if (senzaNomi && t_[i].parola("COLLATE")) {
            const size_t n = prossimo(t_, i + 1);
            if (n < r.a && t_[n].parola(Collazione::nome)) {
                i = n;
                continue;
            }
        }
        s += prima_[i] + (sost_[i] ? *sost_[i] : t_[i].testo) + dopo_[i];
    }
    return s;
}

QString Riscrittura::originale(Tratto r) const
{
    QString s;
    // Edits are ignored: the tokens' own text, which reproduces that part of the input exactly.
    for (size_t i = r.da; i < r.a; ++i)
        s += t_[i].testo;
    return s;
}

}  // namespace TestoSql

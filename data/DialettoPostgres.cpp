/*
 * Rewrites the tokens of an SQL text, held in a Riscrittura, so that text written for the local
 * database runs on PostgreSQL. Each pass walks r.t(), skips tokens that r.attivo rejects, and
 * records its edits through sostituisci, primaDi and dopo: parametri turns parameters into $n,
 * like turns LIKE into ILIKE with an empty escape, and collate turns COLLATE BINARY into "C" and
 * comparisons under NOMI into comparisons of (key, text) pairs. espandiStelle and colonne use the
 * Schema to expand stars and to name the result's columns. creaFunzioneNomi builds the server
 * function that the rewritten comparisons call, and nonTraducibile stops with an Errore on any
 * construct that has no translation.
 */
#include "DialettoPostgres.h"

#include "Campo.h"
#include "Collazione.h"
#include "Errore.h"
#include "Schema.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace DialettoPostgres {

using namespace TestoSql;

namespace {

// Where an operand of a comparison or a LIKE pattern ends.
bool confine(const Token& k)
{
    // Keywords and comparison or list symbols that end an operand. like and collate stop their
    // walk at one of these only when it sits at the operand's own level.
    static const char* const parole[] = {"AND",    "OR",     "NOT",   "ESCAPE", "THEN",  "ELSE",  "END",
                                          "WHEN",   "CASE",   "ORDER", "GROUP",  "HAVING", "LIMIT", "OFFSET",
                                          "UNION",  "INTERSECT", "EXCEPT", "FROM", "WHERE", "IS",   "IN",
                                          "BETWEEN", "LIKE",  "ON",    "JOIN",   "SELECT", "ASC",   "DESC",
                                          "SET",    "VALUES", "COLLATE", "LEFT", "INNER", "CROSS", "BY"};
    static const char* const simboli[] = {",", ";", "=", "==", "<", ">", "<=", ">=", "<>", "!="};
    return std::any_of(std::begin(parole), std::end(parole), [&](const char* p) { return k.parola(p); }) ||
           std::any_of(std::begin(simboli), std::end(simboli), [&](const char* p) { return k.simbolo(p); });
}

// Only the ordering operators are listed; = and <> are left out because collate treats a NOMI
// comparison with no ordering operator as plain text equality.
bool ordinamento(const Token& k) { return k.simbolo("<") || k.simbolo("<=") || k.simbolo(">") || k.simbolo(">="); }

}  // namespace

// Wraps an expression in a call to the function named by funzioneNomi, the one creaFunzioneNomi
// defines.
QString chiave(const QString& espressione) { return QStringLiteral("%1(%2)").arg(QLatin1String(funzioneNomi), espressione); }

// Always throws. The SQL is simplified first, so the message shows it on one line.
void nonTraducibile(const QString& perche, const QString& sql)
{
    throw Errore(QStringLiteral("Il testo SQL non si può eseguire sul server PostgreSQL come sul database locale (%1): "
                                "\"%2\"")
                     .arg(perche, sql.simplified()));
}

// Numbers every active parameter in a single sequence. "?" takes one more than the highest number
// so far, each ":name" keeps the number it got the first time, and other forms take the number
// after their first character. For example "? :a ? :a" becomes "$1 $2 $3 $2" and returns ["",
// ":a", ""]: one entry per number, holding the name only for named parameters.
QStringList parametri(Riscrittura& r)
{
    const std::vector<Token>& t = r.t();
    QStringList nomi;
    int massimo = 0;
    QHash<QString, int> nominati;
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.tipo != Token::Parametro || !r.attivo(i))
            continue;
        int n = 0;
        QString nome;
        if (k.testo == QLatin1String("?")) {
            n = ++massimo;
        } else if (k.testo[0] == QLatin1Char(':')) {
            nome = k.testo;
            n = nominati.value(nome);
            if (n == 0)
                nominati.insert(nome, n = ++massimo);
        } else {
            n = k.testo.mid(1).toInt();
            massimo = std::max(massimo, n);
        }
        r.sostituisci(i, QStringLiteral("$%1").arg(n));
        // A numbered parameter may jump past massimo, so the list is padded first to make nomi[n -
        // 1] valid.
        while (nomi.size() < massimo)
            nomi.append(QString());
        if (!nome.isEmpty())
            nomi[n - 1] = nome;
    }
    return nomi;
}

// Each active LIKE becomes ILIKE. The pattern, running from the token prossimo gives after LIKE to
// the last significant token before a boundary or before the level closes, is wrapped as
// "(pattern) ESCAPE ''". For example "a LIKE 'x%' AND b" becomes "a ILIKE ('x%') ESCAPE '' AND b".
// The check k > da lets the pattern's first token be a keyword such as CASE.
void like(Riscrittura& r)
{
    const std::vector<Token>& t = r.t();
    for (size_t i = 0; i < t.size(); ++i) {
        if (!r.attivo(i) || !t[i].parola("LIKE"))
            continue;
        r.sostituisci(i, QStringLiteral("ILIKE"));
        const int l = t[i].livello;
        const size_t da = prossimo(t, i + 1);
        size_t ultimo = nessuno;
        size_t k = da;
        for (; k < t.size(); ++k) {
            const Token& x = t[k];
            if (x.livello < l)
                break;
            if (x.livello == l && x.significativo() && k > da && confine(x))
                break;
            if (x.significativo())
                ultimo = k;
        }
        // No operand was found, so the text keeps ILIKE with no escape added.
        if (ultimo == nessuno)
            continue;
        if (k < t.size() && t[k].parola("ESCAPE"))
            continue;  // the text names its own escape
        r.primaDi(da, QStringLiteral("("));
        r.dopo(ultimo, QStringLiteral(") ESCAPE ''"));
    }
}

// ordini holds the ORDER BY terms, where NOMI cannot be translated. r.fatto skips COLLATE tokens
// already absorbed by an earlier comparison's rewrite.
void collate(Riscrittura& r, const std::vector<Tratto>& ordini)
{
    const std::vector<Token>& t = r.t();
    for (size_t i = 0; i < t.size(); ++i) {
        if (!r.attivo(i) || r.fatto(i) || !t[i].parola("COLLATE"))
            continue;
        const size_t n = prossimo(t, i + 1);
        if (n >= t.size())
            continue;
        if (t[n].parola("BINARY")) {
            r.sostituisci(n, QStringLiteral("\"C\""));
            continue;
        }
        if (!t[n].parola(Collazione::nome))
            continue;
        for (const Tratto& o : ordini)
            if (i >= o.da && i < o.a)
                nonTraducibile(QStringLiteral("COLLATE NOMI dentro un termine di ORDER BY"), r.sql());
        // Walks back to the parenthesis that opens this level. If MIN or MAX comes right before
        // it, the collation would change the result of an aggregate and cannot be translated.
        const int l = t[i].livello;
        // the function it stands in
        for (size_t p = i; p-- > 0;)
            if (t[p].livello == l - 1 && t[p].simbolo("(")) {
                size_t q = p;
                while (q > 0 && !t[q - 1].significativo())
                    --q;
                if (q > 0 && (t[q - 1].parola("MIN") || t[q - 1].parola("MAX")))
                    nonTraducibile(QStringLiteral("COLLATE NOMI dentro MIN o MAX"), r.sql());
                break;
            }
        // the comparison it belongs to: from token `p` by `passo` (-1 or +1)
        // to the end of the operand, the operator there if it orders
        auto operatore = [&](size_t p, int passo) -> size_t {
            for (; p < t.size() && t[p].livello >= l; p += size_t(passo)) {
                if (t[p].livello > l || !t[p].significativo())
                    continue;
                if (t[p].parola("BETWEEN"))
                    nonTraducibile(QStringLiteral("COLLATE NOMI in un BETWEEN"), r.sql());
                if (ordinamento(t[p]))
                    return p;
                if (confine(t[p]))
                    break;
            }
            return nessuno;
        };
        // Looks for the operator on the left of COLLATE first, then on the right after the
        // collation name. A BETWEEN met on either walk stops the translation.
        size_t op = i > 0 ? operatore(i - 1, -1) : nessuno;
        if (op == nessuno)
            op = operatore(n + 1, 1);
        if (op == nessuno) {
            r.sostituisci(n, QStringLiteral("\"C\""));  // equal under NOMI is equal text
            continue;
        }
        // (key, text) against (key, text)
        auto estremo = [&](size_t k) {
            return t[k].livello < l || (t[k].livello == l && confine(t[k]) && !t[k].parola("COLLATE"));
        };
        size_t da = op, a = op + 1;
        while (da > 0 && !estremo(da - 1))
            --da;
        while (a < t.size() && !estremo(a))
            ++a;
        const Tratto sinistra = stringi(t, {da, op}), destra = stringi(t, {op + 1, a});
        // Each side becomes (key(e), (e) COLLATE "C"). The row comparison orders by the key first,
        // and by the exact text when keys tie.
        auto lato = [&](Tratto x) {
            const QString e = r.rendi(x, true).trimmed();
            return QStringLiteral("(%1, (%2) COLLATE \"C\")").arg(chiave(e), e);
        };
        const QString nuovo = lato(sinistra) + QLatin1Char(' ') + t[op].testo + QLatin1Char(' ') + lato(destra);
        // Marks the COLLATE tokens the replacement swallows, so the outer loop does not rewrite
        // them a second time.
        for (size_t k = sinistra.da; k < destra.a; ++k)
            if (t[k].parola("COLLATE"))
                r.segnaFatto(k);
        r.sostituisci(Tratto{sinistra.da, destra.a}, nuovo);
    }
}

bool espandiStelle(Riscrittura& r, const Select& s, const QSet<QString>& assenti)
{
    bool tutte = true;
    for (const Select::Voce& v : s.elenco) {
        if (!v.stella)
            continue;
        QStringList colonne;
        bool ok = !s.unioniSpeciali && !s.fonti.empty();
        for (const Select::Fonte& f : s.fonti) {
            if (!v.tabellaStella.isEmpty() && f.nome.compare(v.tabellaStella, Qt::CaseInsensitive) != 0)
                continue;
            const DefTabella* def = f.tabella.isEmpty() ? nullptr : Schema::tabella(f.tabella);
            if (!def) {
                ok = false;
                break;
            }
            for (const DefCampo& c : def->campi)
                if (!assenti.contains((def->nome + QLatin1Char('.') + c.nome).toLower()))
                    colonne << f.nome + QLatin1Char('.') + c.nome;
        }
        if (ok && !colonne.isEmpty())
            r.sostituisci(v.espressione, colonne.join(QStringLiteral(", ")));
        else
            tutte = false;
    }
    return tutte;
}

// Returns the name and the schema origin of each output column. A star over an unknown source, or
// over special unions, makes the whole result empty, meaning not known. A bare column or
// table.column takes the schema's spelling when found, an alias always wins, and other expressions
// keep their original text with an empty origin.
Colonne colonne(const Riscrittura& r, const Select& s, const QSet<QString>& assenti)
{
    const std::vector<Token>& t = r.t();
    Colonne c;
    // the schema's table and column that `tabella`.`colonna` names (any source when `tabella` is empty)
    auto colonnaDi = [&](const QString& tabella, const QString& colonna) -> std::pair<QString, QString> {
        for (const Select::Fonte& f : s.fonti) {
            if (!tabella.isEmpty() && f.nome.compare(tabella, Qt::CaseInsensitive) != 0)
                continue;
            if (const DefTabella* def = f.tabella.isEmpty() ? nullptr : Schema::tabella(f.tabella)) {
                const int k = def->indice(colonna);
                if (k >= 0)
                    return {def->nome, def->campi[k].nome};
            }
        }
        return {};
    };
    for (const Select::Voce& v : s.elenco) {
        if (v.stella) {
            for (const Select::Fonte& f : s.fonti) {
                if (!v.tabellaStella.isEmpty() && f.nome.compare(v.tabellaStella, Qt::CaseInsensitive) != 0)
                    continue;
                const DefTabella* def = f.tabella.isEmpty() ? nullptr : Schema::tabella(f.tabella);
                if (!def || s.unioniSpeciali)
                    return {};  // not known
                for (const DefCampo& k : def->campi) {
                    if (assenti.contains((def->nome + QLatin1Char('.') + k.nome).toLower()))
                        continue;
                    c.nomi << k.nome;
                    c.origini.append({def->nome, k.nome});
                }
            }
            continue;
        }
        std::vector<size_t> x;
        for (size_t i = v.espressione.da; i < v.espressione.a; ++i)
            if (t[i].significativo())
                x.push_back(i);
        std::pair<QString, QString> origine;
        QString nome = r.originale(v.espressione);
        if (x.size() == 1 && (t[x[0]].tipo == Token::Parola || t[x[0]].tipo == Token::Citato) && !riservata(t[x[0]])) {
            origine = colonnaDi(QString(), nomeLetto(t[x[0]]));
            nome = origine.second.isEmpty() ? nomeLetto(t[x[0]]) : origine.second;
        } else if (x.size() == 3 && t[x[1]].simbolo(".") && t[x[2]].tipo != Token::Simbolo) {
            origine = colonnaDi(nomeLetto(t[x[0]]), nomeLetto(t[x[2]]));
            nome = origine.second.isEmpty() ? nomeLetto(t[x[2]]) : origine.second;
        }
        c.nomi << (v.alias != nessuno ? nomeLetto(t[v.alias]) : nome);
        c.origini.append(origine);
    }
    return c;
}


// Builds the CREATE FUNCTION for the names key from Collazione::chiave of each code point in the
// listed ranges. A key of one character goes into translate, a longer key into a replace, and an
// empty key marks the character for deletion.
QString creaFunzioneNomi()
{
    // Each character whose key is not itself: dropped, one character, or two.
    QString da, a, cancellati;
    QMap<QString, QString> sostituzioni;
    const std::pair<char32_t, char32_t> blocchi[] = {{0x01, 0x24F}, {0x370, 0x52F}, {0x1E00, 0x1EFF}, {0x2018, 0x2019}};
    for (const auto& [primo, ultimo] : blocchi)
        for (char32_t c = primo; c <= ultimo; ++c) {
            const QString ch = QString::fromUcs4(&c, 1);
            const QString k = Collazione::chiave(ch);
            if (k == ch)
                continue;
            if (k.isEmpty())
                cancellati += ch;
            else if (k.size() == 1)
                da += ch, a += k;
            else
                sostituzioni.insert(ch, k);
        }
    // The replace calls are nested inside translate, so they run first and translate also acts on
    // the characters they produce.
    QString lento = QStringLiteral("t");
    for (auto it = sostituzioni.cbegin(); it != sostituzioni.cend(); ++it)
        lento = QStringLiteral("replace(%1, %2, %3)").arg(lento, LetteraleSql(it.key()), LetteraleSql(it.value()));
    // The deleted characters come after all the mapped ones, so they have no counterpart in `a`
    // and translate drops them.
    lento = QStringLiteral("translate(%1, %2, %3)").arg(lento, LetteraleSql(da + cancellati), LetteraleSql(a));
    // Most names are upper-case ASCII, which is its own key, or ASCII with
    // some lower case or apostrophes: only the rest walks the long table.
    QString asciiDa, asciiA;
    // In the all-ASCII branch, lower case maps to upper case. The apostrophe and backquote
    // appended to asciiDa have no counterpart, so they are dropped.
    for (char c = 'a'; c <= 'z'; ++c)
        asciiDa += QLatin1Char(c), asciiA += QLatin1Char(char(c - 32));
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1(t text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ "
               "SELECT CASE WHEN t !~ '[^\\x01-\\x26\\x28-\\x5f\\x7b-\\x7f]' THEN t "
               "WHEN t !~ '[^\\x01-\\x7f]' THEN translate(t, %2, %3) "
               "ELSE %4 END $f$")
        .arg(QLatin1String(funzioneNomi), LetteraleSql(asciiDa + QStringLiteral("'`")), LetteraleSql(asciiA), lento);
}

}  // namespace DialettoPostgres

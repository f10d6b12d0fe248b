#include "TraduzioneSql.h"

#include "Collazione.h"
#include "DialettoPostgres.h"
#include "Errore.h"
#include "Schema.h"
#include "TestoSql.h"

#include <algorithm>
#include <optional>

namespace TraduzioneSql {

namespace {

using namespace TestoSql;

bool colonnaDeiNomi(const QString& nome)
{
    for (const char* n : {"Denominazione", "Cognome", "Nome"})
        if (nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A name as the engine reads it: a quoted one without its quotes.
QString nomeLetto(const Token& k)
{
    if (k.tipo != Token::Citato)
        return k.testo;
    QString s = k.testo.mid(1, k.testo.size() - 2);
    s.replace(QLatin1String("\"\""), QLatin1String("\""));
    return s;
}

QString normalizzato(QString s)
{
    s.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r'));
    return s.toLower();
}

[[noreturn]] void nonTraducibile(const QString& perche, const QString& sql)
{
    throw Errore(QStringLiteral("Il testo SQL non si può eseguire sul server PostgreSQL come sul database locale (%1): "
                                "\"%2\"")
                     .arg(perche, sql.simplified()));
}

// One term of an ORDER BY.
struct Termine {
    Tratto tutto;
    Tratto espressione;          // without COLLATE, ASC/DESC and NULLS
    size_t collate = nessuno;    // the word COLLATE
    QString verso;               // ASC, DESC or empty
    Tratto nulli;                // NULLS FIRST or LAST, as written
    bool nomi = false;           // in the order of names
    Tratto sorgente;             // what the key of the name is taken from
    size_t fonteRowid = nessuno; // the source whose rowid the term is
};

class Traduttore {
public:
    Traduttore(const QString& sql, Dialetto d)
        : sql_(sql), t_(dividi(sql)), d_(d), sost_(t_.size()), prima_(t_.size()), dopo_(t_.size()),
          fatto_(t_.size(), false), attivo_(t_.size(), false)
    {
    }

    Traduzione esegui()
    {
        Traduzione r;
        segnaAttivi();
        if (server()) {
            for (const Token& k : t_)
                if (k.tipo == Token::Parola && !r.nomi.contains(k.testo.toLower()))
                    r.nomi.insert(k.testo.toLower(), k.testo);  // the first spelling is the one kept
            parametri(r);
            like();
        }
        eliminaStella();
        const std::vector<Select> tutte = selects(t_);
        // the statement's own SELECT: the first at depth 0 of a text that begins with it
        size_t principale = nessuno;
        const size_t primo = prossimo(t_, 0);
        if (primo < t_.size() && t_[primo].parola("SELECT"))
            principale = primo;
        for (const Select& s : tutte)
            if (attivo_[s.inizio])
                riscrivi(s, s.inizio == principale, r);
        if (server())
            collate();
        for (size_t i = 0; i < t_.size(); ++i)
            r.testo += prima_[i] + (sost_[i] ? *sost_[i] : t_[i].testo) + dopo_[i];
        return r;
    }

private:
    bool server() const { return d_ == Dialetto::Postgres; }

    // Only SELECT, INSERT, UPDATE and DELETE are translated: the tokens of
    // other statements (the schema's, a trigger's body) stay as they are.
    void segnaAttivi()
    {
        size_t inizio = 0;
        for (size_t i = 0; i <= t_.size(); ++i) {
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

    // The text of [da, a) as translated so far; without "COLLATE NOMI" when asked.
    QString rendi(Tratto r, bool senzaNomi = false) const
    {
        QString s;
        for (size_t i = r.da; i < r.a; ++i) {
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
    QString originale(Tratto r) const
    {
        QString s;
        for (size_t i = r.da; i < r.a; ++i)
            s += t_[i].testo;
        return s;
    }
    void sostituisci(Tratto r, const QString& testo)
    {
        for (size_t i = r.da; i < r.a; ++i) {
            sost_[i] = i == r.da ? testo : QString();
            prima_[i].clear();
            dopo_[i].clear();
        }
    }
    // Text to stand before token k of SELECT s: after the last significant
    // token before it, so that a comment between never swallows it.
    void inserisciPrima(const Select& s, size_t k, const QString& testo)
    {
        size_t u = k;
        while (u > s.inizio && !t_[u - 1].significativo())
            --u;
        dopo_[u - 1] += testo;
    }

    void parametri(Traduzione& r)
    {
        // numbered as the embedded engine numbers them: "?" the next number,
        // "?NNN" that number, a name the next number at its first appearance
        int massimo = 0;
        QHash<QString, int> nominati;
        for (size_t i = 0; i < t_.size(); ++i) {
            const Token& k = t_[i];
            if (k.tipo != Token::Parametro || !attivo_[i])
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
            sost_[i] = QStringLiteral("$%1").arg(n);
            while (r.parametri.size() < massimo)
                r.parametri.append(QString());
            if (!nome.isEmpty())
                r.parametri[n - 1] = nome;
        }
    }

    void eliminaStella()
    {
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!attivo_[i] || !t_[i].parola("DELETE"))
                continue;
            const size_t j = prossimo(t_, i + 1);
            if (j < t_.size() && t_[j].simbolo("*") && prossimo(t_, j + 1) < t_.size() &&
                t_[prossimo(t_, j + 1)].parola("FROM")) {
                sost_[j] = QString();
                if (j + 1 < t_.size() && t_[j + 1].tipo == Token::Spazio)
                    sost_[j + 1] = QString();
            }
        }
    }

    // Where an operand of a comparison or a LIKE pattern ends.
    static bool confine(const Token& k)
    {
        static const char* const parole[] = {"AND",    "OR",     "NOT",   "ESCAPE", "THEN",  "ELSE",  "END",
                                              "WHEN",   "CASE",   "ORDER", "GROUP",  "HAVING", "LIMIT", "OFFSET",
                                              "UNION",  "INTERSECT", "EXCEPT", "FROM", "WHERE", "IS",   "IN",
                                              "BETWEEN", "LIKE",  "ON",    "JOIN",   "SELECT", "ASC",   "DESC",
                                              "SET",    "VALUES", "COLLATE", "LEFT", "INNER", "CROSS", "BY"};
        static const char* const simboli[] = {",", ";", "=", "==", "<", ">", "<=", ">=", "<>", "!="};
        return std::any_of(std::begin(parole), std::end(parole), [&](const char* p) { return k.parola(p); }) ||
               std::any_of(std::begin(simboli), std::end(simboli), [&](const char* p) { return k.simbolo(p); });
    }

    // LIKE as on the embedded engine: ASCII letters in any case, no escape.
    void like()
    {
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!attivo_[i] || !t_[i].parola("LIKE"))
                continue;
            sost_[i] = QStringLiteral("ILIKE");
            const int l = t_[i].livello;
            const size_t da = prossimo(t_, i + 1);
            size_t ultimo = nessuno;
            size_t k = da;
            for (; k < t_.size(); ++k) {
                const Token& x = t_[k];
                if (x.livello < l)
                    break;
                if (x.livello == l && x.significativo() && k > da && confine(x))
                    break;
                if (x.significativo())
                    ultimo = k;
            }
            if (ultimo == nessuno)
                continue;
            if (k < t_.size() && t_[k].parola("ESCAPE"))
                continue;  // the text names its own escape
            prima_[da] = QLatin1Char('(') + prima_[da];
            dopo_[ultimo] += QStringLiteral(") ESCAPE ''");
        }
    }

    // Does the expression name a column of the order of names? `sorgente`:
    // what its key is computed from (an alias's own expression).
    bool nomeColonna(const Select& s, Tratto e, Tratto& sorgente) const
    {
        sorgente = e;
        std::vector<size_t> x;
        for (size_t i = e.da; i < e.a; ++i)
            if (t_[i].significativo())
                x.push_back(i);
        if (x.size() == 3 && t_[x[1]].simbolo(".") && t_[x[2]].tipo == Token::Parola)
            return colonnaDeiNomi(t_[x[2]].testo);
        if (x.size() != 1 || t_[x[0]].tipo != Token::Parola || riservata(t_[x[0]]))
            return false;
        for (const Select::Voce& v : s.elenco)
            if (v.alias != nessuno && nomeLetto(t_[v.alias]).compare(t_[x[0]].testo, Qt::CaseInsensitive) == 0) {
                // an alias stands for its expression
                Tratto interno;
                sorgente = v.espressione;
                std::vector<size_t> y;
                for (size_t i = v.espressione.da; i < v.espressione.a; ++i)
                    if (t_[i].significativo())
                        y.push_back(i);
                if (y.size() == 1 && t_[y[0]].tipo == Token::Parola)
                    return colonnaDeiNomi(t_[y[0]].testo);
                if (y.size() == 3 && t_[y[1]].simbolo(".") && t_[y[2]].tipo == Token::Parola)
                    return colonnaDeiNomi(t_[y[2]].testo);
                return false;
            }
        return colonnaDeiNomi(t_[x[0]].testo);
    }

    Termine termine(const Select& s, Tratto r) const
    {
        Termine t;
        t.tutto = r;
        std::vector<size_t> x;
        for (size_t i = r.da; i < r.a; ++i)
            if (t_[i].significativo())
                x.push_back(i);
        if (x.size() >= 3 && t_[x[x.size() - 2]].parola("NULLS")) {
            t.nulli = {x[x.size() - 2], r.a};
            x.resize(x.size() - 2);
        }
        if (x.size() >= 2 && (t_[x.back()].parola("ASC") || t_[x.back()].parola("DESC"))) {
            t.verso = t_[x.back()].testo.toUpper();
            x.pop_back();
        }
        bool nomiEspliciti = false;
        if (x.size() >= 3 && t_[x[x.size() - 2]].parola("COLLATE")) {
            t.collate = x[x.size() - 2];
            nomiEspliciti = t_[x.back()].parola(Collazione::nome);
            x.resize(x.size() - 2);
        }
        t.espressione = stringi(t_, {r.da, x.empty() ? r.da : x.back() + 1});
        t.sorgente = t.espressione;
        if (t.collate != nessuno) {
            t.nomi = nomiEspliciti;
            if (nomiEspliciti)
                nomeColonna(s, t.espressione, t.sorgente);  // an alias still stands for its expression
        } else {
            t.nomi = nomeColonna(s, t.espressione, t.sorgente);
        }
        // the rowid of one of the sources
        if (x.size() == 1 && t_[x[0]].parola("rowid") && s.fonti.size() == 1)
            t.fonteRowid = 0;
        if (x.size() == 3 && t_[x[1]].simbolo(".") && t_[x[2]].parola("rowid"))
            for (size_t f = 0; f < s.fonti.size(); ++f)
                if (s.fonti[f].nome.compare(nomeLetto(t_[x[0]]), Qt::CaseInsensitive) == 0)
                    t.fonteRowid = f;
        return t;
    }

    QString chiave(const QString& x) const { return QStringLiteral("%1(%2)").arg(QLatin1String(DialettoPostgres::funzioneNomi), x); }

    // One term of an ORDER BY as this engine reads it.
    void applica(const Termine& t)
    {
        if (!server()) {
            if (t.nomi && t.collate == nessuno)
                dopo_[t.espressione.a - 1] += QStringLiteral(" COLLATE ") + QLatin1String(Collazione::nome);
            return;
        }
        const QString nulli = !t.nulli.vuoto()
                                  ? QLatin1Char(' ') + rendi(t.nulli)
                                  : (t.verso == QLatin1String("DESC") ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
        const QString coda = (t.verso.isEmpty() ? QString() : QLatin1Char(' ') + t.verso) + nulli;
        if (t.nomi) {
            if (t.collate != nessuno)
                fatto_[t.collate] = true;
            sostituisci(t.tutto, chiave(rendi(t.sorgente, true)) + coda + QStringLiteral(", ") + rendi(t.espressione, true) + coda);
        } else if (t.nulli.vuoto()) {
            dopo_[t.tutto.a - 1] += nulli;
        }
    }

    // "*" as the columns of the tables (the server's tables also hold rowid).
    void espandiStelle(const Select& s, bool principale, Traduzione& r)
    {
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
                    colonne << f.nome + QLatin1Char('.') + c.nome;
            }
            if (ok && !colonne.isEmpty())
                sostituisci(v.espressione, colonne.join(QStringLiteral(", ")));
            else if (principale)
                r.nascondiRowid = true;
        }
    }

    // The names of the result columns as the embedded engine gives them (an
    // alias as written, a table's column as the schema spells it, an
    // expression as its text), and the table column each comes from.
    void colonne(const Select& s, Traduzione& r) const
    {
        QStringList nomi;
        QList<std::pair<QString, QString>> origini;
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
                        return;  // not known
                    for (const DefCampo& c : def->campi) {
                        nomi << c.nome;
                        origini.append({def->nome, c.nome});
                    }
                }
                continue;
            }
            std::vector<size_t> x;
            for (size_t i = v.espressione.da; i < v.espressione.a; ++i)
                if (t_[i].significativo())
                    x.push_back(i);
            std::pair<QString, QString> origine;
            QString nome = originale(v.espressione);
            if (x.size() == 1 && (t_[x[0]].tipo == Token::Parola || t_[x[0]].tipo == Token::Citato) && !riservata(t_[x[0]])) {
                origine = colonnaDi(QString(), nomeLetto(t_[x[0]]));
                nome = origine.second.isEmpty() ? nomeLetto(t_[x[0]]) : origine.second;
            } else if (x.size() == 3 && t_[x[1]].simbolo(".") && t_[x[2]].tipo != Token::Simbolo) {
                origine = colonnaDi(nomeLetto(t_[x[0]]), nomeLetto(t_[x[2]]));
                nome = origine.second.isEmpty() ? nomeLetto(t_[x[2]]) : origine.second;
            }
            nomi << (v.alias != nessuno ? nomeLetto(t_[v.alias]) : nome);
            origini.append(origine);
        }
        r.colonne = nomi;
        r.origini = origini;
    }

    void riscrivi(const Select& s, bool principale, Traduzione& r)
    {
        std::vector<Termine> termini;
        for (const Tratto& x : s.ordine) {
            termini.push_back(termine(s, x));
            ordini_.push_back(x);
        }
        const bool chiavi = server() && std::any_of(termini.begin(), termini.end(), [](const Termine& t) { return t.nomi; });
        if (server() && principale)
            colonne(s, r);
        if (s.composta) {
            // ORDER BY of a UNION names its result columns only: no key, no
            // rowid can be added there
            if (chiavi)
                nonTraducibile(QStringLiteral("una UNION ordinata per nome"), sql_);
            for (const Termine& t : termini)
                applica(t);
            return;
        }
        const bool stella = std::any_of(s.elenco.begin(), s.elenco.end(), [](const Select::Voce& v) { return v.stella; });
        if (server())
            espandiStelle(s, principale, r);
        QStringList posizioni;
        for (size_t i = 1; i <= s.elenco.size(); ++i)
            posizioni << QString::number(i);

        // what breaks the ties
        const bool ordinata = principale || s.orderBy != nessuno || s.limit != nessuno;
        bool totale = true;
        bool distinctComeGruppi = false;
        QStringList spareggi;
        if (ordinata) {
            if (s.groupBy != nessuno) {
                for (const Tratto& g : s.gruppi) {
                    const QString testo = rendi(g);
                    const bool presente = std::any_of(termini.begin(), termini.end(), [&](const Termine& t) {
                        return normalizzato(rendi(t.espressione)) == normalizzato(testo);
                    });
                    if (!presente)
                        spareggi << testo;
                }
            } else if (s.aggregati) {
                // one row
            } else if (s.distinct != nessuno) {
                if (stella) {
                    totale = false;
                } else {
                    QStringList primi;  // the first stored occurrence of each row
                    for (const Select::Fonte& f : s.fonti)
                        if (!f.tabella.isEmpty() && Schema::tabella(f.tabella))
                            primi << QStringLiteral("MIN(%1.rowid)").arg(f.nome);
                    if (s.orderBy == nessuno && !primi.isEmpty()) {
                        distinctComeGruppi = true;
                        spareggi << primi;
                    }
                    spareggi << posizioni;
                }
            } else if (s.from != nessuno) {
                for (size_t f = 0; f < s.fonti.size(); ++f) {
                    if (s.fonti[f].tabella.isEmpty() || !Schema::tabella(s.fonti[f].tabella)) {
                        totale = false;
                        continue;
                    }
                    if (std::none_of(termini.begin(), termini.end(), [&](const Termine& t) { return t.fonteRowid == f; }))
                        spareggi << s.fonti[f].nome + QStringLiteral(".rowid");
                }
            }
        }
        if (chiavi && s.distinct != nessuno && !distinctComeGruppi) {
            // the server sorts a DISTINCT only by what it shows: as GROUP BY,
            // the same rows, the key may be computed from them
            if (stella || s.aggregati || s.groupBy != nessuno)
                nonTraducibile(QStringLiteral("un DISTINCT ordinato per nome"), sql_);
            distinctComeGruppi = true;
        }
        for (const Termine& t : termini)
            applica(t);
        if (server())
            for (QString& x : spareggi)
                x += QStringLiteral(" NULLS FIRST");
        QString gruppi;
        if (distinctComeGruppi) {
            sost_[s.distinct] = QString();
            if (s.distinct + 1 < t_.size() && t_[s.distinct + 1].tipo == Token::Spazio)
                sost_[s.distinct + 1] = QString();
            gruppi = QStringLiteral(" GROUP BY ") + posizioni.join(QStringLiteral(", "));
        }
        const size_t coda = s.limit != nessuno ? s.limit : s.fine;
        if (s.orderBy != nessuno && !s.ordine.empty()) {
            if (!gruppi.isEmpty())
                inserisciPrima(s, s.orderBy, gruppi);
            if (!spareggi.isEmpty())
                dopo_[s.ordine.back().a - 1] += QStringLiteral(", ") + spareggi.join(QStringLiteral(", "));
        } else {
            QString nuovo = gruppi;
            if (!spareggi.isEmpty())
                nuovo += QStringLiteral(" ORDER BY ") + spareggi.join(QStringLiteral(", "));
            if (!nuovo.isEmpty())
                inserisciPrima(s, coda, nuovo);
        }
        if (principale)
            r.ordinata = ordinata && totale;
    }

    // COLLATE outside the terms of an ORDER BY: NOMI compares as the order of
    // names where the comparison orders (<, <=, >, >=), and as the exact text
    // elsewhere; BINARY is the exact text.
    void collate()
    {
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!attivo_[i] || fatto_[i] || !t_[i].parola("COLLATE"))
                continue;
            const size_t n = prossimo(t_, i + 1);
            if (n >= t_.size())
                continue;
            if (t_[n].parola("BINARY")) {
                sost_[n] = QStringLiteral("\"C\"");
                continue;
            }
            if (!t_[n].parola(Collazione::nome))
                continue;
            for (const Tratto& o : ordini_)
                if (i >= o.da && i < o.a)
                    nonTraducibile(QStringLiteral("COLLATE NOMI dentro un termine di ORDER BY"), sql_);
            const int l = t_[i].livello;
            // the function it stands in
            for (size_t p = i; p-- > 0;)
                if (t_[p].livello == l - 1 && t_[p].simbolo("(")) {
                    const size_t f = [&] {
                        size_t q = p;
                        while (q > 0 && !t_[q - 1].significativo())
                            --q;
                        return q > 0 ? q - 1 : nessuno;
                    }();
                    if (f != nessuno && (t_[f].parola("MIN") || t_[f].parola("MAX")))
                        nonTraducibile(QStringLiteral("COLLATE NOMI dentro MIN o MAX"), sql_);
                    break;
                }
            // the comparison it belongs to
            auto ordinamento = [](const Token& k) {
                return k.simbolo("<") || k.simbolo("<=") || k.simbolo(">") || k.simbolo(">=");
            };
            // from token `p` by `passo` (-1 or +1) to the end of the operand: the operator there, if it orders
            auto operatore = [&](size_t p, int passo) -> size_t {
                for (; p < t_.size() && t_[p].livello >= l; p += size_t(passo)) {
                    if (t_[p].livello > l || !t_[p].significativo())
                        continue;
                    if (t_[p].parola("BETWEEN"))
                        nonTraducibile(QStringLiteral("COLLATE NOMI in un BETWEEN"), sql_);
                    if (ordinamento(t_[p]))
                        return p;
                    if (confine(t_[p]))
                        break;
                }
                return nessuno;
            };
            size_t op = i > 0 ? operatore(i - 1, -1) : nessuno;
            if (op == nessuno)
                op = operatore(n + 1, 1);
            if (op == nessuno) {
                sost_[n] = QStringLiteral("\"C\"");  // equal under NOMI is equal text
                continue;
            }
            auto estremo = [&](size_t k) { return t_[k].livello < l || (t_[k].livello == l && confine(t_[k]) && !t_[k].parola("COLLATE")); };
            size_t da = op, a = op + 1;
            while (da > 0 && !estremo(da - 1))
                --da;
            while (a < t_.size() && !estremo(a))
                ++a;
            const Tratto sinistra = stringi(t_, {da, op}), destra = stringi(t_, {op + 1, a});
            auto lato = [&](Tratto x) {
                const QString e = rendi(x, true).trimmed();
                return QStringLiteral("(%1, (%2) COLLATE \"C\")").arg(chiave(e), e);
            };
            const QString nuovo = lato(sinistra) + QLatin1Char(' ') + t_[op].testo + QLatin1Char(' ') + lato(destra);
            for (size_t k = sinistra.da; k < destra.a; ++k)
                if (t_[k].parola("COLLATE"))
                    fatto_[k] = true;
            sostituisci({sinistra.da, destra.a}, nuovo);
        }
    }

    QString sql_;
    std::vector<Token> t_;
    Dialetto d_;
    std::vector<std::optional<QString>> sost_;
    std::vector<QString> prima_, dopo_;
    std::vector<bool> fatto_, attivo_;
    std::vector<Tratto> ordini_;  // every term of every ORDER BY
};

}  // namespace

Traduzione traduci(const QString& sql, Dialetto d) { return Traduttore(sql, d).esegui(); }

}  // namespace TraduzioneSql

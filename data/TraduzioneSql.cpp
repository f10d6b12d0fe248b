#include "TraduzioneSql.h"

#include "Collazione.h"
#include "DialettoPostgres.h"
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

QString normalizzato(QString s)
{
    s.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r'));
    return s.toLower();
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
    Traduttore(const QString& sql, Dialetto d, const ColonneAssenti& assenti)
        : r_(sql), t_(r_.t()), d_(d), assenti_(assenti)
    {
    }

    Traduzione esegui()
    {
        Traduzione r;
        if (server()) {
            for (const Token& k : t_)
                if (k.tipo == Token::Parola && !r.nomi.contains(k.testo.toLower()))
                    r.nomi.insert(k.testo.toLower(), k.testo);  // the first spelling is the one kept
            r.parametri = DialettoPostgres::parametri(r_);
            DialettoPostgres::like(r_);
        }
        eliminaStella();
        // the statement's own SELECT: the first at depth 0 of a text that begins with it
        const size_t primo = prossimo(t_, 0);
        const size_t principale = primo < t_.size() && t_[primo].parola("SELECT") ? primo : nessuno;
        for (const Select& s : selects(t_))
            if (r_.attivo(s.inizio))
                riscrivi(s, s.inizio == principale, r);
        if (server())
            DialettoPostgres::collate(r_, ordini_);
        r.testo = r_.testo();
        return r;
    }

private:
    bool server() const { return d_ == Dialetto::Postgres; }

    // The original engine's "DELETE * FROM".
    void eliminaStella()
    {
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!r_.attivo(i) || !t_[i].parola("DELETE"))
                continue;
            const size_t j = prossimo(t_, i + 1);
            if (j < t_.size() && t_[j].simbolo("*") && prossimo(t_, j + 1) < t_.size() && t_[prossimo(t_, j + 1)].parola("FROM")) {
                r_.sostituisci(j, QString());
                if (j + 1 < t_.size() && t_[j + 1].tipo == Token::Spazio)
                    r_.sostituisci(j + 1, QString());
            }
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

    // One term of an ORDER BY as this engine reads it.
    void applica(const Termine& t)
    {
        if (!server()) {
            if (t.nomi && t.collate == nessuno)
                r_.dopo(t.espressione.a - 1, QStringLiteral(" COLLATE ") + QLatin1String(Collazione::nome));
            return;
        }
        const QString nulli = !t.nulli.vuoto()
                                  ? QLatin1Char(' ') + r_.rendi(t.nulli)
                                  : (t.verso == QLatin1String("DESC") ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
        const QString coda = (t.verso.isEmpty() ? QString() : QLatin1Char(' ') + t.verso) + nulli;
        if (t.nomi) {
            if (t.collate != nessuno)
                r_.segnaFatto(t.collate);
            r_.sostituisci(t.tutto, DialettoPostgres::chiave(r_.rendi(t.sorgente, true)) + coda + QStringLiteral(", ") +
                                        r_.rendi(t.espressione, true) + coda);
        } else if (t.nulli.vuoto()) {
            r_.dopo(t.tutto.a - 1, nulli);
        }
    }

    // The item of the select list that shows column `colonna` of the first
    // source (or -1).
    int voceColonna(const Select& s, const QString& colonna) const
    {
        for (size_t i = 0; i < s.elenco.size(); ++i) {
            const Tratto e = s.elenco[i].espressione;
            std::vector<size_t> x;
            for (size_t k = e.da; k < e.a; ++k)
                if (t_[k].significativo())
                    x.push_back(k);
            const bool colonnaPrima =
                (x.size() == 1 && t_[x[0]].tipo == Token::Parola) ||
                (x.size() == 3 && t_[x[1]].simbolo(".") &&
                 nomeLetto(t_[x[0]]).compare(s.fonti.front().nome, Qt::CaseInsensitive) == 0);
            if (colonnaPrima && nomeLetto(t_[x.back()]).compare(colonna, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    // `FROM A LEFT [OUTER] JOIN T ON A.x = T.k` (either side first), the
    // columns of T shown only as whole items of the select list with an
    // alias, T and its columns named nowhere else, x and k texts: the join
    // leaves the text, each item shows A.x instead (Consultazione).
    Consultazione consultazione(const Select& s)
    {
        if (s.composta || s.fonti.size() != 2 || s.unioniSpeciali || s.aggregati || s.groupBy != nessuno)
            return {};
        const DefTabella* a = Schema::tabella(s.fonti[0].tabella);
        const DefTabella* t = Schema::tabella(s.fonti[1].tabella);
        if (!a || !t || a == t)
            return {};
        size_t fine = s.fine;
        for (size_t k : {s.where, s.groupBy, s.having, s.orderBy, s.limit})
            fine = std::min(fine, k);
        std::vector<size_t> x;  // the significant tokens of the FROM clause
        for (size_t k = s.from; k < fine; ++k)
            if (t_[k].significativo())
                x.push_back(k);
        auto nome = [&](size_t i, const QString& n) {
            return i < x.size() && (t_[x[i]].tipo == Token::Parola || t_[x[i]].tipo == Token::Citato) &&
                   nomeLetto(t_[x[i]]).compare(n, Qt::CaseInsensitive) == 0;
        };
        auto parola = [&](size_t i, const char* p) { return i < x.size() && t_[x[i]].parola(p); };
        size_t i = 1;  // after FROM
        if (!nome(i++, s.fonti[0].tabella))
            return {};
        if (parola(i, "AS"))
            ++i;
        if (s.fonti[0].nome.compare(s.fonti[0].tabella, Qt::CaseInsensitive) != 0 && !nome(i++, s.fonti[0].nome))
            return {};
        const size_t sinistra = i;
        if (!parola(i++, "LEFT"))
            return {};
        if (parola(i, "OUTER"))
            ++i;
        if (!parola(i++, "JOIN") || !nome(i++, s.fonti[1].tabella))
            return {};
        if (parola(i, "AS"))
            ++i;
        if (s.fonti[1].nome.compare(s.fonti[1].tabella, Qt::CaseInsensitive) != 0 && !nome(i++, s.fonti[1].nome))
            return {};
        if (!parola(i++, "ON") || i + 7 != x.size())
            return {};
        // the two sides of the condition: source.column = source.column
        auto lato = [&](size_t k, QString& fonte, QString& colonna) {
            if (!t_[x[k + 1]].simbolo(".") || t_[x[k]].tipo != Token::Parola || t_[x[k + 2]].tipo != Token::Parola)
                return false;
            fonte = nomeLetto(t_[x[k]]);
            colonna = nomeLetto(t_[x[k + 2]]);
            return true;
        };
        QString f1, c1, f2, c2;
        if (!lato(i, f1, c1) || !t_[x[i + 3]].simbolo("=") || !lato(i + 4, f2, c2))
            return {};
        const QString& nomeA = s.fonti[0].nome;
        const QString& nomeT = s.fonti[1].nome;
        if (f1.compare(nomeT, Qt::CaseInsensitive) == 0) {
            std::swap(f1, f2);
            std::swap(c1, c2);
        }
        if (f1.compare(nomeA, Qt::CaseInsensitive) != 0 || f2.compare(nomeT, Qt::CaseInsensitive) != 0)
            return {};
        const int ca = a->indice(c1), ct = t->indice(c2);
        if (ca < 0 || ct < 0 || !a->campi[ca].testuale() || !t->campi[ct].testuale())
            return {};
        Tratto join{x[sinistra], x.back() + 1};
        if (join.da > 0 && t_[join.da - 1].tipo == Token::Spazio)
            --join.da;

        // the items that show a column of T
        Consultazione c;
        c.tabella = t->nome;
        c.chiaveTabella = t->campi[ct].nome;
        std::vector<Tratto> voci;
        for (size_t v = 0; v < s.elenco.size(); ++v) {
            const Tratto e = stringi(t_, s.elenco[v].espressione);
            std::vector<size_t> y;
            for (size_t k = e.da; k < e.a; ++k)
                if (t_[k].significativo())
                    y.push_back(k);
            if (y.size() != 3 || !t_[y[1]].simbolo(".") || t_[y[0]].tipo != Token::Parola ||
                nomeLetto(t_[y[0]]).compare(nomeT, Qt::CaseInsensitive) != 0)
                continue;
            const int k = t->indice(nomeLetto(t_[y[2]]));
            if (s.elenco[v].stella || s.elenco[v].alias == nessuno || k < 0 || !t->campi[k].testuale())
                return {};
            c.colonne.emplace_back(int(v), t->campi[k].nome);
            voci.push_back(e);
        }
        if (c.colonne.empty())
            return {};
        // T named nowhere else, its columns never without a source (they might be T's)
        auto dentro = [](size_t k, const Tratto& r) { return k >= r.da && k < r.a; };
        for (size_t k = s.inizio; k < s.fine; ++k) {
            if (dentro(k, join) || std::any_of(voci.begin(), voci.end(), [&](const Tratto& r) { return dentro(k, r); }))
                continue;
            const Token& w = t_[k];
            if (w.tipo != Token::Parola && w.tipo != Token::Citato)
                continue;
            const QString n = nomeLetto(w);
            const size_t dopo = prossimo(t_, k + 1);
            const bool qualifica = dopo < t_.size() && t_[dopo].simbolo(".");
            bool qualificata = false;
            for (size_t j = k; j-- > s.inizio;)
                if (t_[j].significativo()) {
                    qualificata = t_[j].simbolo(".");
                    break;
                }
            if (qualifica ? n.compare(nomeT, Qt::CaseInsensitive) == 0 || n.compare(t->nome, Qt::CaseInsensitive) == 0
                          : !qualificata && t->indice(n) >= 0 && !riservata(w))
                return {};
        }
        // the text: the key in place of each item, no join
        const QString chiave = nomeA + QLatin1Char('.') + a->campi[ca].nome;
        for (const Tratto& e : voci)
            r_.sostituisci(e, chiave);
        r_.sostituisci(join, QString());
        return c;
    }

    // The item of the select list an ascending ORDER BY term shows, when the
    // term is a column of the first source (or -1).
    int voceCrescente(const Select& s, const Termine& t) const
    {
        if (s.fonti.empty() || !t.nulli.vuoto() || t.verso == QLatin1String("DESC"))
            return -1;
        std::vector<size_t> x;
        for (size_t k = t.sorgente.da; k < t.sorgente.a; ++k)
            if (t_[k].significativo())
                x.push_back(k);
        const bool colonna = (x.size() == 1 && t_[x[0]].tipo == Token::Parola) ||
                             (x.size() == 3 && t_[x[1]].simbolo(".") && t_[x[2]].tipo == Token::Parola &&
                              nomeLetto(t_[x[0]]).compare(s.fonti.front().nome, Qt::CaseInsensitive) == 0);
        return colonna ? voceColonna(s, t_[x.back()].testo) : -1;
    }

    // A DISTINCT ordered as an index of its first table: the positions that
    // go on along the index, and what the data layer completes.
    struct LungoLIndice {
        QStringList posizioni;
        Completamento completamento;
    };
    std::optional<LungoLIndice> lungoLIndice(const Select& s, const std::vector<Termine>& termini) const
    {
        if (s.fonti.empty() || s.fonti.front().tabella.isEmpty() || !Schema::tabella(s.fonti.front().tabella))
            return std::nullopt;
        const QString tabella = Schema::tabella(s.fonti.front().tabella)->nome;
        // each term a column of the first table shown in the list, ascending
        std::vector<int> voci;
        for (const Termine& t : termini) {
            const int v = voceCrescente(s, t);
            if (v < 0)
                return std::nullopt;
            voci.push_back(v);
        }
        for (const DefIndice& ix : Schema::indici()) {
            if (ix.tabella != tabella || ix.colonne.size() <= qsizetype(termini.size()))
                continue;
            bool inizia = true;
            for (size_t k = 0; k < termini.size() && inizia; ++k) {
                const Tratto e = s.elenco[size_t(voci[k])].espressione;
                inizia = ix.colonne[qsizetype(k)].nomi == termini[k].nomi &&
                         t_[stringi(t_, e).a - 1].testo.compare(ix.colonne[qsizetype(k)].nome, Qt::CaseInsensitive) == 0;
            }
            if (!inizia)
                continue;
            LungoLIndice l;
            l.completamento.uguali = voci;
            for (qsizetype k = qsizetype(termini.size()); k < ix.colonne.size(); ++k) {
                const int v = voceColonna(s, ix.colonne[k].nome);
                if (v < 0 || ix.colonne[k].nomi)
                    break;
                l.posizioni << QString::number(v + 1);
                l.completamento.uguali.push_back(v);
            }
            for (int v = 0; v < int(s.elenco.size()); ++v)
                if (std::find(l.completamento.uguali.begin(), l.completamento.uguali.end(), v) ==
                    l.completamento.uguali.end())
                    l.completamento.per.push_back(v);
            return l;
        }
        return std::nullopt;
    }

    void riscrivi(const Select& s, bool principale, Traduzione& r)
    {
        std::vector<Termine> termini;
        for (const Tratto& x : s.ordine) {
            termini.push_back(termine(s, x));
            ordini_.push_back(x);
        }
        const bool chiavi = server() && std::any_of(termini.begin(), termini.end(), [](const Termine& t) { return t.nomi; });
        if (server() && principale) {
            const DialettoPostgres::Colonne c = DialettoPostgres::colonne(r_, s, assenti_);
            r.colonne = c.nomi;
            r.origini = c.origini;
        }
        if (s.composta) {
            // ORDER BY of a UNION names its result columns only: no key, no
            // rowid can be added there
            if (chiavi)
                DialettoPostgres::nonTraducibile(QStringLiteral("una UNION ordinata per nome"), r_.sql());
            for (const Termine& t : termini)
                applica(t);
            return;
        }
        const bool stella = std::any_of(s.elenco.begin(), s.elenco.end(), [](const Select::Voce& v) { return v.stella; });
        if (server() && !DialettoPostgres::espandiStelle(r_, s, assenti_) && principale)
            r.nascondiRowid = true;
        QStringList posizioni;
        for (size_t i = 1; i <= s.elenco.size(); ++i)
            posizioni << QString::number(i);

        // what breaks the ties
        const bool ordinata = principale || s.orderBy != nessuno || s.limit != nessuno;
        bool totale = true;
        bool distinctComeGruppi = false;
        bool distinctNeiDati = false;
        QStringList spareggi;
        if (ordinata) {
            if (s.groupBy != nessuno) {
                for (const Tratto& g : s.gruppi) {
                    const QString testo = r_.rendi(g);
                    const bool presente = std::any_of(termini.begin(), termini.end(), [&](const Termine& t) {
                        return normalizzato(r_.rendi(t.espressione)) == normalizzato(testo);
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
                    const std::optional<LungoLIndice> indice =
                        s.orderBy != nessuno && principale ? lungoLIndice(s, termini) : std::nullopt;
                    if (indice) {
                        spareggi << indice->posizioni;
                        r.completamento = indice->completamento;
                        // The embedded engine would pass every row through a
                        // temporary tree for the DISTINCT, which costs more than
                        // the query: the rows come along the index, a repeated
                        // row within its run of ties, and the data layer drops it.
                        if (!server() && s.limit == nessuno) {
                            r.completamento.distinti = true;
                            distinctNeiDati = true;
                            // the rows are compared and ordered in the data layer,
                            // after it has looked them up
                            r.consultazione = consultazione(s);
                        }
                    } else {
                        spareggi << posizioni;
                    }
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
                DialettoPostgres::nonTraducibile(QStringLiteral("un DISTINCT ordinato per nome"), r_.sql());
            distinctComeGruppi = true;
        }
        for (const Termine& t : termini)
            applica(t);
        if (server())
            for (QString& x : spareggi)
                x += QStringLiteral(" NULLS FIRST");
        QString gruppi;
        if (distinctComeGruppi || distinctNeiDati) {
            r_.sostituisci(s.distinct, QString());
            if (s.distinct + 1 < t_.size() && t_[s.distinct + 1].tipo == Token::Spazio)
                r_.sostituisci(s.distinct + 1, QString());
        }
        if (distinctComeGruppi)
            gruppi = QStringLiteral(" GROUP BY ") + posizioni.join(QStringLiteral(", "));
        const size_t coda = s.limit != nessuno ? s.limit : s.fine;
        if (s.orderBy != nessuno && !s.ordine.empty()) {
            if (!gruppi.isEmpty())
                r_.inserisciPrima(s, s.orderBy, gruppi);
            if (!spareggi.isEmpty())
                r_.dopo(s.ordine.back().a - 1, QStringLiteral(", ") + spareggi.join(QStringLiteral(", ")));
        } else {
            QString nuovo = gruppi;
            if (!spareggi.isEmpty())
                nuovo += QStringLiteral(" ORDER BY ") + spareggi.join(QStringLiteral(", "));
            if (!nuovo.isEmpty())
                r_.inserisciPrima(s, coda, nuovo);
        }
        if (principale) {
            r.ordinata = ordinata && totale;
            // on the file only: the server's key of a name (chiave_nomi) keeps
            // characters the order of names upper-cases outside the alphabets
            // it covers, so its order is that order for those alone
            if (!server() && !termini.empty() && termini.front().nomi && termini.front().collate == nessuno)
                r.completamento.perNomi = voceCrescente(s, termini.front());
        }
    }

    Riscrittura r_;
    const std::vector<Token>& t_;
    Dialetto d_;
    std::vector<Tratto> ordini_;  // every term of every ORDER BY
    const ColonneAssenti& assenti_;
};

}  // namespace

Traduzione traduci(const QString& sql, Dialetto d, const ColonneAssenti& assenti)
{
    return Traduttore(sql, d, assenti).esegui();
}

void completa(const Completamento& c, size_t righe, const std::function<int(size_t, size_t, int)>& confronta,
              const std::function<void(size_t, const std::vector<size_t>&)>& ordina)
{
    if (c.per.empty())
        return;
    auto pari = [&](size_t a, size_t b) {
        return std::all_of(c.uguali.begin(), c.uguali.end(), [&](int k) { return confronta(a, b, k) == 0; });
    };
    for (size_t da = 0; da < righe;) {
        size_t a = da + 1;
        while (a < righe && pari(da, a))
            ++a;
        if (a - da > 1) {
            std::vector<size_t> ordine(a - da);
            for (size_t k = 0; k < ordine.size(); ++k)
                ordine[k] = da + k;
            std::stable_sort(ordine.begin(), ordine.end(), [&](size_t x, size_t y) {
                for (int k : c.per)
                    if (const int v = confronta(x, y, k))
                        return v < 0;
                return false;
            });
            ordina(da, ordine);
        }
        da = a;
    }
}

}  // namespace TraduzioneSql

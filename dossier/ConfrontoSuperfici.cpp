#include "ConfrontoSuperfici.h"

#include "Connessione.h"
#include "dmTabelle.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

qint32 Dichiarabile(qint32 totale)
{
    // 0.8 x n has a fractional part of .0, .2, .4, .6 or .8: double precision
    // rounds every four-byte value exactly as the exact product would.
    return qint32(std::llround(double(totale) * 0.8));
}

Confronto ConfrontoSuperfici(TdTabelle& d, const QString& codice, qint64 soggetto, qint32 ruolo)
{
    // Each unit counts once: an owner listed twice on a unit (two subject rows)
    // would otherwise add its surface twice and inflate the assessable surface.
    // The values are bound, so the text is the same for every owner and the
    // roll load, which runs it once per taxpayer, prepares it once.
    static const QStringList sql{
        QStringLiteral("SELECT SUM(Superficie) AS Totale FROM tUnImm1"),
        QStringLiteral("WHERE tUnImm1.Codice = :Codice"),
        QStringLiteral("AND (tUnImm1.Codice, tUnImm1.Sezione, tUnImm1.Immobile, tUnImm1.Progressivo) IN"),
        QStringLiteral("(SELECT tUnImm5_6.Codice, tUnImm5_6.Sezione, tUnImm5_6.Immobile, tUnImm5_6.Progressivo FROM tUnImm5_6"),
        QStringLiteral("WHERE tUnImm5_6.Soggetto = :Soggetto)"),
    };
    d.qGeneric.chiudi();
    d.qGeneric.sql = sql;
    d.qGeneric.parametri.insert(QStringLiteral("Codice"), codice);
    d.qGeneric.parametri.insert(QStringLiteral("Soggetto"), soggetto);
    d.qGeneric.apri();
    const QVariant totale = d.qGeneric.valore(u"Totale");
    d.qGeneric.chiudi();
    return Confronta(totale.isNull() ? std::nullopt : std::optional<qint64>(totale.toLongLong()), ruolo);
}

Confronto Confronta(const std::optional<qint64>& totale, qint32 ruolo)
{
    Confronto c;
    if (totale) {
        c.totaleTesto = QString::number(*totale);
        c.totale = qint32(*totale);
    }
    c.ruolo = ruolo;
    // four-byte arithmetic, as the stored columns
    c.differenza = qint32(quint32(c.totale) - quint32(ruolo));
    c.dichiarabile = Dichiarabile(c.totale);
    c.accertabile = qint32(quint32(c.dichiarabile) - quint32(ruolo));
    return c;
}

namespace {

// A unit of the municipality, as the join on Sezione, Immobile and
// Progressivo compares it (the section's text by a number of its own).
struct ChiaveUnita {
    uint32_t sezione;
    qint64 immobile, progressivo;
    auto operator<=>(const ChiaveUnita&) const = default;
};

// The surface of a unit: the sum of its rows' surfaces, as SUM adds them
// (null when every one is null).
struct SuperficieUnita {
    ChiaveUnita chiave;
    qint64 somma = 0;
    // its rows of an ordinary category and their surface (nulls add nothing)
    qint64 sommaOrdinaria = 0;
    uint32_t ordinarie = 0;
    bool valori = false;
};

// A row of tUnImm1 as `substr(Categoria, 1, 1) IN ('A', 'B', 'C') AND
// COALESCE(BeneComune, 0) = 0` takes it: a text category of groups A to C,
// not a common part (a BeneComune that is not a number equals no 0).
bool Ordinaria(const Comando& q, int categoria, int beneComune)
{
    if (q.tipo(categoria) != Comando::Tipo::Testo)
        return false;
    const std::string_view c = q.utf8(categoria);
    if (c.empty() || (c.front() != 'A' && c.front() != 'B' && c.front() != 'C'))
        return false;
    switch (q.tipo(beneComune)) {
    case Comando::Tipo::Nullo: return true;
    case Comando::Tipo::Intero: return q.intero(beneComune) == 0;
    case Comando::Tipo::Reale: return q.reale(beneComune) == 0.0;
    default: return false;
    }
}

// Looked up once per owner row: by the text as read, without a copy.
class Sezioni {
public:
    uint32_t numero(std::string_view testo)
    {
        const auto it = numeri_.find(testo);
        if (it != numeri_.end())
            return it->second;
        return numeri_.emplace(std::string(testo), uint32_t(numeri_.size())).first->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> numeri_;
};

}  // namespace

TotaliSoggetti::TotaliSoggetti(TdTabelle& d, const QString& codice)
{
    // ConfrontoSuperfici's sum for every owner: each unit of the municipality
    // once for each owner listed on it. Read as a scan of the units and an
    // ordered scan of the owners' covering index, joined here: the engine's
    // own join and grouping of a million owners took a sort of every row,
    // several times longer.
    Connessione& db = d.connessione();
    Sezioni sezioni;
    std::vector<SuperficieUnita> unita;
    const QByteArray comune = codice.toUtf8();
    const std::string_view comuneUtf8(comune.constData(), size_t(comune.size()));
    {
        // the whole table in stored order, the municipality picked here: the
        // category is in no index, and a lookup per row would cost more
        Comando q = db.prepara(QStringLiteral("SELECT Codice, Sezione, Immobile, Progressivo, Superficie, Categoria, "
                                              "BeneComune FROM tUnImm1"));
        q.leggiABlocchi(true);  // a server sends them a block at a time
        while (q.passo()) {
            if (q.tipo(0) != Comando::Tipo::Testo || q.utf8(0) != comuneUtf8)
                continue;
            // a null part of the key joins nothing
            if (q.tipo(1) == Comando::Tipo::Nullo || q.tipo(2) == Comando::Tipo::Nullo || q.tipo(3) == Comando::Tipo::Nullo)
                continue;
            SuperficieUnita u{.chiave = {sezioni.numero(q.utf8(1)), q.intero(2), q.intero(3)}};
            const bool nulla = q.tipo(4) == Comando::Tipo::Nullo;
            if (!nulla) {
                u.somma = q.intero(4);
                u.valori = true;
            }
            if (Ordinaria(q, 5, 6)) {
                u.ordinarie = 1;
                u.sommaOrdinaria = nulla ? 0 : u.somma;
            }
            unita.push_back(u);
        }
    }
    std::sort(unita.begin(), unita.end(), [](const SuperficieUnita& a, const SuperficieUnita& b) { return a.chiave < b.chiave; });
    // a unit's rows added together
    size_t n = 0;
    for (size_t i = 0; i < unita.size(); ++i) {
        if (n > 0 && unita[n - 1].chiave == unita[i].chiave) {
            unita[n - 1].somma += unita[i].somma;
            unita[n - 1].valori = unita[n - 1].valori || unita[i].valori;
            unita[n - 1].ordinarie += unita[i].ordinarie;
            unita[n - 1].sommaOrdinaria += unita[i].sommaOrdinaria;
        } else {
            unita[n++] = unita[i];
        }
    }
    unita.resize(n);

    // The owners' units in the order of the index that holds them all: an
    // owner listed twice on a unit comes as two rows side by side.
    Comando q = db.prepara(QStringLiteral("SELECT Soggetto, Codice, Sezione, Immobile, Progressivo FROM tUnImm5_6 "
                                          "ORDER BY Soggetto, Codice, Sezione, Immobile, Progressivo"));
    q.leggiABlocchi(true);
    bool inCorso = false, conUnita = false, valori = false;
    qint64 soggetto = 0, somma = 0, sommaOrdinaria = 0;
    uint32_t ordinarie = 0;
    std::optional<std::pair<qint64, ChiaveUnita>> precedente;
    auto chiudi = [&] {
        if (inCorso && conUnita)
            totali_.push_back({soggetto, valori ? std::optional<qint64>(somma) : std::nullopt, sommaOrdinaria, ordinarie});
        inCorso = conUnita = valori = false;
        somma = sommaOrdinaria = 0;
        ordinarie = 0;
    };
    while (q.passo()) {
        if (q.tipo(1) == Comando::Tipo::Nullo || q.utf8(1) != comuneUtf8)
            continue;
        if (q.tipo(2) == Comando::Tipo::Nullo || q.tipo(3) == Comando::Tipo::Nullo || q.tipo(4) == Comando::Tipo::Nullo)
            continue;
        // an owner without number is no owner ConfrontoSuperfici can sum
        if (q.tipo(0) == Comando::Tipo::Nullo)
            continue;
        const qint64 chi = q.intero(0);
        if (!inCorso || chi != soggetto) {
            chiudi();
            inCorso = true;
            soggetto = chi;
        }
        const ChiaveUnita k{sezioni.numero(q.utf8(2)), q.intero(3), q.intero(4)};
        if (precedente && precedente->first == chi && precedente->second == k)
            continue;
        precedente = {chi, k};
        const auto it = std::lower_bound(unita.begin(), unita.end(), k,
                                         [](const SuperficieUnita& u, const ChiaveUnita& c) { return u.chiave < c; });
        if (it == unita.end() || it->chiave != k)
            continue;
        conUnita = true;
        ordinarie += it->ordinarie;
        sommaOrdinaria += it->sommaOrdinaria;
        if (it->valori) {
            somma += it->somma;
            valori = true;
        }
    }
    chiudi();
    q.azzera();
    // already in the order of owners, as the index keeps them; on a server whose order differed, sorted
    if (!std::is_sorted(totali_.begin(), totali_.end(), [](const Totale& a, const Totale& b) { return a.soggetto < b.soggetto; }))
        std::sort(totali_.begin(), totali_.end(), [](const Totale& a, const Totale& b) { return a.soggetto < b.soggetto; });
}

// The owner's place in totali_, or -1.
ptrdiff_t TotaliSoggetti::posizione(qint64 soggetto) const
{
    const auto it = std::lower_bound(totali_.begin(), totali_.end(), soggetto,
                                     [](const Totale& t, qint64 s) { return t.soggetto < s; });
    return it != totali_.end() && it->soggetto == soggetto ? it - totali_.begin() : -1;
}

Confronto TotaliSoggetti::confronta(qint64 soggetto, qint32 ruolo) const
{
    const ptrdiff_t i = posizione(soggetto);
    return Confronta(i >= 0 ? totali_[size_t(i)].superficie : std::nullopt, ruolo);
}

Confronto TotaliSoggetti::confrontaPresente(qint64 soggetto, qint32 ruolo)
{
    const ptrdiff_t i = posizione(soggetto);
    if (i >= 0)
        totali_[size_t(i)].presente = true;
    return Confronta(i >= 0 ? totali_[size_t(i)].superficie : std::nullopt, ruolo);
}

TotaliSoggetti::Assenti TotaliSoggetti::assenti() const
{
    Assenti a;
    for (const Totale& t : totali_) {
        if (t.unitaOrdinarie == 0 || t.presente)
            continue;
        ++a.soggetti;
        a.unita += t.unitaOrdinarie;
        a.superficie += t.superficieOrdinaria;
    }
    return a;
}

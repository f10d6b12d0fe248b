// Locate: the search of a data set, on a sorted index of its visible rows.

#include "DataSet.h"
#include "DataSetIndice.h"

#include "Collazione.h"
#include "Errore.h"

#include <algorithm>
#include <future>
#include <utility>


namespace {
// Case folding for the case-insensitive key: ASCII fast, the rest through Qt.
void pieghiUtf8(std::string_view u, std::string& out)
{
    bool ascii = true;
    for (char ch : u)
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        const size_t da = out.size();
        out.append(u);
        for (size_t i = da; i < out.size(); ++i)
            if (out[i] >= 'A' && out[i] <= 'Z')
                out[i] = char(out[i] + 32);
        return;
    }
    out.append(QString::fromUtf8(u.data(), qsizetype(u.size())).toCaseFolded().toStdString());
}

// Sorts `perm` by `teste` (the first eight bytes of each row's text, as one
// number), keeping the order of rows with equal heads, then each run of equal
// heads by `minore`, the whole comparison. A million texts cost eight passes
// over two arrays instead of twenty million comparisons reaching the texts.
template <class Minore>
void ordinaPerTeste(std::vector<uint32_t>& perm, const std::vector<uint64_t>& teste, Minore minore)
{
    const size_t n = perm.size();
    std::vector<uint64_t> chiavi(n), chiavi2(n);
    std::vector<uint32_t> perm2(n);
    size_t conti[8][256] = {};
    for (size_t i = 0; i < n; ++i) {
        const uint64_t t = teste[perm[i]];
        chiavi[i] = t;
        for (int b = 0; b < 8; ++b)
            ++conti[b][(t >> (8 * b)) & 0xFF];
    }
    for (int b = 0; b < 8; ++b) {
        size_t* c = conti[b];
        if (std::find(c, c + 256, n) != c + 256)
            continue;  // every head has the same byte there
        size_t somma = 0;
        for (int v = 0; v < 256; ++v)
            somma += std::exchange(c[v], somma);
        for (size_t i = 0; i < n; ++i) {
            const size_t j = c[(chiavi[i] >> (8 * b)) & 0xFF]++;
            chiavi2[j] = chiavi[i];
            perm2[j] = perm[i];
        }
        chiavi.swap(chiavi2);
        perm.swap(perm2);
    }
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && chiavi[j] == chiavi[i])
            ++j;
        if (j - i > 1)
            std::sort(perm.begin() + qsizetype(i), perm.begin() + qsizetype(j), minore);
        i = j;
    }
}

std::string_view senzaBlanchiFinali(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}
}  // namespace


// --- Locate -----------------------------------------------------------------------------

void DataSet::azzeraIndici() const
{
    inPreparazione_.clear();  // waits for the indexes of the rows as they were
    indici_.clear();
    ultimaRicerca_ = {};
    nomiPiegabili_ = -1;
}

// Every row whose folded text starts with the folded value has a key (the
// order of names' first term) that starts with the value's key, when no text
// holds one of the few characters whose key is not their folding's: those
// rows then lie among the rows of that stretch of keys, together in a list
// ordered by names, and the first of them that matches is the one the index
// would give (the first in ascending order). A keystroke in the owner list
// costs a binary search and a short walk, with no index built first.
int DataSet::trovaLungoINomi(int campo, const QString& valore, bool prefisso) const
{
    const ColonnaValori& col = archivio_.colonne[size_t(campo)];
    if (nomiPiegabili_ < 0)
        nomiPiegabili_ = Collazione::chiaveComeIlPiegato(col.tuttiITesti());
    if (!nomiPiegabili_)
        return -2;
    const std::string u = valore.toStdString();
    const std::string k = Collazione::chiave(u);
    std::string cercato;
    pieghiUtf8(u, cercato);
    prefisso = prefisso && !cercato.empty();
    auto testo = [&](int r) {
        const size_t f = fisica(r);
        return col.nullo(f) ? std::string_view() : col.utf8(f);
    };
    const int n = righe();
    int r = 0;
    for (int conta = n; conta > 0;) {  // the first row whose key is not below k
        const int meta = conta / 2;
        if (Collazione::confrontaChiave(testo(r + meta), k, false) < 0) {
            r += meta + 1;
            conta -= meta + 1;
        } else {
            conta = meta;
        }
    }
    // a value whose key is a short start of many names ("'", "d'") walks far:
    // the index answers those
    constexpr int passiMassimi = 20000;
    std::string piegato;
    for (int passi = 0; r < n && Collazione::confrontaChiave(testo(r), k, prefisso) == 0; ++r, ++passi) {
        if (passi == passiMassimi)
            return -2;
        piegato.clear();
        pieghiUtf8(testo(r), piegato);
        if (prefisso ? std::string_view(piegato).starts_with(cercato) : piegato == cercato)
            return r;
    }
    return -1;
}

namespace {
QString chiaveIndice(const QStringList& nomi, bool ignora)
{
    return nomi.join(QLatin1Char(';')).toLower() + (ignora ? QStringLiteral("|i") : QStringLiteral("|c"));
}
}  // namespace

void DataSet::Indice::Chiave::aggiungiTesto(std::string_view u, bool fisso, bool ignora)
{
    // fixed-width texts compare without their padding
    if (fisso)
        u = senzaBlanchiFinali(u);
    const auto inizio = uint32_t(testi.size());
    if (ignora)
        pieghiUtf8(u, testi);
    else
        testi.append(u);
    pos.emplace_back(inizio, uint32_t(testi.size() - inizio));
    teste.push_back(testa(t(uint32_t(pos.size() - 1))));
}

DataSet::Indice::Chiave DataSet::Indice::leggi(const ColonnaValori& col, const std::vector<uint32_t>& righe,
                                               const DefCampo& def, bool ignora)
{
    Chiave k;
    k.testo = def.testuale();
    if (k.testo) {
        k.pos.reserve(righe.size());
        k.teste.reserve(righe.size());
        k.testi.reserve(col.tuttiITesti().size());
        for (const uint32_t f : righe)
            k.aggiungiTesto(col.nullo(f) ? std::string_view() : col.utf8(f), def.tipo == TipoCampo::Fisso, ignora);
    } else {
        k.numeri.reserve(righe.size());
        k.nulli.reserve(righe.size());
        for (const uint32_t f : righe) {
            k.nulli.push_back(col.nullo(f));
            k.numeri.push_back(col.numero(f));
        }
    }
    return k;
}

void DataSet::Indice::ordina(const std::vector<Testi>& originali)
{
    const size_t n = chiavi[0].testo ? chiavi[0].pos.size() : chiavi[0].numeri.size();
    auto minore = [&](uint32_t a, uint32_t b) {
        for (const Indice::Chiave& k : chiavi) {
            if (k.testo) {
                if (k.teste[a] != k.teste[b])
                    return k.teste[a] < k.teste[b];
                const int c = k.t(a).compare(k.t(b));
                if (c != 0)
                    return c < 0;
            } else {
                if (k.nulli[a] != k.nulli[b])
                    return k.nulli[a] > k.nulli[b];
                if (k.numeri[a] != k.numeri[b])
                    return k.numeri[a] < k.numeri[b];
            }
        }
        return a < b;  // equal keys keep the data set's order
    };
    ordine.resize(n);
    for (size_t r = 0; r < n; ++r)
        ordine[r] = uint32_t(r);
    // Query results usually come sorted on the searched field already.
    if (!std::is_sorted(ordine.begin(), ordine.end(), minore)) {
        if (chiavi[0].testo)
            ordinaPerTeste(ordine, chiavi[0].teste, minore);
        else
            std::sort(ordine.begin(), ordine.end(), minore);
    }

    // The rank in ascending key order, texts by the order of names. Each
    // text's primary key of the order of names, folded once: a sort of a
    // million owners would otherwise fold both names at every comparison.
    struct Piegati {
        std::string testi;
        std::vector<std::pair<uint32_t, uint32_t>> pos;
        std::string_view t(uint32_t i) const { return {testi.data() + pos[i].first, pos[i].second}; }
    };
    std::vector<Piegati> piegati(chiavi.size());
    for (size_t k = 0; k < chiavi.size(); ++k) {
        if (!chiavi[k].testo)
            continue;
        Piegati& p = piegati[k];
        p.pos.reserve(n);
        p.testi.reserve(chiavi[k].testi.size());
        for (size_t r = 0; r < n; ++r) {
            const auto inizio = uint32_t(p.testi.size());
            Collazione::aggiungiChiave(originali[k](uint32_t(r)), p.testi);
            p.pos.emplace_back(inizio, uint32_t(p.testi.size() - inizio));
        }
    }
    auto prima = [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < chiavi.size(); ++k) {
            const Indice::Chiave& ch = chiavi[k];
            if (ch.testo) {
                // as Collazione::confronta: the primary keys, then the exact texts
                int c = piegati[k].t(a).compare(piegati[k].t(b));
                if (c == 0)
                    c = originali[k](a).compare(originali[k](b));
                if (c != 0)
                    return c < 0;
            } else {
                if (ch.nulli[a] != ch.nulli[b])
                    return ch.nulli[a] > ch.nulli[b];
                if (ch.numeri[a] != ch.numeri[b])
                    return ch.numeri[a] < ch.numeri[b];
            }
        }
        return a < b;
    };
    std::vector<uint32_t> perm(n);
    for (size_t r = 0; r < n; ++r)
        perm[r] = uint32_t(r);
    rango.resize(n);
    // the first key field alone, for a list already ordered by it
    auto primaSulPrimo = [&](uint32_t a, uint32_t b) {
        const Indice::Chiave& ch = chiavi[0];
        if (ch.testo) {
            const int c = piegati[0].t(a).compare(piegati[0].t(b));
            return c != 0 ? c < 0 : originali[0](a) < originali[0](b);
        }
        if (ch.nulli[a] != ch.nulli[b])
            return ch.nulli[a] > ch.nulli[b];
        return ch.numeri[a] < ch.numeri[b];
    };
    if (std::is_sorted(perm.begin(), perm.end(), prima)) {
        rango = perm;  // the rows already stand in that order (a list ordered by name)
        return;
    }
    if (chiavi.size() > 1 && std::is_sorted(perm.begin(), perm.end(), primaSulPrimo)) {
        // ordered by the first field (owners by name, searched by name and
        // birth date): only the rows sharing a name need sorting
        for (auto i = perm.begin(); i != perm.end();) {
            auto j = std::next(i);
            while (j != perm.end() && !primaSulPrimo(*i, *j))
                ++j;
            std::sort(i, j, prima);
            i = j;
        }
    } else if (chiavi[0].testo) {
        std::vector<uint64_t> teste(n);
        for (size_t r = 0; r < n; ++r)
            teste[r] = testa(piegati[0].t(uint32_t(r)));
        ordinaPerTeste(perm, teste, prima);
    } else {
        std::sort(perm.begin(), perm.end(), prima);
    }
    for (size_t i = 0; i < perm.size(); ++i)
        rango[perm[i]] = uint32_t(i);
}

const DataSet::Indice* DataSet::indice(const QStringList& nomi, bool ignora) const
{
    const QString chiave = chiaveIndice(nomi, ignora);
    auto it = indici_.find(chiave);
    if (it != indici_.end())
        return it->second.get();
    // built on another thread: what is left of it is waited for here
    if (auto p = inPreparazione_.find(chiave); p != inPreparazione_.end()) {
        auto esito = std::move(p->second);
        inPreparazione_.erase(p);
        return indici_.emplace(chiave, esito.get()).first->second.get();
    }

    auto ix = std::make_unique<Indice>();
    const int n = righe();
    std::vector<uint32_t> fisiche(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        fisiche[size_t(r)] = uint32_t(fisica(r));
    std::vector<Indice::Testi> originali(size_t(nomi.size()));
    std::vector<std::vector<std::string>> derivati(size_t(nomi.size()));  // texts of calculated fields, read once
    for (qsizetype i = 0; i < nomi.size(); ++i) {
        const int c = campo(nomi[i].trimmed());
        const DefCampo& def = campi_[c];
        ix->campi.push_back(c);
        if (c < campiMemorizzati_) {
            const ColonnaValori& col = archivio_.colonne[size_t(c)];
            ix->chiavi.push_back(Indice::leggi(col, fisiche, def, ignora));
            if (def.testuale())
                originali[size_t(i)] = [&col, &fisiche](uint32_t r) {
                    return col.nullo(fisiche[r]) ? std::string_view() : col.utf8(fisiche[r]);
                };
            continue;
        }
        Indice::Chiave k;
        k.testo = def.testuale();
        if (k.testo) {
            std::vector<std::string>& d = derivati[size_t(i)];
            d.reserve(size_t(n));
            for (int r = 0; r < n; ++r) {
                d.push_back(valoreRiga(r, c).toString().toStdString());
                k.aggiungiTesto(d.back(), def.tipo == TipoCampo::Fisso, ignora);
            }
            originali[size_t(i)] = [&d](uint32_t r) -> std::string_view { return d[r]; };
        } else {
            for (int r = 0; r < n; ++r) {
                const QVariant v = valoreRiga(r, c);
                k.nulli.push_back(v.isNull());
                k.numeri.push_back(def.tipo == TipoCampo::Data ? v.toDate().toJulianDay() : v.toLongLong());
            }
        }
        ix->chiavi.push_back(std::move(k));
    }
    ix->ordina(originali);
    return indici_.emplace(chiave, std::move(ix)).first->second.get();
}

void DataSet::preparaRicerca(const QString& campi, bool ignoraMaiuscole) const
{
    if (inAvanti_ || !aperto())
        return;
    const QStringList nomi = campi.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString chiave = chiaveIndice(nomi, ignoraMaiuscole);
    if (nomi.isEmpty() || indici_.count(chiave) || inPreparazione_.count(chiave))
        return;
    // a copy of the fields and of the visible rows: the data set may change
    // meanwhile (it then waits for the copy's index and drops it)
    struct Copia {
        std::vector<int> campi;
        std::vector<DefCampo> def;
        std::vector<ColonnaValori> colonne;
        std::vector<uint32_t> righe;
    };
    auto copia = std::make_shared<Copia>();
    for (const QString& nome : nomi) {
        const int c = indiceCampo(nome.trimmed());
        if (c < 0 || c >= campiMemorizzati_)
            return;  // a calculated field: built on the first search
        copia->campi.push_back(c);
        copia->def.push_back(campi_[c]);
    }
    const int n = righe();
    copia->righe.resize(size_t(n));
    for (int r = 0; r < n; ++r)
        copia->righe[size_t(r)] = uint32_t(fisica(r));
    for (const int c : copia->campi)
        copia->colonne.push_back(archivio_.colonne[size_t(c)]);
    inPreparazione_.emplace(chiave, std::async(std::launch::async, [copia, ignoraMaiuscole] {
        auto ix = std::make_unique<Indice>();
        ix->campi = copia->campi;
        std::vector<Indice::Testi> originali(copia->colonne.size());
        for (size_t i = 0; i < copia->colonne.size(); ++i) {
            const ColonnaValori& col = copia->colonne[i];
            ix->chiavi.push_back(Indice::leggi(col, copia->righe, copia->def[i], ignoraMaiuscole));
            if (copia->def[i].testuale())
                originali[i] = [&col, &righe = copia->righe](uint32_t r) {
                    return col.nullo(righe[r]) ? std::string_view() : col.utf8(righe[r]);
                };
        }
        ix->ordina(originali);
        return ix;
    }));
}

int DataSet::trova(const QString& campiChiave, const QVariantList& valori, OpzioniLocate opz) const
{
    // Rows that cannot be read (a damaged table) are an error for the caller,
    // never "not found": only a field the data set lacks or a value that
    // cannot be compared with its field makes the search fail silently.
    if (inAvanti_)
        throw Errore(QStringLiteral("%1: nessuna ricerca nei dati letti in avanti").arg(nome_));
    if (!aperto() || righe() == 0)
        return -1;
    // the same fields as the search before (a roll load repeats one a million
    // times): its index, without reading the field names again
    const Indice* ix = ultimaRicerca_.indice && ultimaRicerca_.ignora == opz.ignoraMaiuscole &&
                               ultimaRicerca_.campi == campiChiave
                           ? ultimaRicerca_.indice
                           : nullptr;
    if (!ix) {
        const QStringList nomi = campiChiave.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (nomi.isEmpty() || nomi.size() != valori.size())
            return -1;
        for (const QString& nome : nomi)
            if (indiceCampo(nome.trimmed()) < 0)
                return -1;
        if (nomi.size() == 1 && opz.ignoraMaiuscole && perNomi_ >= 0 && indiceCampo(nomi[0].trimmed()) == perNomi_ &&
            perNomi_ < campiMemorizzati_ && campi_[perNomi_].tipo == TipoCampo::Testo && !valori[0].isNull() &&
            valori[0].typeId() == QMetaType::QString && !indici_.count(nomi[0].toLower() + QStringLiteral("|i"))) {
            const int r = trovaLungoINomi(perNomi_, valori[0].toString(), opz.chiaveParziale);
            if (r != -2)
                return r;
        }
        ix = indice(nomi, opz.ignoraMaiuscole);
        ultimaRicerca_ = {campiChiave, opz.ignoraMaiuscole, ix};
    } else if (qsizetype(ix->campi.size()) != valori.size()) {
        return -1;
    }
    try {
        // The values searched for, in the form of the index's keys.
        struct Cercato {
            bool nullo = false;
            qint64 numero = 0;
            std::string testo;
            bool prefisso = false;
            uint64_t testa = 0, maschera = ~uint64_t(0);  // the first bytes compared, as the index's teste
        };
        std::vector<Cercato> cercati(ix->campi.size());
        for (size_t i = 0; i < cercati.size(); ++i) {
            const DefCampo& def = campi_[ix->campi[i]];
            const QVariant& v = valori[qsizetype(i)];
            Cercato& c = cercati[i];
            if (def.testuale()) {
                QString s = v.isNull() ? QString() : v.toString();
                if (def.tipo == TipoCampo::Fisso)
                    while (s.endsWith(QLatin1Char(' ')))
                        s.chop(1);
                const std::string u = s.toStdString();
                if (opz.ignoraMaiuscole)
                    pieghiUtf8(u, c.testo);
                else
                    c.testo = u;
                // A partial key bears on the last field only, and an empty
                // value then matches only the empty text.
                c.prefisso = opz.chiaveParziale && i + 1 == cercati.size() && !c.testo.empty();
                c.testa = Indice::testa(c.testo);
                if (c.prefisso && c.testo.size() < 8)
                    c.maschera = ~(~uint64_t(0) >> (8 * c.testo.size()));
            } else if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
                c.nullo = true;
            } else if (def.tipo == TipoCampo::Data) {
                const QDate d = v.typeId() == QMetaType::QDate ? v.toDate()
                                                                : Conversione::data(v.toString()).value_or(QDate());
                if (!d.isValid())
                    return -1;
                c.numero = d.toJulianDay();
            } else if (v.typeId() == QMetaType::QString) {
                const auto n = Conversione::intero(v.toString());
                if (!n)
                    return -1;
                c.numero = *n;
            } else {
                bool ok = false;
                c.numero = v.toLongLong(&ok);
                if (!ok && v.typeId() != QMetaType::Bool)
                    return -1;
                if (v.typeId() == QMetaType::Bool)
                    c.numero = v.toBool();
            }
        }

        // compare an indexed row with the searched values: <0, 0 (match), >0
        auto confronta = [&](uint32_t r) {
            for (size_t i = 0; i < cercati.size(); ++i) {
                const Indice::Chiave& k = ix->chiavi[i];
                const Cercato& c = cercati[i];
                if (k.testo) {
                    // the first bytes decide unless they are the same (then a
                    // text may end there, or hold a zero byte: the texts decide)
                    const uint64_t a = k.teste[r] & c.maschera;
                    if (a != c.testa)
                        return a < c.testa ? -1 : 1;
                    std::string_view t = k.t(r);
                    if (c.prefisso && t.size() > c.testo.size())
                        t = t.substr(0, c.testo.size());
                    const int d = t.compare(c.testo);
                    if (d != 0)
                        return d;
                } else {
                    if (bool(k.nulli[r]) != c.nullo)
                        return k.nulli[r] ? -1 : 1;
                    if (!c.nullo && k.numeri[r] != c.numero)
                        return k.numeri[r] < c.numero ? -1 : 1;
                }
            }
            return 0;
        };
        const auto da = std::partition_point(ix->ordine.begin(), ix->ordine.end(),
                                             [&](uint32_t r) { return confronta(r) < 0; });
        // the matching rows lie together; the first of them in ascending order wins
        int trovata = -1;
        for (auto it = da; it != ix->ordine.end() && confronta(*it) == 0; ++it)
            if (trovata < 0 || ix->rango[*it] < ix->rango[size_t(trovata)])
                trovata = int(*it);
        return trovata;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return -1;
    }
}

bool DataSet::Locate(const QString& campi, const QVariantList& valori, OpzioniLocate opzioni)
{
    const int r = trova(campi, valori, opzioni);
    if (r < 0)
        return false;
    cambiaCorrente(r);  // posting a pending edit may fail: that is no silent "not found"
    return true;
}


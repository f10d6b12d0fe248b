/*
 * Keeps one column's values in parallel arrays: a null flag per row, then either an (offset,
 * length) pair into one shared UTF-8 buffer for text and fixed-width fields, or one 64-bit number
 * for other types, with dates as Julian days and booleans as 0 or 1. Rows are appended from a
 * ValoreCampo, from a column of a SQL Comando, or as nulls. A null row still takes a slot in pos_
 * or numeri_, so the same row index works in every array. valore and confronta read rows back, and
 * riordina, tieni and imposta rearrange, filter or overwrite them.
 */
#include "Archivio.h"

#include "Connessione.h"

#include <type_traits>

namespace {
// "YYYY-MM-DD" as the database keeps dates; anything else is no date.
bool leggiDataIso(std::string_view s, qint64& giorno)
{
    // Only the first ten characters are read, so "2024-03-05 12:00" still counts as a date.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return false;
    // A non-digit in the month or day gives -1, which QDate rejects, so "2024-0x-05" is no date.
    auto n = [&](size_t da, size_t k) {
        int v = 0;
        for (size_t i = da; i < da + k; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const QDate d(n(0, 4), n(5, 2), n(8, 2));
    if (!d.isValid())
        return false;
    // As a Julian day, a date sorts and compares as a plain integer in numeri_.
    giorno = d.toJulianDay();
    return true;
}
}  // namespace

void ColonnaValori::aggiungiNullo()
{
    nulli_.push_back(true);
    ++nNulli_;
    if (testuale())
        pos_.emplace_back(0, 0);
    else
        numeri_.push_back(0);
}

void ColonnaValori::togliUltima()
{
    if (nulli_.back())
        --nNulli_;
    else if (testuale())
        testi_.resize(pos_.back().first);
    nulli_.pop_back();
    if (testuale())
        pos_.pop_back();
    else
        numeri_.pop_back();
}

void ColonnaValori::riserva(size_t righe)
{
    if (righe <= size())
        return;
    nulli_.reserve(righe);
    if (testuale()) {
        pos_.reserve(righe);
        // This estimates the buffer from the average bytes per row so far, plus 5 %: 1000 rows
        // holding 20000 bytes, reserved for 5000 rows, give 105000 bytes.
        if (size() > 0)
            testi_.reserve(size_t(double(testi_.size()) / double(size()) * double(righe) * 1.05));
    } else {
        numeri_.reserve(righe);
    }
}

void ColonnaValori::aggiungiTesto(std::string_view u)
{
    nulli_.push_back(false);
    pos_.emplace_back(uint32_t(testi_.size()), uint32_t(u.size()));
    testi_.append(u);
}

QVariant ColonnaValori::valore(size_t r) const
{
    if (nulli_[r])
        return Conversione::nullo(tipo_);
    switch (tipo_) {
    case TipoCampo::Testo:
    case TipoCampo::Fisso: {
        const auto u = utf8(r);
        return QString::fromUtf8(u.data(), qsizetype(u.size()));
    }
    case TipoCampo::Data: return QDate::fromJulianDay(numeri_[r]);
    case TipoCampo::Booleano: return numeri_[r] != 0;
    default: return numeri_[r];
    }
}

int ColonnaValori::confronta(size_t a, size_t b) const
{
    // Nulls sort first: null against a value gives -1, and two nulls give 0.
    if (nulli_[a] || nulli_[b])
        return int(nulli_[b]) - int(nulli_[a]);
    if (testuale()) {
        // Byte order of UTF-8 matches code-point order.
        const int c = utf8(a).compare(utf8(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return numeri_[a] < numeri_[b] ? -1 : (numeri_[a] > numeri_[b] ? 1 : 0);
}

// ordine lists source rows; they are copied out before being written back from da on, so no source
// row is overwritten while still needed. With da 2 and ordine {3, 2}, rows 2 and 3 swap, and
// testi_ stays as it is.
void ColonnaValori::riordina(size_t da, const std::vector<size_t>& ordine)
{
    auto sposta = [&](auto& v) {
        std::vector<typename std::decay_t<decltype(v)>::value_type> copia;  // bool, not vector<bool>'s proxy
        for (size_t r : ordine)
            copia.push_back(v[r]);
        for (size_t k = 0; k < copia.size(); ++k)
            v[da + k] = copia[k];
    };
    sposta(nulli_);
    if (testuale())
        sposta(pos_);
    else
        sposta(numeri_);
}

// This rebuilds a compact text buffer in the order of righe, dropping text that no row references
// any longer.
void ColonnaValori::tieni(const std::vector<size_t>& righe)
{
    std::vector<bool> nulli;
    nulli.reserve(righe.size());
    size_t nNulli = 0;
    for (size_t r : righe) {
        nulli.push_back(nulli_[r]);
        nNulli += nulli_[r];
    }
    if (testuale()) {
        std::vector<std::pair<uint32_t, uint32_t>> pos;
        pos.reserve(righe.size());
        std::string testi;
        for (size_t r : righe) {
            const auto u = utf8(r);
            pos.emplace_back(uint32_t(testi.size()), uint32_t(u.size()));
            testi.append(u);
        }
        pos_ = std::move(pos);
        testi_ = std::move(testi);
    } else {
        std::vector<qint64> numeri;
        numeri.reserve(righe.size());
        for (size_t r : righe)
            numeri.push_back(numeri_[r]);
        numeri_ = std::move(numeri);
    }
    nulli_ = std::move(nulli);
    nNulli_ = nNulli;
}

void ColonnaValori::aggiungi(const ValoreCampo& v)
{
    if (v.nullo) {
        aggiungiNullo();
        return;
    }
    if (testuale()) {
        nulli_.push_back(false);
        const size_t inizio = testi_.size();
        Utf8::aggiungi(v.testo, testi_);
        pos_.emplace_back(uint32_t(inizio), uint32_t(testi_.size() - inizio));
        return;
    }
    nulli_.push_back(false);
    numeri_.push_back(v.numero);
}

void ColonnaValori::aggiungiDaSql(const Comando& c, int col)
{
    const Comando::Tipo t = c.tipo(col);
    if (t == Comando::Tipo::Nullo) {
        aggiungiNullo();
        return;
    }
    if (testuale()) {
        aggiungiTesto(c.utf8(col));
        return;
    }
    qint64 n = 0;
    bool ok = true;
    // Malformed ISO dates or non-numeric text become nulls. Reals are truncated toward zero, so
    // 2.7 gives 2.
    if (tipo_ == TipoCampo::Data) {
        ok = leggiDataIso(c.utf8(col), n);
    } else if (t == Comando::Tipo::Intero) {
        n = c.intero(col);
    } else if (t == Comando::Tipo::Reale) {
        n = qint64(c.reale(col));
    } else {
        const auto v = Conversione::intero(c.testo(col));
        ok = v.has_value();
        n = v.value_or(0);
    }
    if (!ok) {
        aggiungiNullo();
        return;
    }
    nulli_.push_back(false);
    numeri_.push_back(n);
}

void ColonnaValori::imposta(size_t r, const ValoreCampo& v)
{
    const bool eraNullo = nulli_[r];
    nulli_[r] = v.nullo;
    // Unsigned wraparound makes the -1 case come out right.
    nNulli_ += size_t(v.nullo) - size_t(eraNullo);
    if (testuale()) {
        // The old text stays unreferenced in the buffer: edits are rare.
        const size_t inizio = testi_.size();
        if (!v.nullo)
            Utf8::aggiungi(v.testo, testi_);
        pos_[r] = {uint32_t(inizio), uint32_t(testi_.size() - inizio)};
    } else {
        numeri_[r] = v.nullo ? 0 : v.numero;
    }
}

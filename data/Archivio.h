#pragma once
// Column-wise storage of a data set's rows: whole numbers and dates as 64-bit
// integers, texts packed as UTF-8 in one buffer per column. A million owner
// rows fit in a few tens of megabytes.

#include "Campo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Comando;

class ColonnaValori {
public:
    explicit ColonnaValori(TipoCampo tipo) : tipo_(tipo) {}

    TipoCampo tipo() const { return tipo_; }
    void cambiaTipo(TipoCampo t) { tipo_ = t; }  // only while every value is null
    size_t size() const { return nulli_.size(); }
    bool nullo(size_t r) const { return nulli_[r]; }
    bool tuttiNulli() const { return nNulli_ == nulli_.size(); }

    qint64 numero(size_t r) const { return numeri_[r]; }
    std::string_view utf8(size_t r) const
    {
        const auto& p = pos_[r];
        return std::string_view(testi_.data() + p.first, p.second);
    }

    // The texts of every row, one after the other (a scan of them all).
    std::string_view tuttiITesti() const { return testi_; }
    QVariant valore(size_t r) const;
    // <0, 0 or >0 as row a's value goes before, with or after row b's: null
    // first, numbers, texts by their bytes (as the engines' exact order).
    int confronta(size_t a, size_t b) const;
    // The rows from `da` on in the order given (ordine[k]: the row that goes to da + k).
    void riordina(size_t da, const std::vector<size_t>& ordine);
    // Only the rows given (ascending) remain, in that order; their texts are
    // packed again, so the memory of the others goes too.
    void tieni(const std::vector<size_t>& righe);
    void aggiungi(const ValoreCampo& v);
    void aggiungiDaSql(const Comando& c, int colonna);
    // Room for `righe` rows in all, their texts as long on average as those
    // already stored: a large load grows its buffers once.
    void riserva(size_t righe);
    void togliUltima();
    void imposta(size_t r, const ValoreCampo& v);

private:
    void aggiungiNullo();
    void aggiungiTesto(std::string_view u);
    bool testuale() const { return tipo_ == TipoCampo::Testo || tipo_ == TipoCampo::Fisso; }

    TipoCampo tipo_;
    std::vector<bool> nulli_;
    size_t nNulli_ = 0;
    std::vector<qint64> numeri_;                       // numbers, booleans, dates (Julian day)
    std::vector<std::pair<uint32_t, uint32_t>> pos_;   // texts: offset and length in testi_
    std::string testi_;
};

struct Archivio {
    std::vector<ColonnaValori> colonne;
    size_t righe() const { return colonne.empty() ? 0 : colonne.front().size(); }
    void tieni(const std::vector<size_t>& righe)
    {
        for (ColonnaValori& c : colonne)
            c.tieni(righe);
    }
};

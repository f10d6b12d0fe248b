#pragma once
// The sorted index behind Locate (DataSetLocate.cpp); the data set keeps its
// indexes, so its own sources need the full type.

#include "DataSet.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A permutation of the visible rows sorted by the key fields, built on the first
// search with a given key and kept until the rows change. A search is then a
// binary search: a keystroke and a million look-ups of a roll load cost the same
// per search.

struct DataSet::Indice {
    struct Chiave {
        bool testo = false;
        std::vector<qint64> numeri;  // numbers and dates; nulls sort first
        std::vector<uint8_t> nulli;
        std::vector<std::pair<uint32_t, uint32_t>> pos;  // texts (null reads as empty)
        std::string testi;
        // each text's first eight bytes as one number (big-endian, zeros
        // after its end): most comparisons of a search end there, in one
        // array, without reaching the texts scattered in memory
        std::vector<uint64_t> teste;
        std::string_view t(uint32_t i) const { return {testi.data() + pos[i].first, pos[i].second}; }
        void aggiungiTesto(std::string_view u, bool fisso, bool ignora);
    };
    static uint64_t testa(std::string_view t)
    {
        uint64_t n = 0;
        for (size_t i = 0; i < 8; ++i)
            n = n << 8 | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
        return n;
    }
    std::vector<Chiave> chiavi;
    std::vector<int> campi;
    std::vector<uint32_t> ordine;  // positions in chiavi's rows (= visible rows)
    // Each row's place in ascending order of the key fields, names compared
    // by the order of names: among several matches the search takes the one
    // that comes first there, as the list shows them.
    std::vector<uint32_t> rango;

    // A stored field's key over `righe` (physical rows of `col`, in the
    // visible order): its texts, folded when case is ignored, or its numbers.
    static Chiave leggi(const ColonnaValori& col, const std::vector<uint32_t>& righe, const DefCampo& def, bool ignora);
    // Each text key field's texts as stored, by position in the rows.
    using Testi = std::function<std::string_view(uint32_t)>;
    // Fills ordine and rango from the keys read.
    void ordina(const std::vector<Testi>& originali);
};

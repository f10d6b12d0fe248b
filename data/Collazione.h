#pragma once
// The order of names (owners, streets, municipalities) as a clerk reads a
// register: letters compared without regard to case or accents, apostrophes
// not counting ("D'AMICO" files as "DAMICO"), blanks before letters; names
// equal on that reading are then ordered by their exact text, so the order is
// total and stable. The same order serves ORDER BY on a name (the collation
// NOMI, registered on every connection, and its key on a server: see
// TraduzioneSql) and Locate's "first in ascending order".

#include <QString>
#include <string>
#include <string_view>

namespace Collazione {

// The name of the collation in SQL texts.
inline constexpr const char* nome = "NOMI";

// <0, 0 or >0 as `a` files before, with or after `b` (texts in UTF-8).
int confronta(std::string_view a, std::string_view b);

// The primary key of a name: what the order compares first (upper-case
// letters without accents, apostrophes dropped). Two names with the same key
// are ordered by their exact text.
std::string chiave(std::string_view utf8);
// The same, appended to `k` (a million keys without a string each).
void aggiungiChiave(std::string_view utf8, std::string& k);
QString chiave(const QString& testo);

// The key of `testo`, folded as it is read, against a key already made: <0,
// 0 or >0; with `prefisso`, 0 when the text's key starts with `k`.
int confrontaChiave(std::string_view testo, std::string_view k, bool prefisso);

// Whether every character of `utf8` has the key of its case folding
// (QString::toCaseFolded). All but a few do (capital sharp s, some Greek,
// the Kelvin, Ohm and Angstrom signs); where they all do, a text whose
// folding starts with another's folding has a key that starts with the
// other's key, so a search that ignores case finds its rows among those of
// one stretch of keys.
bool chiaveComeIlPiegato(std::string_view utf8);

}  // namespace Collazione

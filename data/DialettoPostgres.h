#pragma once
// The order of names on the server: a function that gives the key of a name
// (Collazione::chiave), which the server orders by before the exact text.
// TraduzioneSql writes it into the texts; the schema indexes by it.

#include <QString>

namespace DialettoPostgres {

// The function that gives the key of the order of names on the server.
inline constexpr const char* funzioneNomi = "chiave_nomi";

// The CREATE FUNCTION statement of chiave_nomi, built from Collazione itself:
// the same key for every character of the Latin, Greek and Cyrillic blocks
// (names come from Windows-1252 files, well inside them).
QString creaFunzioneNomi();

}  // namespace DialettoPostgres

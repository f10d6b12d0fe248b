#pragma once
// The owner list: one row per distinct owner record of the supply, in name
// order, with the birthplace's name; restricted to the managing municipality
// by a row filter set just before every opening.

#include <QStringList>

class Query;
class TdTabelle;

namespace ElencoSoggetti {
const QStringList& sql();
// Sets the filter "Codice = '<managing municipality>'" and opens `elenco`;
// `inAvanti` for one walk over it into a file (DataSet::impostaInAvanti).
void apri(Query& elenco, TdTabelle& dati, bool inAvanti = false);
}

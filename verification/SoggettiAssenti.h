#pragma once
// The owners not in the roll: owners of the managing municipality with at
// least one unit of an ordinary cadastral category (groups A, B and C;
// common parts excluded) whom no row of the last roll load found. The roll
// load keeps the owner each row found (tRsuTot.Soggetto), so the same search
// decides both: the owner a row finds is the owner it matches.

#include <QString>
#include <QStringList>
#include <optional>

class TdTabelle;

namespace SoggettiAssenti {

// The query of the list, one row per owner in name order: Soggetto,
// Denominazione, NData, CodFisc, Unita (units of those categories),
// Superficie (their cadastral surface); parameter :Codice.
QStringList sql();

// Why the list cannot be made from what the database holds, in the clerk's
// words with what to do (a database made before tRsuTot kept the owners, a
// roll loaded without them, no roll loaded); nothing when it can.
std::optional<QString> nonDisponibile(TdTabelle& dati);
// The same, raised as Errore.
void controlla(TdTabelle& dati);

struct Totali {
    qint64 soggetti = 0, unita = 0, superficie = 0;
};
// The size of the list without reading it; raises Errore as controlla().
Totali totali(TdTabelle& dati);

}  // namespace SoggettiAssenti

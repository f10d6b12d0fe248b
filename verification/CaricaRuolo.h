#pragma once
// The roll load: replaces the content of tRsuTot with the waste-tax roll,
// one row per line, each taxpayer looked up among the owners of the managing
// municipality and, when found, compared with the cadastral surface.

#include "Avanzamento.h"
#include "Errore.h"
#include "RiepilogoRuolo.h"

#include <QString>
#include <QVariant>
#include <optional>

class Query;
class TdTabelle;

struct RisultatoRuolo {
    qint64 righe = 0;    // lines read, rows stored
    qint64 trovati = 0;  // taxpayers found among the owners
    // Whether the rows keep the owner they found (a database made before
    // tRsuTot had the column does not).
    bool soggettiRegistrati = false;
    // Committed, but not yet all in the database file (Connessione::consolidaRegistro).
    QString avvisoRegistro;
    // The summary of what was stored, as RiepilogoRuolo::calcola reads it
    // back, gathered while storing.
    RiepilogoRuolo riepilogo;
};

// Opens the roll file, counts its lines, then empties tRsuTot and stores one
// row per line, all in one transaction: on any error (raised as Errore; a
// line's error names the line and quotes the offending text and column)
// tRsuTot keeps the previous load. `elenco` is the owner list of the main
// window, open; its views do not follow the searches, and it stands on its
// first row at the end, however the run ends.
RisultatoRuolo CaricaRuolo(TdTabelle& dati, Query& elenco, const QString& file, Avanzamento* avanzamento = nullptr);

// Moves the owner list to the taxpayer, as the roll load and the hand-off
// mode look for one: by name and birth date, then by the beginning of the
// tax code. `nascita` is the birth date, null when the roll has none: it then
// finds an owner without a birth date (a company) of that name; with no
// `nascita` at all (a hand-off request that is not a person) the name alone
// is searched. False, with the cursor where it was, when nothing is found.
bool CercaContribuente(Query& elenco, const QString& nome, const std::optional<QVariant>& nascita,
                       const QString& codFisc);

// The same, saying how the taxpayer was found.
enum class Ricerca { NonTrovato, PerNome, PerCodiceFiscale };
Ricerca TrovaContribuente(Query& elenco, const QString& nome, const std::optional<QVariant>& nascita,
                          const QString& codFisc);
// The mark tRsuTot.Trovato keeps of it: "N" by name and birth date, "C" by tax code.
QString SiglaRicerca(Ricerca r);

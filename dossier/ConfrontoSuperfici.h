#pragma once
// The comparison of an owner's cadastral surface with the surface declared
// in the waste-tax roll: the taxable surface may not be less than 80 % of the
// cadastral one (art. 1, comma 340, L. 311/2004).

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

class TdTabelle;

struct Confronto {
    QString totaleTesto;   // empty when the owner has no unit with a surface
    qint32 totale = 0;     // 0 when null
    qint32 ruolo = 0;
    qint32 differenza = 0;    // totale - ruolo, with its sign
    qint32 dichiarabile = 0;  // 80 % of totale, rounded to nearest
    qint32 accertabile = 0;   // dichiarabile - ruolo, with its sign
};

// 80 % of a surface, rounded to the nearest whole number (never a tie).
qint32 Dichiarabile(qint32 totale);

// The figures of a cadastral surface (null: no unit with a surface) against
// a declared one.
Confronto Confronta(const std::optional<qint64>& totale, qint32 ruolo);

// Sums Superficie over the owner's units of the managing municipality, each
// unit once however many times the owner is listed on it. Runs on qGeneric.
Confronto ConfrontoSuperfici(TdTabelle& dati, const QString& codice, qint64 soggetto, qint32 ruolo);

// The same sums for every owner of a municipality at once, read in one pass
// (a roll load compares a million taxpayers: one query, not a million).
class TotaliSoggetti {
public:
    TotaliSoggetti(TdTabelle& dati, const QString& codice);
    // What ConfrontoSuperfici gives for that owner.
    Confronto confronta(qint64 soggetto, qint32 ruolo) const;

    // The same, marking the owner as found by a roll row.
    Confronto confrontaPresente(qint64 soggetto, qint32 ruolo);
    // The owners with units of an ordinary category (groups A, B and C,
    // common parts excluded) not marked: how many, their rows of such units
    // and those rows' surface, as the list of the owners not in the roll
    // counts them. Read in the same pass, so that the roll load has the
    // figures without a query of its own.
    struct Assenti {
        qint64 soggetti = 0, unita = 0, superficie = 0;
    };
    Assenti assenti() const;

private:
    struct Totale {
        qint64 soggetto;
        std::optional<qint64> superficie;
        qint64 superficieOrdinaria = 0;
        uint32_t unitaOrdinarie = 0;
        bool presente = false;
    };
    ptrdiff_t posizione(qint64 soggetto) const;
    std::vector<Totale> totali_;  // by owner
};

#pragma once
// The nine tables of sorvel.mdb, defined once: the same definition creates the
// delivered database and checks an existing one when it is opened.

#include "Campo.h"

#include <QList>
#include <QString>

class Connessione;

struct DefTabella {
    QString nome;
    QList<DefCampo> campi;
    // The columns from this one on were added after the first databases were
    // delivered: a new database has them, an older one may lack them (-1:
    // every column is required).
    int aggiunte = -1;
    int indice(QStringView campo) const;
    bool aggiunta(int campo) const { return aggiunte >= 0 && campo >= aggiunte; }
    // The definition without its added columns.
    DefTabella richiesta() const;
};

struct ColonnaIndice {
    QString nome;
    bool nomi = false;  // kept in the order of names (Collazione)
};

struct DefIndice {
    QString nome;
    QString tabella;
    QList<ColonnaIndice> colonne;
};

namespace Schema {

const QList<DefTabella>& tabelle();
const QList<DefIndice>& indici();
// nullptr when `nome` is not one of the nine tables.
const DefTabella* tabella(QStringView nome);

// Raises Errore naming the missing table, the missing column or the column
// whose declared type differs. Further columns are allowed, and an added
// column may be missing: the definition returned has the columns the
// database holds.
DefTabella verifica(Connessione& db, const DefTabella& t);

// Creates the nine tables and their indexes in an empty database.
void crea(Connessione& db);
// Drops whichever of the nine tables exist, and what the engine keeps beside them.
void elimina(Connessione& db);

}  // namespace Schema

/*
 * Finds the owners with units of categories A, B or C, common parts excluded, whom no row of
 * tRsuTot records in its Soggetto column. The DISTINCT subquery in perSoggetto counts each unit
 * once, even when an owner has several rows for it in tUnImm5_6. The same perSoggetto query is
 * wrapped by sql to list the owners and by totali to count them. nonDisponibile checks, in order,
 * that the Soggetto column exists, that a roll is loaded, and that every found row has its owner
 * set; controlla and totali refuse with that reason.
 */
#include "SoggettiAssenti.h"

#include "Connessione.h"
#include "Errore.h"
#include "dmTabelle.h"

#include <algorithm>

namespace SoggettiAssenti {

namespace {

// Each owner's units of an ordinary category, each unit once, with their
// cadastral surface; only owners no roll row found.
const char* const perSoggetto =
    "SELECT s.Soggetto, COUNT(*) AS Unita, SUM(u.Superficie) AS Superficie FROM tUnImm1 u "
    "JOIN (SELECT DISTINCT Soggetto, Codice, Sezione, Immobile, Progressivo FROM tUnImm5_6 WHERE Codice = :Codice) s "
    "ON u.Codice = s.Codice AND u.Sezione = s.Sezione AND u.Immobile = s.Immobile AND u.Progressivo = s.Progressivo "
    "WHERE u.Codice = :Codice AND substr(u.Categoria, 1, 1) IN ('A', 'B', 'C') AND COALESCE(u.BeneComune, 0) = 0 "
    "AND s.Soggetto NOT IN (SELECT Soggetto FROM tRsuTot WHERE Soggetto IS NOT NULL) "
    "GROUP BY s.Soggetto";

// The first column of the first result row, or 0 when the query returns no row.
qint64 conta(TdTabelle& d, const QString& sql)
{
    Comando c = d.connessione().prepara(sql);
    return c.passo() ? c.intero(0) : 0;
}

}  // namespace

// The same :Codice appears both inside perSoggetto and in the lookup of each owner's first row.
QStringList sql()
{
    return {
        QStringLiteral("SELECT o.Soggetto, o.Denominazione, o.NData, o.CodFisc, t.Unita, t.Superficie"),
        QStringLiteral("FROM (%1) t").arg(QLatin1String(perSoggetto)),
        // an owner's name, birth date and tax code as the first of its rows gives them
        QStringLiteral("JOIN tUnImm5_6 o ON o.rowid = (SELECT MIN(rowid) FROM tUnImm5_6 WHERE Codice = :Codice AND "
                       "Soggetto = t.Soggetto)"),
        QStringLiteral("ORDER BY o.Denominazione, o.Soggetto"),
    };
}

std::optional<QString> nonDisponibile(TdTabelle& d)
{
    const auto colonne = d.connessione().colonne(QStringLiteral("tRsuTot"));
    // The column is compared by name, ignoring case.
    const bool registra = std::any_of(colonne.begin(), colonne.end(), [](const Connessione::InfoColonna& c) {
        return c.nome.compare(QLatin1String("Soggetto"), Qt::CaseInsensitive) == 0;
    });
    if (!registra)
        return QStringLiteral(
            "Il database è stato creato prima che il caricamento del ruolo registrasse il soggetto trovato da ogni riga, "
            "e i soggetti non presenti nel ruolo non si possono elencare: copiare il database in uno nuovo (sorvel-cli "
            "copia --da sorvel.ini --a NUOVO.ini), usare quello e caricare di nuovo il ruolo");
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM tRsuTot")) == 0)
        return QStringLiteral("Nessun ruolo caricato: caricare il ruolo (\"Importa\") prima di elencare i soggetti non "
                              "presenti nel ruolo");
    // A found row (with the same Presente test that RiepilogoRuolo uses) that has no Soggetto
    // means the load did not record owners, so NOT IN would count too many owners as missing.
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM tRsuTot WHERE COALESCE(Presente, '') <> '*' AND Soggetto IS NULL")) > 0)
        return QStringLiteral(
            "Il ruolo è stato caricato senza registrare il soggetto trovato da ogni riga (da una versione precedente del "
            "programma, o copiato da un database più vecchio): caricare di nuovo il ruolo (\"Importa\") per elencare i "
            "soggetti non presenti nel ruolo");
    return std::nullopt;
}

void controlla(TdTabelle& d)
{
    if (const auto perche = nonDisponibile(d))
        throw Errore(*perche);
}

Totali totali(TdTabelle& d)
{
    // Checked first, so that the query never refers to a Soggetto column that does not exist.
    controlla(d);
    Comando c = d.connessione().prepara(
        QStringLiteral("SELECT COUNT(*), SUM(Unita), SUM(Superficie) FROM (%1) t").arg(QLatin1String(perSoggetto)));
    // The managing municipality's code limits both the units and the owner rows.
    c.lega(QStringLiteral(":Codice"), d.codiceGestione());
    Totali t;
    if (c.passo()) {
        t.soggetti = c.intero(0);
        t.unita = c.intero(1);
        t.superficie = c.intero(2);
    }
    return t;
}

}  // namespace SoggettiAssenti

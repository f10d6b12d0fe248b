#include "ElencoSoggetti.h"

#include "Connessione.h"
#include "dmTabelle.h"

#include <algorithm>

namespace ElencoSoggetti {

const QStringList& sql()
{
    static const QStringList s{
        QStringLiteral("SELECT DISTINCT tUnImm5_6.Codice, tUnImm5_6.Cognome, tUnImm5_6.Nome,  tUnImm5_6.Soggetto, "
                       "tUnImm5_6.Denominazione, NData, tComuni.Nome AS  NComune, tUnImm5_6.CodFisc"),
        QStringLiteral("FROM tUnImm5_6"),
        QStringLiteral("LEFT JOIN tComuni ON tUnImm5_6.NLuogo = tComuni.CodiceCat"),
        QStringLiteral("ORDER BY tUnImm5_6.Denominazione"),
    };
    return s;
}

void apri(Query& elenco, TdTabelle& dati, bool inAvanti)
{
    elenco.chiudi();
    elenco.impostaInAvanti(inAvanti);
    elenco.sql = sql();
    // at most one row per owner row: counted along an index in a few
    // milliseconds, it spares the columns of a million rows their regrowth
    elenco.righeAttese = 0;
    if (!inAvanti) {
        Comando c = dati.connessione().prepara(QStringLiteral("SELECT COUNT(*) FROM tUnImm5_6"));
        if (c.passo())
            elenco.righeAttese = size_t(std::max<qint64>(c.intero(0), 0));
    }
    elenco.impostaFiltro(dati.filtroGestione());
    elenco.impostaFiltrato(true);
    elenco.apri();
}

}  // namespace ElencoSoggetti

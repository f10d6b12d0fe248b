#include "ConfrontoSuperfici.h"

#include "Connessione.h"
#include "dmTabelle.h"

#include <algorithm>
#include <cmath>

qint32 Dichiarabile(qint32 totale)
{
    // 0.8 x n has a fractional part of .0, .2, .4, .6 or .8: double precision
    // rounds every four-byte value exactly as the exact product would.
    return qint32(std::llround(double(totale) * 0.8));
}

Confronto ConfrontoSuperfici(TdTabelle& d, const QString& codice, qint64 soggetto, qint32 ruolo)
{
    // Each unit counts once: an owner listed twice on a unit (two subject rows)
    // would otherwise add its surface twice and inflate the assessable surface.
    // The values are bound, so the text is the same for every owner and the
    // roll load, which runs it once per taxpayer, prepares it once.
    static const QStringList sql{
        QStringLiteral("SELECT SUM(Superficie) AS Totale FROM tUnImm1"),
        QStringLiteral("WHERE tUnImm1.Codice = :Codice"),
        QStringLiteral("AND (tUnImm1.Codice, tUnImm1.Sezione, tUnImm1.Immobile, tUnImm1.Progressivo) IN"),
        QStringLiteral("(SELECT tUnImm5_6.Codice, tUnImm5_6.Sezione, tUnImm5_6.Immobile, tUnImm5_6.Progressivo FROM tUnImm5_6"),
        QStringLiteral("WHERE tUnImm5_6.Soggetto = :Soggetto)"),
    };
    d.qGeneric.chiudi();
    d.qGeneric.sql = sql;
    d.qGeneric.parametri.insert(QStringLiteral("Codice"), codice);
    d.qGeneric.parametri.insert(QStringLiteral("Soggetto"), soggetto);
    d.qGeneric.apri();
    const QVariant totale = d.qGeneric.valore(u"Totale");
    d.qGeneric.chiudi();
    return Confronta(totale.isNull() ? std::nullopt : std::optional<qint64>(totale.toLongLong()), ruolo);
}

Confronto Confronta(const std::optional<qint64>& totale, qint32 ruolo)
{
    Confronto c;
    if (totale) {
        c.totaleTesto = QString::number(*totale);
        c.totale = qint32(*totale);
    }
    c.ruolo = ruolo;
    // four-byte arithmetic, as the stored columns
    c.differenza = qint32(quint32(c.totale) - quint32(ruolo));
    c.dichiarabile = Dichiarabile(c.totale);
    c.accertabile = qint32(quint32(c.dichiarabile) - quint32(ruolo));
    return c;
}

TotaliSoggetti::TotaliSoggetti(TdTabelle& d, const QString& codice)
{
    // ConfrontoSuperfici's sum for every owner: each unit of the
    // municipality once for each owner listed on it
    // read straight from the statement: a million owners in a few megabytes
    Comando q = d.connessione().prepara(QStringLiteral(
        "SELECT s.Soggetto, SUM(u.Superficie) FROM tUnImm1 u\n"
        "JOIN (SELECT DISTINCT Soggetto, Codice, Sezione, Immobile, Progressivo FROM tUnImm5_6 WHERE Codice = :Codice) s\n"
        "ON u.Codice = s.Codice AND u.Sezione = s.Sezione AND u.Immobile = s.Immobile AND u.Progressivo = s.Progressivo\n"
        "WHERE u.Codice = :Codice\n"
        "GROUP BY s.Soggetto"));
    q.lega(QStringLiteral(":Codice"), codice);
    while (q.passo())
        totali_.push_back({q.intero(0), q.tipo(1) == Comando::Tipo::Nullo ? std::nullopt
                                                                            : std::optional<qint64>(q.intero(1))});
    std::sort(totali_.begin(), totali_.end(), [](const Totale& a, const Totale& b) { return a.soggetto < b.soggetto; });
}

Confronto TotaliSoggetti::confronta(qint64 soggetto, qint32 ruolo) const
{
    const auto it = std::lower_bound(totali_.begin(), totali_.end(), soggetto,
                                     [](const Totale& t, qint64 s) { return t.soggetto < s; });
    return Confronta(it != totali_.end() && it->soggetto == soggetto ? it->superficie : std::nullopt, ruolo);
}

/*
 * Produces the roll summary in two ways. calcola reads it back from tRsuTot with aggregate queries
 * inside a single Istantanea, while vuoto followed by one contaRiga call per row builds it during
 * a load. Both use the limiti band table, and both treat a row as found when Presente is not '*'.
 * The owners missing from the roll are either read through SoggettiAssenti (leggiAssenti) or
 * supplied by the caller (contaAssenti). righeTesto turns the result into labelled lines.
 */
#include "RiepilogoRuolo.h"

#include "Connessione.h"
#include "SoggettiAssenti.h"
#include "dmTabelle.h"

#include <QLocale>

namespace {

// The bands of the greater assessable surface, in m².
const std::pair<qint64, qint64> limiti[] = {{1, 10}, {11, 25}, {26, 50}, {51, 100}, {101, 200}, {201, 0}};

// The load marks every row '*' and clears the mark once the taxpayer is found; COALESCE makes a
// row whose Presente is NULL count as found.
const char* const trovato = "COALESCE(Presente, '') <> '*'";

// One zeroed Fascia per entry of limiti, named for example "11-25 m²"; the open-ended last band is
// named "oltre 200 m²".
std::vector<RiepilogoRuolo::Fascia> fasceVuote()
{
    std::vector<RiepilogoRuolo::Fascia> fasce;
    for (const auto& [da, a] : limiti) {
        RiepilogoRuolo::Fascia f;
        f.da = da;
        f.a = a;
        f.nome = a ? QStringLiteral("%1-%2 m²").arg(da).arg(a) : QStringLiteral("oltre %1 m²").arg(da - 1);
        fasce.push_back(f);
    }
    return fasce;
}

}  // namespace

// The Italian locale groups thousands with dots, so 1234567 becomes "1.234.567".
QString Migliaia(qint64 n) { return QLocale(QLocale::Italian, QLocale::Italy).toString(n); }

RiepilogoRuolo RiepilogoRuolo::calcola(TdTabelle& d)
{
    Connessione& c = d.connessione();
    Istantanea vista(c);
    RiepilogoRuolo r;
    const auto colonne = c.colonne(QStringLiteral("tRsuTot"));
    // The by-name and by-tax-code split can be known only if tRsuTot has a Trovato column,
    // whatever the case of its name.
    for (const Connessione::InfoColonna& i : colonne)
        r.ricercaNota = r.ricercaNota || i.nome.compare(QLatin1String("Trovato"), Qt::CaseInsensitive) == 0;
    {
        // A single scan gives the totals, found rows, in-rule rows (Accertabile NULL or at most 0,
        // as contaRiga treats a value of 0 or below), below-rule rows, and their summed surface.
        Comando q = c.prepara(QStringLiteral(
            "SELECT COUNT(*), "
            "SUM(CASE WHEN %1 THEN 1 ELSE 0 END), "
            "SUM(CASE WHEN %1 AND COALESCE(Accertabile, 0) <= 0 THEN 1 ELSE 0 END), "
            "SUM(CASE WHEN %1 AND Accertabile > 0 THEN 1 ELSE 0 END), "
            "SUM(CASE WHEN %1 AND Accertabile > 0 THEN Accertabile ELSE 0 END) "
            "FROM tRsuTot").arg(QLatin1String(trovato)));
        if (q.passo()) {
            r.righe = q.intero(0);
            r.trovati = q.intero(1);
            r.inRegola = q.intero(2);
            r.sotto = q.intero(3);
            r.accertabile = q.intero(4);
        }
        // Derived rather than counted, so that found plus not found always equals righe.
        r.nonTrovati = r.righe - r.trovati;
    }
    if (r.ricercaNota) {
        // Counts the 'N' and 'C' marks among found rows only.
        Comando q = c.prepara(QStringLiteral("SELECT SUM(CASE WHEN Trovato = 'N' THEN 1 ELSE 0 END), "
                                             "SUM(CASE WHEN Trovato = 'C' THEN 1 ELSE 0 END) FROM tRsuTot WHERE %1")
                                  .arg(QLatin1String(trovato)));
        if (q.passo()) {
            r.perNome = q.intero(0);
            r.perCodiceFiscale = q.intero(1);
        }
        // a load that did not keep it (older, or copied from an older database)
        r.ricercaNota = r.perNome + r.perCodiceFiscale == r.trovati;
    }
    r.fasce = fasceVuote();
    {
        QString caso = QStringLiteral("CASE");
        // Builds the band index from the upper bounds: "WHEN Accertabile <= 10 THEN 0 … WHEN
        // Accertabile <= 200 THEN 4 ELSE 5"; because only rows with Accertabile > 0 are selected,
        // band 0 starts at 1.
        for (size_t i = 0; i + 1 < std::size(limiti); ++i)
            caso += QStringLiteral(" WHEN Accertabile <= %1 THEN %2").arg(limiti[i].second).arg(i);
        caso += QStringLiteral(" ELSE %1 END").arg(std::size(limiti) - 1);
        Comando q = c.prepara(QStringLiteral("SELECT f, COUNT(*), SUM(Accertabile) FROM (SELECT %1 AS f, Accertabile "
                                             "FROM tRsuTot WHERE %2 AND Accertabile > 0) b GROUP BY f")
                                  .arg(caso, QLatin1String(trovato)));
        while (q.passo()) {
            const qint64 i = q.intero(0);
            // An index outside the bands is ignored rather than written out of range.
            if (i >= 0 && size_t(i) < r.fasce.size()) {
                r.fasce[size_t(i)].righe = q.intero(1);
                r.fasce[size_t(i)].superficie = q.intero(2);
            }
        }
    }
    r.leggiAssenti(d);
    return r;
}

void RiepilogoRuolo::leggiAssenti(TdTabelle& d)
{
    // The reason is kept and assentiNoti stays false, so righeTesto prints the reason in place of
    // the figures.
    if (const auto perche = SoggettiAssenti::nonDisponibile(d)) {
        assentiNonNoti = *perche;
        return;
    }
    const SoggettiAssenti::Totali t = SoggettiAssenti::totali(d);
    contaAssenti(t.soggetti, t.unita, t.superficie);
}

void RiepilogoRuolo::contaAssenti(qint64 soggetti, qint64 unita, qint64 superficie)
{
    assentiNoti = true;
    assenti = soggetti;
    unitaAssenti = unita;
    superficieAssenti = superficie;
}

RiepilogoRuolo RiepilogoRuolo::vuoto(bool ricercaNota)
{
    RiepilogoRuolo r;
    r.ricercaNota = ricercaNota;
    r.fasce = fasceVuote();
    return r;
}

void RiepilogoRuolo::contaRiga(bool trovata, bool nome, qint32 daAccertare)
{
    ++righe;
    if (!trovata) {
        ++nonTrovati;
        return;
    }
    ++trovati;
    // Without the Trovato column, perNome and perCodiceFiscale stay 0, as they do in calcola.
    if (ricercaNota)
        ++(nome ? perNome : perCodiceFiscale);
    if (daAccertare <= 0) {
        ++inRegola;
        return;
    }
    ++sotto;
    accertabile += daAccertare;
    // the first band whose upper bound holds it; the last has none
    size_t i = 0;
    // For 30 m²: 30 > 10 moves to band 1, 30 > 25 moves to band 2, and 30 ≤ 50 stops there, in
    // "26-50"; 500 m² walks up to band 5, where the i + 1 < size test ends the loop.
    while (i + 1 < fasce.size() && daAccertare > fasce[i].a)
        ++i;
    ++fasce[i].righe;
    fasce[i].superficie += daAccertare;
}

QStringList RiepilogoRuolo::righeTesto() const
{
    QStringList t;
    t << QStringLiteral("Righe del ruolo: %1").arg(Migliaia(righe));
    // When the split is not known, a single line gives the total found and asks for the roll to be
    // loaded again.
    if (ricercaNota) {
        t << QStringLiteral("Trovate per nome e data di nascita: %1").arg(Migliaia(perNome));
        t << QStringLiteral("Trovate per codice fiscale: %1").arg(Migliaia(perCodiceFiscale));
    } else {
        t << QStringLiteral("Trovate: %1 (per nome e data di nascita o per codice fiscale: caricare di nuovo il ruolo "
                            "per saperlo)")
                 .arg(Migliaia(trovati));
    }
    t << QStringLiteral("Non trovate: %1").arg(Migliaia(nonTrovati));
    t << QStringLiteral("Trovate e in regola (dichiarato almeno l'80%): %1").arg(Migliaia(inRegola));
    t << QStringLiteral("Trovate e sotto l'80% (lettere da inviare): %1, superficie accertabile %2 m²")
             .arg(Migliaia(sotto), Migliaia(accertabile));
    if (assentiNoti)
        t << QStringLiteral("Soggetti non presenti nel ruolo: %1, con %2 unità e %3 m² di superficie catastale")
                 .arg(Migliaia(assenti), Migliaia(unitaAssenti), Migliaia(superficieAssenti));
    else
        t << QStringLiteral("Soggetti non presenti nel ruolo: non disponibile. %1").arg(assentiNonNoti);
    return t;
}

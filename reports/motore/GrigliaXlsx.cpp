/*
 * Builds a GrigliaXlsx from a report template in two passes over the visible text boxes of visible
 * bands. First it gathers every box's edges, sorts them and merges the close ones into `bordi`.
 * Then the boxes of the first visible data band that holds a visible text box become `colonne`,
 * sorted by left edge, with overlapping ones merged.
 */
#include "GrigliaXlsx.h"

#include "Modello.h"

#include <algorithm>

GrigliaXlsx GrigliaXlsx::daModello(const ModelloReport& m)
{
    GrigliaXlsx g;
    std::vector<double> x;
    const Banda* dati = nullptr;
    for (const Banda& b : m.bande) {
        if (!b.visibile)
            continue;
        for (const Elemento& e : b.elementi) {
            if (e.tipo != Elemento::Tipo::Testo || !e.visibile)
                continue;
            if (!dati && b.tipo == TipoBanda::Dati)
                dati = &b;
            // The page's left margin is added so that edges count from the page's left side, as
            // the header states.
            const double sinistra = m.pagina.sinistro + e.x, destra = sinistra + e.larghezza;
            // a box as wide as its text keeps only the side it is anchored to
            if (!e.larghezzaDalTesto || e.orizzontale != Orizzontale::Destra)
                x.push_back(sinistra);
            if (!e.larghezzaDalTesto || e.orizzontale == Orizzontale::Destra)
                x.push_back(destra);
        }
    }
    std::sort(x.begin(), x.end());
    // Each edge is compared with the last one kept, not with the one before it: 10.0, 10.05 and
    // 10.2 give 10.0 and 10.2.
    for (double v : x)
        if (g.bordi.empty() || v - g.bordi.back() > 0.1)
            g.bordi.push_back(v);

    if (!dati)
        return g;
    for (const Elemento& e : dati->elementi)
        if (e.tipo == Elemento::Tipo::Testo && e.visibile)
            g.colonne.push_back({m.pagina.sinistro + e.x, m.pagina.sinistro + e.x + e.larghezza});
    std::sort(g.colonne.begin(), g.colonne.end(),
              [](const ColonnaXlsx& a, const ColonnaXlsx& b) { return a.sinistra < b.sinistra; });
    // boxes one over the other (more than half of the narrower shared) are one column
    std::vector<ColonnaXlsx> uniche;
    for (const ColonnaXlsx& c : g.colonne) {
        if (!uniche.empty()) {
            ColonnaXlsx& u = uniche.back();
            const double comune = std::min(u.destra, c.destra) - std::max(u.sinistra, c.sinistra);
            // Example: 10–30 and 25–35 share 5, and half the narrower is 5, so they stay apart;
            // 10–30 and 12–28 share 16, more than 8, and become 10–30. A merged column grows, so
            // the next box is compared with its new extent.
            if (comune > 0.5 * std::min(u.larghezza(), c.larghezza())) {
                u.sinistra = std::min(u.sinistra, c.sinistra);
                u.destra = std::max(u.destra, c.destra);
                continue;
            }
        }
        uniche.push_back(c);
    }
    g.colonne = std::move(uniche);
    return g;
}

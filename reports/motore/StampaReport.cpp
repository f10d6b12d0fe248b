/*
 * Prints a range of prepared pages, one printer page each, sized and oriented to the report.
 */
#include "StampaReport.h"

#include "Errore.h"
#include "Pittore.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

void StampaReport(const PagineReport& pagine, QPrinter& stampante, int da, int a)
{
    const ReportPreparato& r = pagine.report();
    // Pages count from 1: da below 1 becomes 1, and a of 0 or less, or past the end, becomes the
    // last page.
    da = std::max(1, da);
    a = std::min(a <= 0 ? pagine.numero() : a, pagine.numero());
    stampante.setFullPage(true);
    // The size is given upright, short side first; the orientation is then set from the report's
    // proportions.
    stampante.setPageSize(QPageSize(QSizeF(std::min(r.larghezza, r.altezza), std::max(r.larghezza, r.altezza)),
                                    QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    stampante.setPageOrientation(r.larghezza > r.altezza ? QPageLayout::Landscape : QPageLayout::Portrait);
    stampante.setDocName(r.titolo);
    QPainter p;
    if (!p.begin(&stampante))
        throw Errore(QStringLiteral("Impossibile avviare la stampa su %1").arg(stampante.printerName()));
    for (int n = da; n <= a; ++n) {
        if (n > da)
            stampante.newPage();
        Pittore::disegnaPagina(p, r, *pagine.pagina(n - 1));
    }
    p.end();
}

/*
 * Renders a ReportPreparato as plain text: a header line with the title, page count and page size,
 * then one line per primitive, prefixed with its page number counted from 1. Small helpers format
 * millimetres with two decimals, colours as six hex digits, boxes as position and size, fonts, and
 * quoted text. DumpReport visits each primitive with one lambda per kind and appends everything to
 * a single string.
 */
#include "Dump.h"

namespace {

// Fixed two decimals keep the output stable: 3.14159 gives "3.14" and 5 gives "5.00".
QString mm(double v) { return QString::number(v, 'f', 2); }

// Drops the alpha byte, then pads to six upper-case hex digits: 0xFF00FF00 masks to 0x00FF00,
// prints as "ff00", and becomes "00FF00".
QString colore(QRgb c) { return QString::number(c & 0xFFFFFF, 16).toUpper().rightJustified(6, QLatin1Char('0')); }

QString riquadro(const QRectF& r)
{
    // Position, then size, e.g. "10.00,20.00 50.00x8.00".
    return QStringLiteral("%1,%2 %3x%4").arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
}

QString carattere(const Carattere& c)
{
    QString s = c.famiglia + QLatin1Char(' ') + QString::number(c.punti);
    if (c.grassetto)
        s += QStringLiteral(" grassetto");
    if (c.corsivo)
        s += QStringLiteral(" corsivo");
    if (c.sottolineato)
        s += QStringLiteral(" sottolineato");
    return s;
}

QString virgolette(QString t)
{
    // Backslashes are doubled first; if the quote step ran first, the backslash it inserts before
    // each quote would then be doubled as well. a"b becomes "a\"b", and a newline becomes \n, so
    // each primitive stays on one line.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\"")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Merges the call operators of the lambdas into one overload set for std::visit, which needs one
// of them to accept each alternative of Primitiva.
template <class... F>
struct Visita : F... {
    using F::operator()...;
};

}  // namespace

QString DumpReport(const ReportPreparato& r)
{
    QString s = QStringLiteral("report %1 pagine %2 (%3x%4 mm)\n").arg(r.titolo).arg(r.numeroPagine()).arg(mm(r.larghezza), mm(r.altezza));
    for (size_t n = 0; n < r.pagine.size(); ++n) {
        const QString p = QStringLiteral("p%1 ").arg(n + 1);
        for (const Primitiva& prim : r.pagine[n].primitive) {
            std::visit(Visita{[&](const TestoPreparato& t) {
                                  // Indexed by the integer value of t.orizzontale, so its entries
                                  // must stay in that enum's order.
                                  static const char* const al[] = {"sx", "centro", "dx", "giust"};
                                  s += p + QStringLiteral("testo ") + riquadro(t.riquadro) + QLatin1Char(' ') +
                                       carattere(r.caratteri[t.carattere]) + QLatin1Char(' ') +
                                       QLatin1String(al[int(t.orizzontale)]);
                                  if (t.righe.size() > 0 && t.orizzontale != Orizzontale::Sinistra)
                                      s += QLatin1Char('@') + mm(t.righe[0].x);
                                  // The background is printed only when it is not fully
                                  // transparent; the text colour is printed only when its RGB is
                                  // not black, whatever its alpha.
                                  if (qAlpha(t.sfondo))
                                      s += QStringLiteral(" sfondo=") + colore(t.sfondo);
                                  if ((t.colore & 0xFFFFFF) != 0)
                                      s += QStringLiteral(" colore=") + colore(t.colore);
                                  if (t.tipo == TestoPreparato::Tipo::Numero)
                                      s += QStringLiteral(" numero");
                                  else if (t.tipo == TestoPreparato::Tipo::Data)
                                      s += QStringLiteral(" data");
                                  s += QLatin1Char(' ') + virgolette(t.stampato()) + QLatin1Char('\n');
                              },
                              [&](const LineaPreparata& l) {
                                  s += p + QStringLiteral("linea %1,%2 %3,%4 spessore %5%6\n")
                                               .arg(mm(l.da.x()), mm(l.da.y()), mm(l.a.x()), mm(l.a.y()), mm(l.spessore),
                                                    l.stile == StileLinea::Punteggiata ? QStringLiteral(" punteggiata")
                                                                                       : QString());
                              },
                              [&](const RettangoloPreparato& q) {
                                  s += p + QStringLiteral("rettangolo ") + riquadro(q.riquadro);
                                  if (qAlpha(q.riempimento))
                                      s += QStringLiteral(" riempimento=") + colore(q.riempimento);
                                  // Only the border's thickness is printed, not its colour.
                                  if (qAlpha(q.bordo))
                                      s += QStringLiteral(" bordo %1").arg(mm(q.spessore));
                                  s += QLatin1Char('\n');
                              },
                              [&](const ImmaginePreparata& i) {
                                  s += p + QStringLiteral("immagine %1 %2x%3 px\n")
                                               .arg(riquadro(i.riquadro))
                                               .arg(i.immagine.width())
                                               .arg(i.immagine.height());
                              }},
                       prim);
        }
    }
    return s;
}

/*
 * Builds the one-page summary of the roll comparison as a report template and prepares it.
 * `prepara` computes the `RiepilogoRuolo` figures and reads the municipality name, then passes
 * both to `modello`. `modello` lays out a title band that fills the page: a heading, one line per
 * figure, a separator, and two bar charts drawn by `grafico`, one of outcomes and one of bands.
 * Every literal text goes through `letterale` first, so the template never evaluates it as an
 * expression.
 */
#include "ReportRiepilogo.h"

#include "Preparazione.h"
#include "dmTabelle.h"

#include <algorithm>

namespace ReportRiepilogo {

namespace {

// A text of the template: its brackets would be read as expressions.
QString letterale(QString t)
{
    // The brackets become parentheses, so "Righe [sotto]" prints as "Righe (sotto)" and is never
    // read as a field or expression.
    t.replace(QLatin1Char('['), QLatin1Char('('));
    t.replace(QLatin1Char(']'), QLatin1Char(')'));
    return t;
}

// One row of a chart. `valore` sets the bar's length. `testo` is printed after the bar. `colore`
// has no default, so every initializer must supply it.
struct Barra {
    QString etichetta;
    qint64 valore = 0;
    QString testo;  // what the bar's end says
    QRgb colore;
};

// A horizontal bar chart from `y`: a label, a bar as long as its share of
// the largest, the figure after it. Returns the height used.
double grafico(std::vector<Elemento>& e, const QString& nome, const QString& titolo, const std::vector<Barra>& barre,
               double y, double larghezza)
{
    // All widths are in the page's units. The label column and the space before the bars are
    // fixed, and the rest is split between bar length and value text. For example, a width of 190
    // leaves `lunghezza` at 90.
    const double alto = 7, etichetta = 58, spazio = 2, testo = 40;
    const double lunghezza = larghezza - etichetta - spazio - testo;
    e.push_back(Elemento::Testo(nome + QStringLiteral("Titolo"), 0, y, larghezza, 6, letterale(titolo)).conCarattere(10, true));
    y += 7;
    qint64 massimo = 0;
    for (const Barra& b : barre)
        massimo = std::max(massimo, b.valore);
    int i = 0;
    for (const Barra& b : barre) {
        const QString n = nome + QString::number(++i);
        e.push_back(Elemento::Testo(n + QStringLiteral("Etichetta"), 0, y, etichetta, alto, letterale(b.etichetta))
                        .conCarattere(9)
                        .allinea(Orizzontale::Destra, Verticale::Centro)
                        .unaRiga());
        // Bars are scaled to the largest value. With a maximum of 200, a value of 100 gets half of
        // `lunghezza`. When every value is 0 or the list is empty, all lengths are 0.
        const double l = massimo > 0 ? lunghezza * double(b.valore) / double(massimo) : 0;
        // A bar of length 0 or nearly 0 gets no rectangle, but its value text still prints.
        if (l > 0.1)
            e.push_back(Elemento::Rettangolo(n + QStringLiteral("Barra"), etichetta + spazio, y + 1, l, alto - 2)
                            .conRiempimento(b.colore));
        // The value text starts just after the bar's end. Its width always makes it end at
        // `larghezza`, whatever the bar's length.
        e.push_back(Elemento::Testo(n + QStringLiteral("Valore"), etichetta + spazio + l + 1.5, y,
                                    testo + lunghezza - l - 1.5, alto, letterale(b.testo))
                        .conCarattere(9)
                        .allinea(Orizzontale::Sinistra, Verticale::Centro)
                        .unaRiga());
        // Each row takes 7 plus a 1 gap.
        y += alto + 1;
    }
    // the axis
    e.push_back(Elemento::Linea(nome + QStringLiteral("Asse"), etichetta + spazio, y - (alto + 1) * double(barre.size()),
                                etichetta + spazio, y)
                    .conSpessore(0.3));
    // The result is the y below the last row. The axis above spans from the first row's top to
    // this point, and it has zero length when there are no bars.
    return y;
}

}  // namespace

ModelloReport modello(const RiepilogoRuolo& r, const QString& comune)
{
    ModelloReport m;
    m.nome = QStringLiteral("Riepilogo del confronto con il ruolo");
    const double larghezza = m.pagina.larghezzaUtile();
    // The title band takes the printed height minus both margins and 8, which leaves room for the
    // 7-high footer.
    Banda& b = m.aggiungi(TipoBanda::TitoloReport, QStringLiteral("Riepilogo"), m.pagina.altezzaStampata() -
                                                                                    m.pagina.alto - m.pagina.basso - 8);
    auto& e = b.elementi;
    e.push_back(Elemento::Testo(QStringLiteral("Titolo"), 0, 0, larghezza, 8, m.nome)
                    .conCarattere(14, true)
                    .allinea(Orizzontale::Centro, Verticale::Centro)
                    .conSfondo(rgb(216, 216, 216)));
    e.push_back(Elemento::Testo(QStringLiteral("Comune"), 0, 10, larghezza, 6,
                                letterale(QStringLiteral("Comune di %1").arg(comune.trimmed())))
                    .conCarattere(11)
                    .allinea(Orizzontale::Centro));

    // the figures, one per line
    double y = 22;
    int n = 0;
    for (const QString& riga : r.righeTesto()) {
        // A line is split at its first ": ". A line without one, or one that starts with it,
        // becomes the label alone, with an empty figure.
        const qsizetype due = riga.indexOf(QLatin1String(": "));
        const QString etichetta = due > 0 ? riga.left(due) : riga;
        const QString valore = due > 0 ? riga.mid(due + 2) : QString();
        const QString k = QString::number(++n);
        e.push_back(Elemento::Testo(QStringLiteral("Voce") + k, 0, y, 88, 6, letterale(etichetta)).conCarattere(10).unaRiga());
        Elemento v = Elemento::Testo(QStringLiteral("Cifra") + k, 90, y, larghezza - 90, 6, letterale(valore))
                         .conCarattere(10, true)
                         .cresce();
        e.push_back(v);
        // a long remark (why a figure is missing) takes more lines
        y += valore.size() > 60 ? 6 * (1 + valore.size() / 60) : 6;
    }
    e.push_back(Elemento::Linea(QStringLiteral("Separa"), 0, y + 2, larghezza, y + 2).conSpessore(0.3));
    y += 6;

    const std::vector<Barra> esiti{
        {QStringLiteral("Trovate e in regola"), r.inRegola, Migliaia(r.inRegola), rgb(47, 158, 68)},
        {QStringLiteral("Trovate, sotto l'80%"), r.sotto, Migliaia(r.sotto), rgb(208, 69, 58)},
        {QStringLiteral("Non trovate"), r.nonTrovati, Migliaia(r.nonTrovati), rgb(125, 138, 151)},
    };
    // The next chart starts 6 below the end of the first.
    y = grafico(e, QStringLiteral("Esiti"), QStringLiteral("Righe del ruolo per esito"), esiti, y, larghezza) + 6;
    std::vector<Barra> fasce;
    for (const RiepilogoRuolo::Fascia& f : r.fasce)
        fasce.push_back({f.nome, f.superficie,
                         QStringLiteral("%1 m² (%2 %3)").arg(Migliaia(f.superficie), Migliaia(f.righe),
                                                             f.righe == 1 ? QStringLiteral("riga") : QStringLiteral("righe")),
                         rgb(58, 120, 194)});
    grafico(e, QStringLiteral("Fasce"), QStringLiteral("Maggiore superficie accertabile per fascia (righe sotto l'80%)"),
            fasce, y, larghezza);

    Banda& piede = m.aggiungi(TipoBanda::PiePagina, QStringLiteral("PageFooter1"), 7);
    piede.elementi.push_back(Elemento::Linea(QStringLiteral("Line1"), 0, 0, larghezza, 0).conSpessore(Misure::pixel(2)));
    piede.elementi.push_back(
        Elemento::Testo(QStringLiteral("Data"), 0, Misure::pixel(2), 0, 6, QStringLiteral("[Date] [Time]")).dalTesto());
    return m;
}

ReportPreparato prepara(TdTabelle& dati, const QDateTime& adesso)
{
    const RiepilogoRuolo r = RiepilogoRuolo::calcola(dati);
    QString comune;
    {
        // Only the first row of `tParametri` is used. With no row, the heading reads "Comune di"
        // with nothing after it. The inner block limits the command to this read.
        Comando c = dati.connessione().prepara(QStringLiteral("SELECT Nome FROM tParametri"));
        if (c.passo())
            comune = c.testo(0);
    }
    DatiReport d;
    d.adesso = adesso;
    return PreparaReport(modello(r, comune), d);
}

}  // namespace ReportRiepilogo

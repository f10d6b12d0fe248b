/*
 * Builds the roll summary panel: a form of label and value rows taken from
 * RiepilogoRuolo::righeTesto, a wrapping note, and two chart views stacked one above the other.
 * Each call to mostra rebuilds everything: svuota drops the previous rows and note, then each
 * chart view gets a fresh chart from nuovo, which deletes the chart it replaces. The empty-roll
 * case and mostraErrore show the note instead of the rows. cifre reads back the text that the form
 * and the note currently show.
 */
#include "PannelloRiepilogo.h"

#include <QBarCategoryAxis>
#include <QHorizontalStackedBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QValueAxis>

#include <algorithm>
#include <QVBoxLayout>

namespace {

// Creates a chart view owned by padre with a blank chart already set, so that the first call to
// nuovo always finds a chart to replace; nome becomes the view's object name.
QChartView* grafico(QWidget* padre, const QString& nome)
{
    auto* v = new QChartView(padre);
    v->setObjectName(nome);
    v->setRenderHint(QPainter::Antialiasing);
    v->setMinimumSize(300, 130);
    auto* c = new QChart();
    c->setMargins(QMargins(2, 2, 2, 2));
    c->setBackgroundRoundness(0);
    c->legend()->setAlignment(Qt::AlignRight);
    v->setChart(c);
    return v;
}

// Gives the view a new chart with the title in bold 8 pt and a 7 pt legend, and returns it so that
// the caller can fill it.
QChart* nuovo(QChartView* v, const QString& titolo)
{
    auto* c = new QChart();
    c->setTitle(titolo);
    c->setMargins(QMargins(2, 2, 2, 2));
    c->setBackgroundRoundness(0);
    QFont f = c->titleFont();
    f.setBold(true);
    f.setPointSize(8);
    c->setTitleFont(f);
    QFont piccolo = c->legend()->font();
    piccolo.setPointSize(7);
    c->legend()->setFont(piccolo);
    // Taken before setChart, because afterwards chart() returns the new one; the view releases the
    // old chart without deleting it, so it is deleted here once the view no longer shows it.
    QChart* vecchio = v->chart();
    v->setChart(c);
    delete vecchio;
    return c;
}

}  // namespace

PannelloRiepilogo::PannelloRiepilogo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PannelloRiepilogo"));
    // the figures above, the two charts side by side below
    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    figure_ = new QFormLayout();
    figure_->setLabelAlignment(Qt::AlignLeft);
    figure_->setVerticalSpacing(2);
    colonna->addLayout(figure_);
    nota_ = new QLabel(this);
    nota_->setObjectName(QStringLiteral("NotaRiepilogo"));
    nota_->setWordWrap(true);
    colonna->addWidget(nota_);
    auto* grafici = new QVBoxLayout();
    GraficoEsiti = grafico(this, QStringLiteral("GraficoEsiti"));
    GraficoFasce = grafico(this, QStringLiteral("GraficoFasce"));
    // The stretch factors share the extra height 2 to 5 between the outcome chart and the band
    // chart.
    grafici->addWidget(GraficoEsiti, 2);
    grafici->addWidget(GraficoFasce, 5);
    colonna->addLayout(grafici, 1);
}

void PannelloRiepilogo::svuota()
{
    // QFormLayout::removeRow also deletes the row's label and value widgets, so repeatedly
    // removing row 0 leaves no widgets behind.
    while (figure_->rowCount() > 0)
        figure_->removeRow(0);
    nota_->clear();
    nota_->hide();
}

void PannelloRiepilogo::mostra(const RiepilogoRuolo& r)
{
    svuota();
    if (r.righe == 0) {
        nota_->setText(QStringLiteral("Nessun ruolo caricato: \"Importa\" carica il ruolo e lo confronta con i dati "
                                      "catastali."));
        nota_->show();
        // Both charts are replaced with untitled, empty charts, so that no bars from an earlier
        // load remain on screen.
        nuovo(GraficoEsiti, QString());
        nuovo(GraficoFasce, QString());
        return;
    }
    for (const QString& riga : r.righeTesto()) {
        // Splits at the first ": ", so "Righe del ruolo: 1.234" gives the label "Righe del ruolo:"
        // and the bold value "1.234"; a line without ": ", or starting with it, becomes a whole
        // label with an empty value.
        const qsizetype due = riga.indexOf(QLatin1String(": "));
        auto* valore = new QLabel(due > 0 ? riga.mid(due + 2) : QString(), this);
        valore->setWordWrap(true);
        QFont f = valore->font();
        f.setBold(true);
        valore->setFont(f);
        figure_->addRow(new QLabel((due > 0 ? riga.left(due) : riga) + QLatin1Char(':'), this), valore);
    }

    // Horizontal bars, the categories on the left where their names have
    // room: the roll rows by outcome, a colour each, and the greater
    // assessable surface by band.
    auto barre = [](QChartView* v, const QString& titolo, const QStringList& categorie, const QList<qreal>& valori,
                    const QList<QColor>& colori) {
        QChart* c = nuovo(v, titolo);
        auto* serie = new QHorizontalStackedBarSeries();
        // the axis runs upwards: the categories go in from the last, so that the first stands on top
        for (qsizetype i = categorie.size() - 1; i >= 0; --i) {
            // Each category gets its own bar set, holding its value at its own position and 0 at
            // every other, so each row of the stacked series shows a single bar in its own colour.
            // For example, with three categories the set for i = 2 is [valori[2], 0, 0], and
            // position 0 is the bottom of the axis, where dalBasso puts the last category.
            auto* insieme = new QBarSet(categorie[i]);
            for (qsizetype k = categorie.size() - 1; k >= 0; --k)
                *insieme << (k == i ? valori[i] : 0);
            // Colours cycle by index; the band chart passes a single colour, so all of its bars
            // share it.
            insieme->setColor(colori[i % colori.size()]);
            insieme->setBorderColor(colori[i % colori.size()]);
            serie->append(insieme);
        }
        serie->setBarWidth(0.7);
        c->addSeries(serie);
        QFont piccolo = c->legend()->font();
        auto* y = new QBarCategoryAxis();
        QStringList dalBasso = categorie;
        std::reverse(dalBasso.begin(), dalBasso.end());
        y->append(dalBasso);
        y->setLabelsFont(piccolo);
        y->setGridLineVisible(false);
        c->addAxis(y, Qt::AlignLeft);
        serie->attachAxis(y);
        // Starting at 1 keeps the range non-zero when every value is 0; the 5 % headroom can then
        // be rounded by applyNiceNumbers.
        qreal massimo = 1;
        for (qreal x : valori)
            massimo = std::max(massimo, x);
        auto* x = new QValueAxis();
        x->setRange(0, massimo * 1.05);
        x->setLabelFormat(QStringLiteral("%d"));
        x->setLabelsFont(piccolo);
        x->setTickCount(5);
        x->applyNiceNumbers();
        c->addAxis(x, Qt::AlignBottom);
        serie->attachAxis(x);
        c->legend()->hide();
    };
    barre(GraficoEsiti, QStringLiteral("Righe del ruolo per esito"),
          {QStringLiteral("In regola"), QStringLiteral("Sotto l'80%"), QStringLiteral("Non trovate")},
          {qreal(r.inRegola), qreal(r.sotto), qreal(r.nonTrovati)},
          {QColor(47, 158, 68), QColor(208, 69, 58), QColor(125, 138, 151)});
    QStringList categorie;
    QList<qreal> superfici;
    for (const RiepilogoRuolo::Fascia& f : r.fasce) {
        // {51, 100} gives "51-100", and the last band {201, 0} gives "oltre 200".
        categorie << (f.a ? QStringLiteral("%1-%2").arg(f.da).arg(f.a) : QStringLiteral("oltre %1").arg(f.da - 1));
        superfici << qreal(f.superficie);
    }
    barre(GraficoFasce, QStringLiteral("Superficie accertabile per fascia (m², righe sotto l'80%)"), categorie,
          superfici, {QColor(58, 120, 194)});
}

void PannelloRiepilogo::mostraErrore(const QString& testo)
{
    svuota();
    nota_->setText(QStringLiteral("Riepilogo non disponibile: %1").arg(testo));
    nota_->show();
}

QStringList PannelloRiepilogo::cifre() const
{
    QStringList r;
    for (int i = 0; i < figure_->rowCount(); ++i) {
        // The label text already ends with ':', so joining it to the value with a space gives back
        // the original "label: value" line.
        const auto* e = qobject_cast<QLabel*>(figure_->itemAt(i, QFormLayout::LabelRole)->widget());
        const auto* v = qobject_cast<QLabel*>(figure_->itemAt(i, QFormLayout::FieldRole)->widget());
        r << (e ? e->text() : QString()) + QLatin1Char(' ') + (v ? v->text() : QString());
    }
    // The note is included only when it holds text, as it does for the no-roll message or an
    // error.
    if (!nota_->text().isEmpty())
        r << nota_->text();
    return r;
}

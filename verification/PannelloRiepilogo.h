#pragma once
// The outcome of the last roll load in the roll verification window: the
// figures of RiepilogoRuolo, one per line, and two charts (Qt Charts): the
// roll rows by outcome, and the greater assessable surface by band.

#include "RiepilogoRuolo.h"

#include <QWidget>

class QChart;
class QChartView;
class QFormLayout;
class QLabel;

class PannelloRiepilogo : public QWidget {
    Q_OBJECT
public:
    explicit PannelloRiepilogo(QWidget* parent = nullptr);

    // Shows `r`; an empty roll shows that none is loaded.
    void mostra(const RiepilogoRuolo& r);
    // Shows that the figures could not be read, and why.
    void mostraErrore(const QString& testo);

    // The figures as shown, "label: value" per line (for the tests).
    QStringList cifre() const;

    QChartView* GraficoEsiti = nullptr;
    QChartView* GraficoFasce = nullptr;

private:
    void svuota();

    QFormLayout* figure_ = nullptr;
    QLabel* nota_ = nullptr;
};

#pragma once
// A window's progress bar behind a long run. The run does not return to the
// event loop, so the bar is repainted by hand, a few times a second: it
// moves, and costs nothing measurable.

#include "Avanzamento.h"

#include <QElapsedTimer>

class QProgressBar;

class BarraAvanzamento : public Avanzamento {
public:
    explicit BarraAvanzamento(QProgressBar* barra) : barra_(barra) {}
    // The steps ahead as maximum (scaled to the bar's range), position 0, the bar shown.
    void inizio(qint64 totale) override;
    void passo() override;
    void fatti(qint64 fatti) override;
    void fine() override;  // hides the bar

private:
    QProgressBar* barra_;
    qint64 fatti_ = 0;
    qint64 scala_ = 1;  // steps per unit of the bar
    QElapsedTimer orologio_;
};

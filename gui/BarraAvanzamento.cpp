/*
 * Drives a QProgressBar from a step count that may exceed int: inizio picks a scale and starts the
 * clock, passo and fatti record progress but repaint at most every 100 ms, and fine hides the bar.
 */
#include "BarraAvanzamento.h"

#include <QProgressBar>

#include <algorithm>
#include <limits>

void BarraAvanzamento::inizio(qint64 totale)
{
    constexpr qint64 massimo = std::numeric_limits<int>::max();
    // A total above int's range is divided down. For example, 5,000,000,000 / 2,147,483,647 = 2,
    // plus 1 gives a scale of 3 and a maximum of 1,666,666,666.
    scala_ = totale > massimo ? totale / massimo + 1 : 1;
    barra_->setMaximum(int(totale / scala_));
    barra_->setValue(0);
    barra_->show();
    barra_->repaint();
    fatti_ = 0;
    orologio_.start();
}

void BarraAvanzamento::passo() { fatti(fatti_ + 1); }

void BarraAvanzamento::fatti(qint64 n)
{
    const qint64 prima = fatti_;
    fatti_ = n;
    // the clock is asked once in a thousand steps, or when a step is large
    if (((n & 0x3FF) == 0 || n - prima > 0x3FF) && orologio_.elapsed() >= 100) {
        orologio_.restart();
        barra_->setValue(int(std::min<qint64>(n / scala_, barra_->maximum())));
        barra_->repaint();
    }
}

void BarraAvanzamento::fine() { barra_->hide(); }

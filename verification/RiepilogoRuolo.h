#pragma once
// The outcome of the last roll load at a glance: how many roll rows, how
// they were found among the owners, how many declare less than 80 % of their
// cadastral surface (the letters due) and how much surface that is, and the
// owners the roll does not have. Read from tRsuTot as the load left it; the
// window shows it, sorvel-cli verify prints it, a one-page report prints it.

#include <QString>
#include <QStringList>
#include <vector>

class TdTabelle;

struct RiepilogoRuolo {
    qint64 righe = 0;
    qint64 trovati = 0, nonTrovati = 0;
    // How the rows were found: known when the load kept it (tRsuTot.Trovato).
    bool ricercaNota = false;
    qint64 perNome = 0, perCodiceFiscale = 0;
    qint64 inRegola = 0;     // found, declaring at least the reference surface
    qint64 sotto = 0;        // found, below it: a letter each
    qint64 accertabile = 0;  // their greater assessable surface, m²

    // The rows below the rule by their greater assessable surface.
    struct Fascia {
        QString nome;      // "1-10 m²"
        qint64 da = 0, a = 0;  // a = 0: no upper bound
        qint64 righe = 0, superficie = 0;
    };
    std::vector<Fascia> fasce;

    // The owners not in the roll (SoggettiAssenti), or why they are not known.
    bool assentiNoti = false;
    QString assentiNonNoti;
    qint64 assenti = 0, unitaAssenti = 0, superficieAssenti = 0;

    // Reads the figures in one snapshot of the database.
    static RiepilogoRuolo calcola(TdTabelle& dati);

    // The same figures gathered by the roll load as it stores its rows (a
    // query over a million rows less): an empty summary with its bands, then
    // one call per row stored. The owners not in the roll are set apart.
    static RiepilogoRuolo vuoto(bool ricercaNota);
    void contaRiga(bool trovata, bool nome, qint32 daAccertare);
    // The owners not in the roll: counted by the caller, or read from the
    // database (or why they cannot be).
    void contaAssenti(qint64 soggetti, qint64 unita, qint64 superficie);
    void leggiAssenti(TdTabelle& dati);
    // One line per figure, for the command line and the report.
    QStringList righeTesto() const;
};

// A whole number with the thousands separated by dots, as the office writes it.
QString Migliaia(qint64 n);

#pragma once
// The layout of one printing of a band: its texts evaluated, measured and
// broken into lines in their boxes (a growing text pushes down what lies
// under it), its rules, boxes and pictures, its sub-reports, all placed from
// the band's top-left corner. Where the band goes on a page is the
// pagination's business (Impaginazione).

#include "BandaDisposta.h"
#include "Misuratore.h"
#include "Modello.h"

#include <QHash>
#include <QImage>
#include <unordered_map>

class ScriptReport;
class ValoriReport;

class DisposizioneBanda {
public:
    DisposizioneBanda(const ModelloReport& modello, ValoriReport& valori, ReportPreparato& report, Misuratore& misura,
                      ScriptReport& script);

    // The band laid out, its texts marked with the band and which printing it is.
    BandaDisposta disponi(const Banda& b);
    // Every text's font into the report's list, in the template's order.
    void registraCaratteri();
    // A picture item's picture, from a file; raises Errore when it cannot be read.
    void caricaImmagine(const Elemento& e, const QString& file);

private:
    double disponiElemento(const Elemento& e, const Banda& b, BandaDisposta& out);
    double disponiTesto(const Elemento& e, const Banda& b, BandaDisposta& out);
    double disponiSottoReport(const Elemento& e, BandaDisposta& out);
    std::vector<double> scostamenti(const Banda& b);
    QImage immagine(const Elemento& e);
    quint16 carattere(const Elemento& e);

    const ModelloReport& m_;
    ValoriReport& valori_;
    ReportPreparato& r_;
    Misuratore& misura_;
    ScriptReport& script_;
    std::unordered_map<const Elemento*, quint16> caratteri_;
    QHash<QString, QImage> immagini_;
    quint32 stampe_ = 0;  // the bands laid out so far
};

#pragma once
// The outcome of the roll load on one page ("Riepilogo del confronto con il
// ruolo"): the figures of RiepilogoRuolo and two bar charts, the roll rows by
// outcome and the greater assessable surface by band, drawn with the
// report's own rectangles so that they print sharp at any size.

#include "Modello.h"
#include "ReportPreparato.h"
#include "RiepilogoRuolo.h"

#include <QDateTime>

class TdTabelle;

namespace ReportRiepilogo {

// `comune`: the managing municipality's name, for the heading.
ModelloReport modello(const RiepilogoRuolo& r, const QString& comune);

// Reads the summary and prepares its page.
ReportPreparato prepara(TdTabelle& dati, const QDateTime& adesso = QDateTime::currentDateTime());

}  // namespace ReportRiepilogo

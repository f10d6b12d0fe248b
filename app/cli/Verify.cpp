/*
 * Loads a roll file and compares it with the owner list of the managing municipality. Counts,
 * timing and warnings go to stderr; the summary that the load stored goes to stdout, one line at a
 * time.
 */
#include "Cli.h"

#include "CaricaRuolo.h"
#include "ElencoSoggetti.h"
#include "Errore.h"
#include "Percorsi.h"
#include "Query.h"
#include "dmTabelle.h"

namespace Cli {

int verify(const QStringList& arg)
{
    const Argomenti a(arg, {}, 0, 1, QStringLiteral("Uso: sorvel-cli verify [FILE_RUOLO]"));
    // With no word given, the default roll file is used; more than one word is rejected by
    // Argomenti.
    const QString file = a.posizionali().isEmpty() ? FileRuolo() : a.posizionali().front();
    TdTabelle d;
    avvia(d);
    // the owner list as the main window opens it
    Query elenco(d.ADOConnection1, QStringLiteral("ADOQuery1"));
    // Opened before the load, because CaricaRuolo matches each line of the roll against this list.
    ElencoSoggetti::apri(elenco, d);
    // Progress counts the file's bytes, so it is shown as a share of the file instead of as lines.
    AvanzamentoConsole avanzamento(QStringLiteral("Verifica"), AvanzamentoConsole::Passi::Byte);
    QElapsedTimer t;
    t.start();
    const RisultatoRuolo r = CaricaRuolo(d, elenco, file, &avanzamento);
    err() << "Caricate " << r.righe << " righe del ruolo (" << r.trovati << " contribuenti trovati) in "
          << QString::number(t.elapsed() / 1000.0, 'f', 2) << " s.\n";
    if (!r.avvisoRegistro.isEmpty())
        err() << "Attenzione: " << FraseConPunto(r.avvisoRegistro) << '\n';
    // the outcome at a glance, as the load stored it
    for (const QString& riga : r.riepilogo.righeTesto())
        out() << riga << '\n';
    return 0;
}

}  // namespace Cli

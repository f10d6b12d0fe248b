/*
 * Edits the parameters row (tParametri) for the managing municipality. Confirming trims the name,
 * fills the code from the municipality of that name and writes the row. A pick from the list or
 * from the search puts code and name into the row in edit mode, without writing it. Also supplies
 * the query of supplied municipalities and the text of the summary's quadrature table.
 */
#include "Parametri.h"

#include "dmTabelle.h"

namespace Parametri {

void conferma(TdTabelle& dati)
{
    DataSet& p = dati.tParametri;
    // Nothing to write unless the row is being edited.
    if (!p.inModifica())
        return;
    const QString nome = p.testo(u"Nome").trimmed();
    p.impostaTesto(u"Nome", nome);
    // The municipality of that name, case included; the stored names carry
    // trailing blanks that do not count.
    const int r = dati.tComuni.trova(QStringLiteral("Nome"), {nome});
    // When no municipality matches, the code already in the row stays as it is.
    if (r >= 0)
        p.impostaTesto(u"Codice", dati.tComuni.testoRiga(r, dati.tComuni.campo(u"CodiceCat")).trimmed());
    p.registra();
}

void sceltaComune(TdTabelle& dati, const QString& codiceRiepilogo, const QString& codice, const QString& comune)
{
    // Choosing the summary's own code leaves the row untouched.
    if (codice == codiceRiepilogo)
        return;
    DataSet& p = dati.tParametri;
    // Edit mode is entered only once, so successive picks share one edit that Conferma or Chiudi
    // ends.
    if (!p.inModifica())
        p.modifica();
    p.impostaTesto(u"Codice", codice);
    p.impostaTesto(u"Nome", comune);
}

void copiaComune(TdTabelle& dati, const QString& codice, const QString& nome)
{
    DataSet& p = dati.tParametri;
    p.modifica();
    p.impostaTesto(u"Codice", codice.trimmed());
    p.impostaTesto(u"Nome", nome.trimmed());
}

const QStringList& sqlComuniForniti()
{
    // The LEFT JOIN keeps a supplied code with no matching municipality; its Comune is then empty.
    static const QStringList s{
        QStringLiteral("SELECT tUnImm9.Codice, tComuni.Nome AS Comune"),
        QStringLiteral("FROM tUnImm9"),
        QStringLiteral("LEFT JOIN tComuni ON tUnImm9.Codice = tComuni.CodiceCat"),
    };
    return s;
}

QString tabellaQuadrature(const DataSet& riepilogo)
{
    QStringList righe;
    if (!riepilogo.aperto() || riepilogo.vuoto())  // vuoto() also loads a table not read yet
        return QString();
    // Ten pairs, Tipo1 to Tipo10, are checked; those with an empty Tipo are skipped. For example,
    // Valore3 = 12 with DesTipo3 "x" gives the line "12 - x".
    for (int n = 1; n <= 10; ++n) {
        if (riepilogo.testo(QStringLiteral("Tipo%1").arg(n)).isEmpty())
            continue;
        righe.append(QString::number(riepilogo.intero(QStringLiteral("Valore%1").arg(n))) + QStringLiteral(" - ") +
                     riepilogo.testo(QStringLiteral("DesTipo%1").arg(n)));
    }
    return righe.join(QLatin1Char('\n'));
}

}  // namespace Parametri

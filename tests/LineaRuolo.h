#pragma once
// What the roll tests share: a line of the waste-tax roll as the program
// reads it, and the text an independent reader (pdftotext, pdfinfo, a
// python script) prints for a file the program wrote.

#include <QProcess>
#include <QString>
#include <QStringList>

// A roll line of 198 columns: the code right-aligned in its six columns (or
// as given when it has six characters), the surface right-aligned.
inline QString LineaRuolo(const QString& codice, const QString& cognome, const QString& nome, const QString& nData,
                         const QString& codFisc, const QString& ruolo,
                         const QString& indirizzo = QStringLiteral("VIA ROMA 1"),
                         const QString& citta = QStringLiteral("PESARO"))
{
    return codice.rightJustified(6) + cognome.leftJustified(30) + nome.leftJustified(30) + nData.leftJustified(10) +
           codFisc.leftJustified(16) + ruolo.rightJustified(6) + indirizzo.leftJustified(50) + citta.leftJustified(50);
}

// What `programma` prints, or a text saying it failed (which no expectation matches).
inline QString Letto(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 non riuscito: %2>").arg(programma, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

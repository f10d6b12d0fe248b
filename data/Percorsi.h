#pragma once
// Where the exchange files of the waste-tax program live: the directory in
// SORVEL_XFER when set, else c:\xfer\ (on other systems /c/xfer/). And the
// logo of the letters.

#include <QString>

QString CartellaScambio();                       // ends with a separator
QString FileScambio(const QString& nome);        // CartellaScambio() + nome
// The roll and the single-taxpayer request the waste-tax program leaves there.
inline QString FileRuolo() { return FileScambio(QStringLiteral("rsutot.txt")); }
inline QString FileRichiesta() { return FileScambio(QStringLiteral("rsuter.txt")); }
// The office's logo printed on the letters, in the working directory.
inline QString FileLogo() { return QStringLiteral("logo.bmp"); }

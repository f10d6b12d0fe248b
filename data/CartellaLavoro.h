#pragma once
// The folder the program works in when started from the desktop menu:
// "Sorvel" in the user's home. The first start makes it, with the default
// sorvel.ini and a copy of the database delivered with the program; from
// then on the program is started there and follows the usual rules of its
// working directory. A folder that exists is never touched.

#include <QString>

namespace CartellaLavoro {

// "Sorvel" in the user's home folder.
QString predefinita();
// The delivered database installed with the programs: sorvel.mdb in
// share/sorvel beside their folder (as in the build tree).
QString databaseConsegnato();

enum class Esito { Creata, Esistente };

// Makes `cartella` with the default sorvel.ini and a copy of `database`,
// unless anything of that name exists (a folder, a file, a link), which is
// left as it is. The new folder appears whole or not at all: it is filled
// under a hidden name beside it and renamed once complete, so a failed or
// interrupted first start leaves no half-made folder for the next one to
// take as the office's own. Raises Errore naming the cause.
Esito prepara(const QString& cartella, const QString& database);

// prepara, then makes `cartella` the working directory. Raises Errore when
// it is not a folder that can be entered.
Esito entra(const QString& cartella, const QString& database);

}  // namespace CartellaLavoro

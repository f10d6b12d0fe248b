#pragma once
// The release of the programs and the commit they were built from, as
// `--version` prints them. The number comes from project() in CMake, the
// commit from git at build time (Versione.cmake).

#include <QString>

namespace Versione {
// The number of the release, "0.1".
QString numero();
// The commit's short hash, with "-modificato" when the sources held changes
// not yet committed; "sconosciuto" for sources outside a git checkout.
QString commit();
// "sorvel-cli 0.1 (commit 0123456789ab)".
QString testo(const QString& programma);
}  // namespace Versione

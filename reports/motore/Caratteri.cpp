/*
 * Builds the QFont for a report text style: on the first call it tells Qt, once per process, to
 * draw Arial with Liberation Sans when the font database lists no Arial.
 */
#include "Caratteri.h"

#include <QFontDatabase>
#include <QStringList>

namespace Caratteri {

namespace {
void sostituisciArial()
{
    // A function-local static is initialised only once, on the first call, even when several
    // threads call.
    static const bool fatto = [] {
        if (!QFontDatabase::families().contains(QStringLiteral("Arial"), Qt::CaseInsensitive))
            QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)fatto;
}
}  // namespace

QFont font(const Carattere& c)
{
    sostituisciArial();
    QFont f(c.famiglia);
    f.setPointSizeF(c.punti);
    f.setBold(c.grassetto);
    f.setItalic(c.corsivo);
    f.setUnderline(c.sottolineato);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace Caratteri

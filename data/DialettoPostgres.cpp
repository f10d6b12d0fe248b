#include "DialettoPostgres.h"

#include "Campo.h"
#include "Collazione.h"

#include <QMap>

namespace DialettoPostgres {

QString creaFunzioneNomi()
{
    // Each character whose key is not itself: dropped, one character, or two.
    QString da, a, cancellati;
    QMap<QString, QString> sostituzioni;
    const std::pair<char32_t, char32_t> blocchi[] = {{0x01, 0x24F}, {0x370, 0x52F}, {0x1E00, 0x1EFF}, {0x2018, 0x2019}};
    for (const auto& [primo, ultimo] : blocchi)
        for (char32_t c = primo; c <= ultimo; ++c) {
            const QString ch = QString::fromUcs4(&c, 1);
            const QString k = Collazione::chiave(ch);
            if (k == ch)
                continue;
            if (k.isEmpty())
                cancellati += ch;
            else if (k.size() == 1)
                da += ch, a += k;
            else
                sostituzioni.insert(ch, k);
        }
    QString lento = QStringLiteral("t");
    for (auto it = sostituzioni.cbegin(); it != sostituzioni.cend(); ++it)
        lento = QStringLiteral("replace(%1, %2, %3)").arg(lento, LetteraleSql(it.key()), LetteraleSql(it.value()));
    lento = QStringLiteral("translate(%1, %2, %3)").arg(lento, LetteraleSql(da + cancellati), LetteraleSql(a));
    // Most names are upper-case ASCII, which is its own key, or ASCII with
    // some lower case or apostrophes: only the rest walks the long table.
    QString asciiDa, asciiA;
    for (char c = 'a'; c <= 'z'; ++c)
        asciiDa += QLatin1Char(c), asciiA += QLatin1Char(char(c - 32));
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1(t text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ "
               "SELECT CASE WHEN t !~ '[^\\x01-\\x26\\x28-\\x5f\\x7b-\\x7f]' THEN t "
               "WHEN t !~ '[^\\x01-\\x7f]' THEN translate(t, %2, %3) "
               "ELSE %4 END $f$")
        .arg(QLatin1String(funzioneNomi), LetteraleSql(asciiDa + QStringLiteral("'`")), LetteraleSql(asciiA), lento);
}

}  // namespace DialettoPostgres

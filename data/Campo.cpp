/*
 * Converts field values between the forms the program meets: text typed or read from a file,
 * QVariants from grids and reports, and the ValoreCampo the data layer stores, with dates as
 * Julian days and booleans as 0 or 1. The text and variant paths both end in daTesto. Its integer
 * and date parsers and its range check raise Errore before the output value is touched, so a
 * failed conversion leaves that value as it was. comeVariant and testoVisualizzato go the other
 * way, and the booleans and dates they print are read back by the same parsers. LetteraleSql and a
 * UTF-16 to UTF-8 encoder serve the SQL and column-storage side.
 */
#include "Campo.h"

#include "Errore.h"

#include <limits>

namespace Conversione {

namespace {
struct Intervallo {
    qint64 min, max;
};
// Intero32 and every type not listed here take the full qint32 range.
Intervallo intervallo(TipoCampo t)
{
    switch (t) {
    case TipoCampo::Intero16: return {-32768, 32767};
    case TipoCampo::Byte: return {0, 255};
    case TipoCampo::Booleano: return {0, 1};
    default: return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    }
}

// `testo` is the value as it was given, for the message; null for a number.
qint64 verificaIntervallo(const DefCampo& c, qint64 n, QStringView testo = {})
{
    const Intervallo r = intervallo(c.tipo);
    // Example: a Byte field given 300 raises an error quoting '300' and the range 0 to 255; a
    // value that fits is returned unchanged.
    if (n < r.min || n > r.max)
        throw Errore(QStringLiteral("Il valore '%1' è fuori dall'intervallo del campo %2 (da %3 a %4)")
                         .arg(testo.isNull() ? QString::number(n) : testo.toString(), c.nome)
                         .arg(r.min)
                         .arg(r.max));
    return n;
}

}  // namespace

std::optional<qint64> intero(QStringView t)
{
    qsizetype i = 0;
    // Only spaces are skipped, and only before the sign; a tab or a trailing blank counts as a
    // non-digit, so " 12" gives 12 but "12 " gives nothing.
    while (i < t.size() && t[i] == QLatin1Char(' '))
        ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negativo = t[i] == QLatin1Char('-');
        ++i;
    }
    // An empty text, or one of only blanks and a sign, is not a number.
    if (i == t.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < t.size(); ++i) {
        const char16_t ch = t[i].unicode();
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        // Once n would pass the qint64 limit it is pinned at max/2, which is still above this
        // bound, so later digits keep it pinned and the range check rejects it whatever the sign.
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            n = std::numeric_limits<qint64>::max() / 2;  // far out of any column's range
        else
            n = n * 10 + (ch - u'0');
    }
    return negativo ? -n : n;
}

std::optional<QDate> data(QStringView t)
{
    // The form is fixed: exactly ten characters with slashes at positions 2 and 5, so "5/3/2024"
    // is refused while "05/03/2024" is read as 5 March 2024.
    if (t.size() != 10 || t[2] != QLatin1Char('/') || t[5] != QLatin1Char('/'))
        return std::nullopt;
    auto cifre = [&](qsizetype da, qsizetype n) -> int {
        int v = 0;
        for (qsizetype i = da; i < da + n; ++i) {
            const char16_t ch = t[i].unicode();
            // -1 marks a non-digit; two or four digits never give a negative value, so it cannot
            // be mistaken for one.
            if (ch < u'0' || ch > u'9')
                return -1;
            v = v * 10 + (ch - u'0');
        }
        return v;
    };
    const int g = cifre(0, 2), m = cifre(3, 2), a = cifre(6, 4);
    if (g < 0 || m < 0 || a < 0)
        return std::nullopt;
    QDate d(a, m, g);
    // Digits that form no calendar date, such as 31/02/2024 or a day 00, are rejected here by
    // QDate.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void dataIso(qint64 giornoGiuliano, std::string& out)
{
    const QDate d = QDate::fromJulianDay(giornoGiuliano);
    // Within 0..9999 the four digits are built by hand into a stack array, so year 987 is written
    // 0987 with no QString in between.
    if (d.year() < 0 || d.year() > 9999) {
        out.append(d.toString(Qt::ISODate).toStdString());  // a year of other than four digits, through Qt
        return;
    }
    const int a = d.year(), m = d.month(), g = d.day();
    const char t[10] = {char('0' + a / 1000), char('0' + a / 100 % 10), char('0' + a / 10 % 10), char('0' + a % 10), '-',
                        char('0' + m / 10),   char('0' + m % 10),        '-',                     char('0' + g / 10),
                        char('0' + g % 10)};
    out.append(t, 10);
}

void daTesto(const DefCampo& c, QStringView testo, ValoreCampo& v)
{
    switch (c.tipo) {
    case TipoCampo::Testo:
    case TipoCampo::Fisso: {
        // Width 0 means no limit; a Fisso of width 5 given "ab" is stored as "ab" and three
        // blanks, and a longer text is cut to five characters in either text type.
        const qsizetype n = c.larghezza > 0 ? std::min(testo.size(), qsizetype(c.larghezza)) : testo.size();
        v.testo.resize(0);
        v.testo.append(testo.first(n));
        if (c.tipo == TipoCampo::Fisso && n < c.larghezza)
            v.testo.resize(c.larghezza, QLatin1Char(' '));
        v.nullo = false;
        return;
    }
    case TipoCampo::Data: {
        // An empty date, like an empty number below, stores null rather than raising.
        if (testo.isEmpty()) {
            v.nullo = true;
            return;
        }
        const auto d = data(testo);
        if (!d)
            throw Errore(QStringLiteral("Il valore '%1' non è una data valida per il campo %2").arg(testo.toString(), c.nome));
        v.numero = d->toJulianDay();
        v.nullo = false;
        return;
    }
    case TipoCampo::Booleano:
        // Any case of true or false is accepted, and the length tells them apart: 4 for true gives
        // 1, 5 for false gives 0. Other text falls through to the number path, where the 0..1
        // range admits only 0 and 1.
        if (testo.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            testo.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            v.numero = testo.size() == 4;
            v.nullo = false;
            return;
        }
        [[fallthrough]];
    default: {
        if (testo.isEmpty()) {
            v.nullo = true;
            return;
        }
        const auto n = intero(testo);
        if (!n)
            throw Errore(QStringLiteral("Il valore '%1' non è un numero intero valido per il campo %2").arg(testo.toString(), c.nome));
        v.numero = verificaIntervallo(c, *n, testo);
        v.nullo = false;
    }
    }
}

QVariant daTesto(const DefCampo& c, const QString& testo)
{
    ValoreCampo v;
    daTesto(c, testo, v);
    return comeVariant(c, v);
}

void daNumero(const DefCampo& c, qint64 n, ValoreCampo& v)
{
    v.numero = verificaIntervallo(c, n);
    v.nullo = false;
}

void normalizza(const DefCampo& c, const QVariant& valore, ValoreCampo& v)
{
    // An invalid variant and a typed null both store null, before the field's type is looked at.
    if (valore.isNull() || !valore.isValid()) {
        v.nullo = true;
        return;
    }
    switch (c.tipo) {
    case TipoCampo::Testo:
    case TipoCampo::Fisso:
        daTesto(c, valore.toString(), v);
        return;
    case TipoCampo::Data:
        if (valore.typeId() == QMetaType::QDate) {
            v.numero = valore.toDate().toJulianDay();
            v.nullo = false;
            return;
        }
        daTesto(c, valore.toString(), v);
        return;
    case TipoCampo::Booleano:
        if (valore.typeId() == QMetaType::QString) {
            // "True" and "False" as a grid or a report writes them, or a number
            daTesto(c, *static_cast<const QString*>(valore.constData()), v);
            return;
        }
        // Any other variant becomes 0 or 1 with no range error: a bool as it is, anything else as
        // nonzero or not, so 7 gives 1.
        v.numero = valore.typeId() == QMetaType::Bool ? valore.toBool() : valore.toLongLong() != 0;
        v.nullo = false;
        return;
    default:
        if (valore.typeId() == QMetaType::QString) {
            daTesto(c, *static_cast<const QString*>(valore.constData()), v);
            return;
        }
        // Non-string variants are converted with toLongLong and range-checked; the error quotes
        // the variant's own text form.
        v.numero = verificaIntervallo(c, valore.toLongLong(), valore.toString());
        v.nullo = false;
    }
}

QVariant normalizza(const DefCampo& c, const QVariant& valore)
{
    ValoreCampo v;
    normalizza(c, valore, v);
    return comeVariant(c, v);
}

void daMemorizzato(const DefCampo& c, const QVariant& valore, ValoreCampo& v)
{
    // No cut, padding or range check is applied here, unlike in normalizza.
    v.nullo = valore.isNull() || !valore.isValid();
    if (v.nullo)
        return;
    if (c.testuale())
        v.testo = valore.toString();
    else if (c.tipo == TipoCampo::Data)
        v.numero = valore.toDate().toJulianDay();
    else
        v.numero = valore.toLongLong();
}

QVariant nullo(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Testo:
    // A null that still carries its type, so readers can tell a null date from a null text.
    case TipoCampo::Fisso: return QVariant(QMetaType(QMetaType::QString));
    case TipoCampo::Data: return QVariant(QMetaType(QMetaType::QDate));
    case TipoCampo::Booleano: return QVariant(QMetaType(QMetaType::Bool));
    default: return QVariant(QMetaType(QMetaType::LongLong));
    }
}

QVariant comeVariant(const DefCampo& c, const ValoreCampo& v)
{
    if (v.nullo)
        return nullo(c.tipo);
    switch (c.tipo) {
    case TipoCampo::Testo:
    case TipoCampo::Fisso: return QVariant(v.testo);
    case TipoCampo::Data: return QVariant(QDate::fromJulianDay(v.numero));
    case TipoCampo::Booleano: return QVariant(v.numero != 0);
    default: return QVariant(v.numero);
    }
}

QString testoVisualizzato(const DefCampo& c, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (c.tipo) {
    // Dates print as dd/MM/yyyy and booleans as True or False, the very forms that data() and the
    // boolean branch of daTesto read back.
    case TipoCampo::Data: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TipoCampo::Booleano: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TipoCampo::Testo:
    case TipoCampo::Fisso: return v.toString();
    default: return QString::number(v.toLongLong());
    }
}

}  // namespace Conversione

QString LetteraleSql(const QString& testo)
{
    // Example: it's becomes 'it''s'.
    QString r = testo;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

namespace Utf8 {

void aggiungi(QStringView s, std::string& out)
{
    // Each unit below 0x800, or outside the surrogate range, is one character of one, two or three
    // bytes: U+00E8 gives C3 A8.
    const char16_t* p = s.utf16();
    const char16_t* const fine = p + s.size();
    while (p < fine) {
        const char32_t u = *p++;
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (u < 0xD800 || u > 0xDFFF) {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (u < 0xDC00 && p < fine && *p >= 0xDC00 && *p <= 0xDFFF) {
            const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.append("\xEF\xBF\xBD");
        }
    }
}

}  // namespace Utf8

/*
 * Holds the helpers that every command shares. The console streams are function-local statics
 * created on first use. Argomenti sorts the command's words, left to right, into positionals,
 * switches and valued options, and raises Errore as soon as a word breaks a rule. intero32 narrows
 * a parsed number to four bytes. AvanzamentoConsole reports progress on stderr, limited both by a
 * count of steps and by elapsed time.
 */
#include "Cli.h"

#include "Campo.h"
#include "Errore.h"
#include "dmTabelle.h"

#include <QLocale>
#include <algorithm>
#include <limits>

namespace Cli {

// Every call returns the same stream, so all commands share one buffer and their messages stay in
// order.
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Any exception from DataModuleCreate goes straight up to main's catch and ends the command with
// exit 1.
void avvia(TdTabelle& d) { d.DataModuleCreate(); }

Argomenti::Argomenti(const QStringList& arg, const QList<Opzione>& accettate, int minimo, int massimo,
                     const QString& uso)
{
    bool soloPosizionali = false;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        const QString& a = arg[i];
        // Only a leading "--" marks an option, so "-h" or "-5" counts as a positional. Once
        // massimo words have been taken, the next word is rejected: with massimo 1, "verify a b"
        // names "b" as unexpected.
        if (soloPosizionali || !a.startsWith(QLatin1String("--"))) {
            if (posizionali_.size() >= massimo)
                throw Errore(QStringLiteral("Argomento inatteso: %1").arg(a));
            posizionali_ << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            soloPosizionali = true;
            continue;
        }
        // The split is at the first '=': "--pdf=a=b.pdf" gives the name "--pdf" and the value
        // "a=b.pdf".
        const qsizetype uguale = a.indexOf(QLatin1Char('='));
        const QString nome = uguale < 0 ? a : a.left(uguale);
        const auto o = std::find_if(accettate.begin(), accettate.end(), [&](const Opzione& x) { return x.nome == nome; });
        if (o == accettate.end())
            throw Errore(QStringLiteral("Opzione sconosciuta: %1").arg(nome));
        if (!o->conValore) {
            if (uguale >= 0)
                throw Errore(QStringLiteral("L'opzione %1 non vuole un valore").arg(nome));
            interruttori_ << nome;
            continue;
        }
        if (uguale >= 0) {
            valori_.append({nome, a.mid(uguale + 1)});
            continue;
        }
        // the next word is the value, unless it is another option
        if (i + 1 >= arg.size() || arg[i + 1].startsWith(QLatin1String("--")))
            throw Errore(QStringLiteral("Manca il valore dell'opzione %1").arg(nome));
        // The ++i consumes the value, so the loop does not read it again as a positional.
        valori_.append({nome, arg[++i]});
    }
    // Too few positionals is checked only after every word, and it reports the usage line instead
    // of an unexpected word.
    if (posizionali_.size() < minimo)
        throw Errore(uso);
}

// True even for an empty value: "--xlsx=" makes ha true while valore is empty. This is how the
// reports tell a present but empty option from an absent one.
bool Argomenti::ha(QStringView opzione) const
{
    return interruttori_.contains(opzione) || valore(opzione).has_value();
}

// Scanning from the end makes the last occurrence win: "--pdf a --pdf b" yields "b".
std::optional<QString> Argomenti::valore(QStringView opzione) const
{
    for (qsizetype i = valori_.size() - 1; i >= 0; --i)
        if (valori_[i].first == opzione)
            return valori_[i].second;
    return std::nullopt;
}

std::optional<qint32> intero32(const QString& testo)
{
    const auto n = Conversione::intero(testo);
    // "3000000000" converts, but it exceeds 2147483647, so no value is returned.
    if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*n);
}

QString gammaIntero32()
{
    return QStringLiteral("serve un numero intero da %1 a %2")
        .arg(std::numeric_limits<qint32>::min())
        .arg(std::numeric_limits<qint32>::max());
}

void AvanzamentoConsole::inizio(qint64 totale)
{
    // ultimo_ is kept here, while the count and the clock start again.
    totale_ = totale;
    fatti_ = 0;
    orologio_.start();
    if (passi_ == Passi::Righe)
        err() << cosa_ << " di " << totale << " righe...\n";
    else
        err() << cosa_ << " di un file di " << QLocale(QLocale::Italian).formattedDataSize(totale) << "...\n";
    err().flush();
}

void AvanzamentoConsole::fatti(qint64 n)
{
    const qint64 prima = fatti_;
    fatti_ = n;
    // A line is printed only when n lands on a multiple of 4096 or jumps more than 4095 past the
    // previous count, and at least 500 ms have passed since the last line. For example,
    // fatti(100000) right after fatti(0) qualifies by the jump.
    if (((n & 0xFFF) == 0 || n - prima > 0xFFF) && orologio_.elapsed() - ultimo_ >= 500) {
        ultimo_ = orologio_.elapsed();
        // The max guards against a total of 0. For example, n = 2048 with totale_ = 8192 gives
        // 25%.
        const qint64 percento = 100 * n / std::max<qint64>(totale_, 1);
        if (passi_ == Passi::Righe)
            err() << "  " << n << " / " << totale_ << " righe (" << percento << "%)\n";
        else
            err() << "  " << percento << "% del file\n";
        err().flush();
    }
}

}  // namespace Cli

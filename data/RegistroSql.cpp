/*
 * Writes each SQL text with its bound values as one JSON line in a file per process, and reads
 * every such file back. Annotazione gathers values by position through lega, and esecuzione hands
 * them once per run to the single Registro; fine allows the next run to be written. Registro
 * exists only when SORVEL_REGISTRO_SQL names a folder, skips lines it has already written and caps
 * the value sets per text.
 */
#include "RegistroSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

namespace RegistroSql {

namespace {

// At most this many distinct value sets are kept for one SQL text; later ones are dropped.
constexpr int valoriPerTesto = 8;

QJsonArray comeJson(const QVariantList& valori)
{
    QJsonArray a;
    for (const QVariant& v : valori) {
        // Each value becomes a pair tagged n, i, r or t. Any type other than qint64 and double,
        // int included, is stored as its string under t, and doubles use 17 significant digits so
        // they read back unchanged.
        if (v.isNull() || !v.isValid())
            a.append(QJsonArray{QStringLiteral("n")});
        else if (v.typeId() == QMetaType::LongLong)
            a.append(QJsonArray{QStringLiteral("i"), QString::number(v.toLongLong())});
        else if (v.typeId() == QMetaType::Double)
            a.append(QJsonArray{QStringLiteral("r"), QString::number(v.toDouble(), 'g', 17)});
        else
            a.append(QJsonArray{QStringLiteral("t"), v.toString()});
    }
    return a;
}

QVariantList daJson(const QJsonArray& a)
{
    QVariantList r;
    for (const QJsonValue& x : a) {
        const QJsonArray v = x.toArray();
        const QString tipo = v.at(0).toString();
        const QString testo = v.at(1).toString();
        // An unknown or missing tag reads back as a null QVariant.
        if (tipo == QLatin1String("i"))
            r.append(testo.toLongLong());
        else if (tipo == QLatin1String("r"))
            r.append(testo.toDouble());
        else if (tipo == QLatin1String("t"))
            r.append(testo);
        else
            r.append(QVariant());
    }
    return r;
}

// One file a process, appended line by line: a run killed half-way keeps
// what it wrote.
class Registro {
public:
    static Registro* attivo()
    {
        // Decided once per process: an unset or empty variable leaves the registry off for the
        // whole run.
        static Registro* r = [] {
            const QString cartella = qEnvironmentVariable("SORVEL_REGISTRO_SQL");
            return cartella.isEmpty() ? nullptr : new Registro(cartella);
        }();
        return r;
    }

    void scrivi(const Voce& v)
    {
        const QByteArray riga =
            QJsonDocument(QJsonObject{{QStringLiteral("sql"), v.testo}, {QStringLiteral("valori"), comeJson(v.valori)}})
                .toJson(QJsonDocument::Compact) +
            '\n';
        QMutexLocker blocco(&mutex_);
        // The whole line, text and values together, is the duplicate key, so a repeat neither
        // counts against the cap nor is written again.
        if (visti_.contains(riga))
            return;
        int& n = perTesto_[v.testo];
        if (n >= valoriPerTesto)
            return;
        ++n;
        visti_.insert(riga);
        // The file opens on the first line kept; if it cannot open, that line still counts as seen
        // and is lost.
        if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file_.write(riga);
        file_.flush();
    }

private:
    explicit Registro(const QString& cartella)
        : file_(QDir(cartella).filePath(QStringLiteral("%1.jsonl").arg(QCoreApplication::applicationPid())))
    {
        QDir().mkpath(cartella);
    }

    QMutex mutex_;
    QFile file_;
    QSet<QByteArray> visti_;
    QHash<QString, int> perTesto_;
};

}  // namespace

std::unique_ptr<Annotazione> Annotazione::per(const QString& testo, int parametri)
{
    if (!Registro::attivo())
        return nullptr;
    return std::unique_ptr<Annotazione>(new Annotazione(testo, parametri));
}

void Annotazione::lega(int indice, const QVariant& valore)
{
    if (indice >= 1 && indice <= voce_.valori.size())
        voce_.valori[indice - 1] = valore;
}

void Annotazione::esecuzione()
{
    // Further calls before fine record nothing, so one run is written once.
    if (inCorso_)
        return;
    inCorso_ = true;
    Registro::attivo()->scrivi(voce_);
}

QList<Voce> leggi(const QString& cartella)
{
    QList<Voce> r;
    const QStringList file = QDir(cartella).entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    for (const QString& nome : file) {
        QFile f(QDir(cartella).filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.isEmpty())
                continue;  // a line cut short by a killed run
            r.append({o.value(QStringLiteral("sql")).toString(), daJson(o.value(QStringLiteral("valori")).toArray())});
        }
    }
    return r;
}

}  // namespace RegistroSql

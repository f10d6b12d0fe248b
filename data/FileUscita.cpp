#include "FileUscita.h"

#include "Errore.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

QString nativo(const QString& file) { return QDir::toNativeSeparators(file); }

QString dettaglio(const QString& s)
{
    if (s.isEmpty() || s == QLatin1String("Unknown error"))
        return {};
    return QStringLiteral(". Dettaglio tecnico: ") + s;
}

// The same place, whether or not the file exists yet: the folder resolved
// (links, "." and ".."), the name as given.
QString chiave(const QString& percorso)
{
    const QFileInfo fi(percorso);
    QString c = fi.canonicalFilePath();
    if (c.isEmpty()) {
        const QString cartella = QFileInfo(fi.absolutePath()).canonicalFilePath();
        c = (cartella.isEmpty() ? QDir::cleanPath(fi.absolutePath()) : cartella) + QLatin1Char('/') + fi.fileName();
    }
#ifdef Q_OS_WIN
    c = c.toCaseFolded();
#endif
    return c;
}

}  // namespace

QString MessaggioScrittura(const QString& file, const QFileDevice& f, bool apertura)
{
    return MessaggioScrittura(file, f.error(), f.errorString(), apertura);
}

QString MessaggioScrittura(const QString& file, int errore, const QString& testoSistema, bool apertura)
{
    const QFileInfo fi(file);
    const QString cartella = fi.absolutePath();
    const QFileInfo ci(cartella);
    const bool pieno = errore == QFileDevice::ResourceError;
    QString causa;
    if (!apertura) {
        causa = pieno ? QStringLiteral("il disco è pieno") : QStringLiteral("errore durante la scrittura sul disco");
        if (fi.exists())
            causa += QStringLiteral("; il file precedente è rimasto com'era");
    } else if (!ci.exists()) {
        causa = QStringLiteral("la cartella \"%1\" non esiste").arg(nativo(cartella));
    } else if (!ci.isDir()) {
        causa = QStringLiteral("\"%1\" non è una cartella").arg(nativo(cartella));
    } else if (fi.isDir()) {
        causa = QStringLiteral("è una cartella, non un file");
    } else if (fi.exists() && !fi.isWritable()) {
        causa = QStringLiteral("il file esistente è di sola lettura");
    } else if (!ci.isWritable()) {
        causa = QStringLiteral("non si ha il permesso di scrivere nella cartella \"%1\", o è di sola lettura")
                    .arg(nativo(cartella));
    } else if (pieno) {
        causa = QStringLiteral("il disco è pieno");
    } else {
        causa = QStringLiteral("impossibile crearlo");
    }
    return QStringLiteral("Impossibile scrivere il file \"%1\": %2%3").arg(nativo(file), causa, dettaglio(testoSistema));
}

QString MessaggioScritturaErrno(const QString& file, int numeroErrore, const QString& dettaglio)
{
    QString causa;
    if (numeroErrore == ENOSPC)
        causa = QStringLiteral("il disco è pieno");
#ifdef EDQUOT
    else if (numeroErrore == EDQUOT)
        causa = QStringLiteral("lo spazio su disco concesso all'utente è esaurito");
#endif
    else
        causa = QStringLiteral("errore durante la scrittura sul disco");
    if (QFileInfo::exists(file))
        causa += QStringLiteral("; il file precedente è rimasto com'era");
    QString d = numeroErrore ? QString::fromLocal8Bit(std::strerror(numeroErrore)) : QString();
    if (!dettaglio.isEmpty())
        d += (d.isEmpty() ? QString() : QStringLiteral(" (")) + dettaglio + (d.isEmpty() ? QString() : QStringLiteral(")"));
    return QStringLiteral("Impossibile scrivere il file \"%1\": %2%3")
        .arg(nativo(file), causa, d.isEmpty() ? QString() : QStringLiteral(". Dettaglio tecnico: ") + d);
}

// A write-only device over the temporary file, which it keeps unbuffered
// and feeds a large block at a time. QFileDevice's own buffering cannot be
// trusted with a disk that fills up: a write the system takes only in part
// comes back as a shorter count without an error, and the rest of its buffer
// is lost without a word when the file is closed, so that a file short of
// its end would be confirmed. Here every block is written again until all of
// it is in or the system refuses it, and the system's reason is kept.
class FileUscita::Dispositivo : public QIODevice {
public:
    explicit Dispositivo(QSaveFile& f) : f_(f)
    {
        blocco_.reserve(dimensioneBlocco);
        open(QIODevice::WriteOnly);
    }
    // Writes what is still held; false once anything could not be written.
    bool svuota()
    {
        if (!incompleto_ && !blocco_.isEmpty())
            scriviTutto(blocco_.constData(), blocco_.size());
        blocco_.clear();
        return !incompleto_;
    }
    bool incompleto() const { return incompleto_; }
    // What the system said of the failed write (the temporary file forgets
    // it when it is discarded).
    QFileDevice::FileError errore() const { return errore_; }
    const QString& testoErrore() const { return testo_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dati, qint64 n) override
    {
        if (incompleto_)
            return -1;
        if (blocco_.size() + n > dimensioneBlocco && !svuota())
            return -1;
        if (n >= dimensioneBlocco)
            return scriviTutto(dati, n) ? n : -1;
        blocco_.append(dati, n);
        return n;
    }

private:
    static constexpr qsizetype dimensioneBlocco = 256 * 1024;

    bool scriviTutto(const char* dati, qint64 n)
    {
        for (qint64 fatti = 0; fatti < n;) {
            const qint64 k = f_.write(dati + fatti, n - fatti);
            if (k <= 0) {
                errore_ = f_.error();
                testo_ = f_.errorString();
                incompleto_ = true;
                return false;
            }
            fatti += k;
        }
        return true;
    }

    QSaveFile& f_;
    QByteArray blocco_;
    bool incompleto_ = false;
    QFileDevice::FileError errore_ = QFileDevice::NoError;
    QString testo_;
};

FileUscita::~FileUscita() = default;

QIODevice& FileUscita::dispositivo() { return *dispositivo_; }

FileUscita::FileUscita(const QString& file) : nome_(file), file_(file)
{
    // never written in place: a folder that does not let the temporary file
    // be made is an error, not a reason to write over the target directly
    file_.setDirectWriteFallback(false);
    if (QFileInfo(file).isDir() || !file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Errore(MessaggioScrittura(file, file_, true));
    dispositivo_ = std::make_unique<Dispositivo>(file_);
}

void FileUscita::conferma()
{
    if (!dispositivo_->svuota()) {
        file_.cancelWriting();
        throw Errore(MessaggioScrittura(nome_, dispositivo_->errore(), dispositivo_->testoErrore(), false));
    }
    if (!file_.commit())
        throw Errore(MessaggioScrittura(nome_, file_, false));
}

bool ControlloUscite::stessoFile(const QString& a, const QString& b)
{
    if (chiave(a) == chiave(b))
        return true;
    // two names of one file (a hard link)
    std::error_code e;
    return std::filesystem::equivalent(std::filesystem::path(a.toStdU16String()),
                                       std::filesystem::path(b.toStdU16String()), e) &&
           !e;
}

void ControlloUscite::controlla(const QString& percorso) const
{
    for (const FileProtetto& p : protetti_)
        if (stessoFile(percorso, p.file))
            throw Errore(QStringLiteral("Non si può scrivere su \"%1\": è %2. Scegliere un altro nome")
                             .arg(nativo(percorso), p.cosa));
    for (const QString& u : uscite_ + cartelle_)
        if (stessoFile(percorso, u))
            throw Errore(QStringLiteral("Lo stesso percorso \"%1\" è dato a due uscite dello stesso comando: ognuna "
                                        "vuole un nome diverso")
                             .arg(nativo(percorso)));
}

void ControlloUscite::file(const QString& file)
{
    if (file.isEmpty())
        throw Errore(QStringLiteral("Manca il nome del file da scrivere"));
    if (QFileInfo(file).isDir())
        throw Errore(QStringLiteral("\"%1\" è una cartella: indicare il nome di un file").arg(nativo(file)));
    controlla(file);
    uscite_.append(file);
}

void ControlloUscite::cartella(const QString& cartella)
{
    if (cartella.isEmpty())
        throw Errore(QStringLiteral("Manca il nome della cartella da riempire"));
    const QFileInfo fi(cartella);
    if (fi.exists() && !fi.isDir())
        throw Errore(QStringLiteral("\"%1\" non è una cartella: indicare la cartella in cui scrivere i file")
                         .arg(nativo(cartella)));
    controlla(cartella);
    cartelle_.append(cartella);
}

/*
 * Sets up the working folder on a first start. prepara checks that the delivered database can be
 * read and that the parent folder exists. It then builds a hidden temporary folder beside the
 * target, writes the default sorvel.ini and a block-by-block copy of the database into it, and
 * only then renames it to the target name. Until the rename succeeds, QTemporaryDir removes the
 * half-built folder when it goes out of scope, also when an Errore is thrown. entra adds the
 * checks that the result is a folder and that it can become the working directory.
 */
#include "CartellaLavoro.h"

#include "Errore.h"
#include "FileTesto.h"
#include "FileUscita.h"
#include "dmTabelle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace CartellaLavoro {

namespace {

QString nativo(const QString& percorso) { return QDir::toNativeSeparators(percorso); }

// The delivered database, copied whole or not at all.
void copia(const QString& da, const QString& a)
{
    QFile sorgente(da);
    if (!sorgente.open(QIODevice::ReadOnly))
        throw Errore(QStringLiteral("Impossibile leggere il database consegnato \"%1\": %2")
                         .arg(nativo(da), MotivoErroreFile(sorgente, false)));
    FileUscita uscita(a);
    while (!sorgente.atEnd()) {
        // Reads 1 MiB at a time, so the database is never held whole in memory; an empty block
        // ends the loop even if atEnd has not said so.
        const QByteArray blocco = sorgente.read(1 << 20);
        if (blocco.isEmpty())
            break;
        uscita.dispositivo().write(blocco);
    }
    // A read error ends the loop just as an empty block does, so it is told apart only here;
    // throwing before conferma leaves the copy unconfirmed.
    if (sorgente.error() != QFileDevice::NoError)
        throw Errore(QStringLiteral("Impossibile leggere il database consegnato \"%1\": %2")
                         .arg(nativo(da), MotivoErroreFile(sorgente, false)));
    uscita.conferma();
}

}  // namespace

QString predefinita() { return QDir(QDir::homePath()).filePath(QStringLiteral("Sorvel")); }

QString databaseConsegnato()
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(SORVEL_DATI_RELATIVI "/sorvel.mdb")));
}

Esito prepara(const QString& cartella, const QString& database)
{
    const QFileInfo fi(cartella);
    // isSymLink catches a link whose target is missing, for which exists() is false; such a name
    // is left alone too.
    if (fi.exists() || fi.isSymLink())
        return Esito::Esistente;

    const QString intestazione = QStringLiteral("Impossibile preparare la cartella di lavoro \"%1\"").arg(nativo(cartella));
    // The database is checked before anything is created, so a missing one leaves nothing on disk.
    const QString motivo = MotivoNonFile(database);
    if (!motivo.isEmpty())
        throw Errore(QStringLiteral("%1: il database consegnato con il programma, \"%2\", non è disponibile (%3)")
                         .arg(intestazione, nativo(database), motivo));
    const QString madre = fi.absolutePath();
    if (!QFileInfo(madre).isDir())
        throw Errore(QStringLiteral("%1: la cartella \"%2\" non esiste").arg(intestazione, nativo(madre)));

    // The template keeps the hidden folder in the same parent, so the last step is a rename within
    // one folder; for a target Sorvel it is .Sorvel- followed by six random characters.
    QTemporaryDir nuova(QDir(madre).filePath(QLatin1Char('.') + fi.fileName() + QStringLiteral("-XXXXXX")));
    if (!nuova.isValid())
        throw Errore(QStringLiteral("%1: %2").arg(intestazione, nuova.errorString()));
    ScriviFileTesto(nuova.filePath(QStringLiteral("sorvel.ini")), TdTabelle::iniPredefinito + QStringLiteral("\r\n"));
    copia(database, nuova.filePath(QStringLiteral("sorvel.mdb")));

    // The rename never replaces: a folder another start made meanwhile stays.
    if (!QDir().rename(nuova.path(), fi.absoluteFilePath())) {
        // If the name now exists, the hidden folder is removed by nuova's destructor and the
        // existing folder is reported as Esistente.
        if (QFileInfo::exists(cartella))
            return Esito::Esistente;
        throw Errore(QStringLiteral("%1: impossibile dare il nome alla cartella preparata").arg(intestazione));
    }
    // The folder now lives under its final name, so nuova's destructor must not try to remove
    // anything.
    nuova.setAutoRemove(false);
    return Esito::Creata;
}

Esito entra(const QString& cartella, const QString& database)
{
    const Esito esito = prepara(cartella, database);
    // prepara returns Esistente for a file or link of that name as well, so only here is it found
    // not to be a folder.
    if (!QFileInfo(cartella).isDir())
        throw Errore(QStringLiteral("Impossibile lavorare in \"%1\": non è una cartella").arg(nativo(cartella)));
    if (!QDir::setCurrent(cartella))
        throw Errore(QStringLiteral("Impossibile lavorare nella cartella \"%1\": non si ha il permesso di entrarvi")
                         .arg(nativo(cartella)));
    return esito;
}

}  // namespace CartellaLavoro

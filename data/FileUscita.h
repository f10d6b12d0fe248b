#pragma once
// The files the program hands out (a report's PDF, a spreadsheet, one PDF per
// letter, sorvel.ini when it writes the default one) are written whole or not
// at all: the bytes go to a temporary file in the target's folder, which
// replaces the target only once complete. A full disk, a quota or a killed run
// leave the previous file as it was.
//
// And before any work starts, an output is checked against what it must never
// replace: the open database (with its -wal and -shm), sorvel.ini, the files
// the program reads, a folder, another output of the same command.

#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>

class QFileDevice;

// "Impossibile scrivere il file "X": <cause>. Dettaglio tecnico: <the
// system's words>", for a file `f` that could not be opened (`apertura`) or
// written.
QString MessaggioScrittura(const QString& file, const QFileDevice& f, bool apertura);
QString MessaggioScrittura(const QString& file, int /*QFileDevice::FileError*/ errore, const QString& testoSistema,
                           bool apertura);
// The same from the system's error number of a failed write (errno), for
// what a library wrote itself; `dettaglio` adds the library's own words.
QString MessaggioScritturaErrno(const QString& file, int numeroErrore, const QString& dettaglio);

class FileUscita {
    class Dispositivo;

public:
    // Opens the temporary file; raises Errore naming the file and the cause
    // (a missing or read-only folder, a read-only file).
    explicit FileUscita(const QString& file);
    // Not confirmed: the temporary file goes, the target stays as it was.
    ~FileUscita();
    FileUscita(const FileUscita&) = delete;
    FileUscita& operator=(const FileUscita&) = delete;

    // Where to write: every write is whole or marks the file failed (a write
    // that the system takes only in part, as a full disk does, is retried
    // until the system says why).
    QIODevice& dispositivo();
    const QString& nome() const { return nome_; }
    // Moves the complete file over the target. Raises Errore when anything
    // written so far or the move failed; the target is then as it was.
    void conferma();

private:
    QString nome_;
    QSaveFile file_;
    std::unique_ptr<Dispositivo> dispositivo_;
};

// A file no output may replace, and what it is in the clerk's words ("il
// database del programma").
struct FileProtetto {
    QString file;
    QString cosa;
};

// The outputs of one command or window action, checked before any of them is
// written.
class ControlloUscite {
public:
    // `protetti`: the database and its -wal and -shm, sorvel.ini, the inputs.
    explicit ControlloUscite(QList<FileProtetto> protetti = {}) : protetti_(std::move(protetti)) {}

    // A file to write. Raises Errore when it names a protected file, a
    // folder or an output already named here.
    void file(const QString& file);
    // A folder to fill with files (one PDF per letter): it must not be a file
    // or an output named here.
    void cartella(const QString& cartella);
    // The files named so far, for a folder's writer to keep clear of.
    const QStringList& uscite() const { return uscite_; }

    // Whether two paths name the same file: the same place once links and
    // "." and ".." are resolved (on Windows, whatever the case), or two links
    // to one file.
    static bool stessoFile(const QString& a, const QString& b);

private:
    void controlla(const QString& percorso) const;

    QList<FileProtetto> protetti_;
    QStringList uscite_;
    QStringList cartelle_;
};

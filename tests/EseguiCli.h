#pragma once
// sorvel-cli, or another program of the build, run as a clerk runs it: in a
// working folder, its exit code and what it printed.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

struct Uscita {
    int codice = -1;  // -1: did not end normally
    QString out, err;
};

struct Esecuzione {
    QStringList prefisso;             // another program that runs it (setpriv)
    std::function<void()> nelFiglio;  // run in the child before the program starts (Unix)
};

inline Uscita esegui(const QString& programma, const QString& cartella, const QStringList& arg, const Esecuzione& e = {})
{
    QProcess p;
    p.setWorkingDirectory(cartella);
#ifdef Q_OS_UNIX
    if (e.nelFiglio)
        p.setChildProcessModifier(e.nelFiglio);
#endif
    const QStringList tutti = e.prefisso + QStringList{programma} + arg;
    p.start(tutti.front(), tutti.mid(1));
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

#ifdef SORVEL_CLI
inline Uscita cli(const QString& cartella, const QStringList& arg, const Esecuzione& e = {})
{
    return esegui(QStringLiteral(SORVEL_CLI), cartella, arg, e);
}
#endif

// The working folder of a start from the desktop menu: made whole on the
// first start from the delivered database of this build, never touched once
// it exists, and then the program's usual working directory.

#include "CartellaLavoro.h"
#include "Errore.h"
#include "dmTabelle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

QByteArray contenuto(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<illeggibile>");
}

void scrivi(const QString& file, const QByteArray& byte)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(byte);
}

// Everything under `cartella` (hidden entries too): each path with its bytes
// and time of change, to tell a folder left alone from one touched.
std::map<QString, QString> istantanea(const QString& cartella)
{
    std::map<QString, QString> r;
    QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        r[QDir(cartella).relativeFilePath(p)] =
            fi.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
            (fi.isFile() ? QString::fromLatin1(contenuto(p).toBase64()) : QStringLiteral("<cartella>"));
    }
    return r;
}

// The working directory as it was before the test.
struct CartellaCorrente {
    QString prima = QDir::currentPath();
    ~CartellaCorrente() { QDir::setCurrent(prima); }
};

const QString consegnato = QStringLiteral(SORVEL_CONSEGNATO);

}  // namespace

TEST(CartellaLavoro, PrimoAvvioLaCreaConIniPredefinitoECopiaDelDatabase)
{
    QTemporaryDir casa;
    CartellaCorrente corrente;
    const QString cartella = QDir(casa.path()).filePath(QStringLiteral("Sorvel"));

    EXPECT_EQ(CartellaLavoro::entra(cartella, consegnato), CartellaLavoro::Esito::Creata);
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(cartella).canonicalPath());
    EXPECT_EQ(contenuto(QStringLiteral("sorvel.ini")), TdTabelle::iniPredefinito.toLatin1() + "\r\n");
    EXPECT_EQ(contenuto(QStringLiteral("sorvel.mdb")), contenuto(consegnato));
    EXPECT_EQ(QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("sorvel.ini"), QStringLiteral("sorvel.mdb")}));
    // nothing else in the home: the folder was filled under another name
    EXPECT_EQ(QDir(casa.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Sorvel")});
#ifndef Q_OS_WIN
    // taxpayers' data: the folder is the user's alone
    EXPECT_EQ(QFileInfo(cartella).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
#endif

    // then the program starts there as in any working directory, on the
    // delivered database: the parameters row and the municipalities
    TdTabelle d;
    d.DataModuleCreate();
    EXPECT_EQ(d.StringaConnessione, TdTabelle::iniPredefinito);
    EXPECT_EQ(d.tParametri.righe(), 1);
    EXPECT_GT(d.tComuni.righe(), 7000);

    // a second start finds it and leaves it
    const auto prima = istantanea(cartella);
    EXPECT_EQ(CartellaLavoro::prepara(cartella, consegnato), CartellaLavoro::Esito::Esistente);
    EXPECT_EQ(istantanea(cartella), prima);
}

TEST(CartellaLavoro, QuellaCheEsisteNonEToccata)
{
    struct Caso {
        const char* nome;
        std::function<void(const QString&)> prepara;
    };
    const Caso casi[] = {
        {"con i file dell'ufficio",
         [](const QString& c) {
             QDir().mkpath(c);
             scrivi(c + QStringLiteral("/sorvel.ini"), "Provider=SQLite; Data Source=ufficio.mdb\r\n");
             scrivi(c + QStringLiteral("/sorvel.mdb"), "non un database");
             scrivi(c + QStringLiteral("/logo.bmp"), "logo");
         }},
        {"vuota", [](const QString& c) { QDir().mkpath(c); }},
        {"con una cartella dentro", [](const QString& c) { QDir().mkpath(c + QStringLiteral("/archivio")); }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir casa;
        CartellaCorrente corrente;
        const QString cartella = QDir(casa.path()).filePath(QStringLiteral("Sorvel"));
        caso.prepara(cartella);
        const auto prima = istantanea(casa.path());

        EXPECT_EQ(CartellaLavoro::entra(cartella, consegnato), CartellaLavoro::Esito::Esistente);
        EXPECT_EQ(istantanea(casa.path()), prima);
        EXPECT_EQ(QDir::current().canonicalPath(), QDir(cartella).canonicalPath());
    }
}

TEST(CartellaLavoro, LIniDellUfficioValeComeInOgniCartella)
{
    QTemporaryDir casa;
    CartellaCorrente corrente;
    const QString cartella = QDir(casa.path()).filePath(QStringLiteral("Sorvel"));
    QDir().mkpath(cartella);
    scrivi(cartella + QStringLiteral("/sorvel.ini"), "Provider=SQLite; Data Source=ufficio.mdb\r\naltro\r\n");

    CartellaLavoro::entra(cartella, consegnato);
    TdTabelle d;
    d.leggiConfigurazione();
    EXPECT_EQ(d.StringaConnessione, QStringLiteral("Provider=SQLite; Data Source=ufficio.mdb"));
    EXPECT_FALSE(QFile::exists(cartella + QStringLiteral("/sorvel.mdb")));
}

TEST(CartellaLavoro, UnFileAlSuoPostoRestaComEEdEUnErrore)
{
    QTemporaryDir casa;
    CartellaCorrente corrente;
    const QString cartella = QDir(casa.path()).filePath(QStringLiteral("Sorvel"));
    scrivi(cartella, "un file, non una cartella");
    const auto prima = istantanea(casa.path());

    try {
        CartellaLavoro::entra(cartella, consegnato);
        ADD_FAILURE() << "nessun errore";
    } catch (const Errore& e) {
        EXPECT_TRUE(e.testo().contains(QStringLiteral("non è una cartella"))) << e.testo().toStdString();
    }
    EXPECT_EQ(istantanea(casa.path()), prima);
    EXPECT_EQ(QDir::currentPath(), corrente.prima);
}

TEST(CartellaLavoro, SenzaDatabaseConsegnatoNonLasciaNulla)
{
    QTemporaryDir casa;
    CartellaCorrente corrente;
    const QString cartella = QDir(casa.path()).filePath(QStringLiteral("Sorvel"));
    const QString manca = QDir(casa.path()).filePath(QStringLiteral("share/sorvel/sorvel.mdb"));

    try {
        CartellaLavoro::entra(cartella, manca);
        ADD_FAILURE() << "nessun errore";
    } catch (const Errore& e) {
        EXPECT_TRUE(e.testo().contains(QDir::toNativeSeparators(manca))) << e.testo().toStdString();
    }
    // no folder, not even a hidden half-made one: the next start tries afresh
    EXPECT_TRUE(QDir(casa.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir::currentPath(), corrente.prima);
}

TEST(CartellaLavoro, IlDatabaseConsegnatoStaInShareAccantoAiProgrammi)
{
    // This test's folder in the build tree (tests/) lies beside the programs'
    // (app/): from either, the delivered database is at the same relative
    // place, where the build put it.
    int argc = 1;
    char nome[] = "test_cartella";
    char* argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(CartellaLavoro::databaseConsegnato(), QDir::cleanPath(consegnato));
    EXPECT_TRUE(QFileInfo(CartellaLavoro::databaseConsegnato()).isFile());
    EXPECT_EQ(CartellaLavoro::predefinita(), QDir(QDir::homePath()).filePath(QStringLiteral("Sorvel")));
}

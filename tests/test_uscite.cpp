// The files sorvel-cli hands out are written whole or not at all, and never
// over what they must not touch: the database, sorvel.ini, the inputs, a
// folder, another output of the same command. Each refusal or failure is an
// Italian sentence naming the file and the cause, exit code 1, and the
// working folder byte for byte as it was.

#include "Ambiente.h"
#include "EseguiCli.h"
#include "Errore.h"
#include "EsportatoreXlsx.h"
#include "FileUscita.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QStandardPaths>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Outputs and their checks are the same on both engines; the database that
// must not be written over is a file of the embedded one.
const bool soloFile = (qunsetenv("SORVEL_PROVA_PG"), true);

// Every file under `cartella` with the hash of its bytes: what must not
// change. Not the filler that fills a disk on purpose.
QMap<QString, QByteArray> impronte(const QString& cartella)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(QLatin1String("/.riempimento")))
            continue;
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly)) {
            m[f] = "illeggibile";
            continue;
        }
        m[f] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
    return m;
}

QStringList differenze(const QMap<QString, QByteArray>& prima, const QMap<QString, QByteArray>& dopo)
{
    QStringList d;
    for (auto it = prima.cbegin(); it != prima.cend(); ++it)
        if (!dopo.contains(it.key()))
            d << QStringLiteral("tolto ") + it.key();
        else if (dopo[it.key()] != it.value())
            d << QStringLiteral("cambiato ") + it.key();
    for (auto it = dopo.cbegin(); it != dopo.cend(); ++it)
        if (!prima.contains(it.key()))
            d << QStringLiteral("nuovo ") + it.key();
    return d;
}

// A working folder with a supply of 400 units and a roll loaded: a listing
// of a few pages and about a hundred letters. Made once, copied for each test.
class Uscite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        modello_ = new Ambiente;
        const QString d = modello_->dir.path();
        auto bene = [&](const Uscita& u, const char* cosa) {
            ASSERT_EQ(u.codice, 0) << cosa << ": " << u.err.toStdString();
        };
        bene(cli(d, {QStringLiteral("params"), QStringLiteral("--nome"), QStringLiteral("PESARO")}), "params");
        bene(esegui(QStringLiteral(SORVEL_GENERA), d, {QStringLiteral("f.txt"), QStringLiteral("400")}), "genera_fornitura");
        bene(cli(d, {QStringLiteral("import"), QStringLiteral("f.txt")}), "import");
        QDir(d).mkpath(QStringLiteral("xfer"));
        bene(esegui(QStringLiteral(SORVEL_RUOLO), d, {QStringLiteral("sorvel.mdb"), QStringLiteral("xfer/rsutot.txt")}),
             "genera_ruolo");
        bene(cli(d, {QStringLiteral("verify"), QStringLiteral("xfer/rsutot.txt")}), "verify");
        QImage logo(40, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        ASSERT_TRUE(logo.save(d + QStringLiteral("/logo.bmp")));
        QFile buono(d + QStringLiteral("/buono.pdf"));
        ASSERT_TRUE(buono.open(QIODevice::WriteOnly));
        buono.write("%PDF-1.4 il documento buono di ieri\n");
        buono.close();
        QDir(d).mkpath(QStringLiteral("cartella"));
    }
    static void TearDownTestSuite()
    {
        delete modello_;
        modello_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(modello_, nullptr);
        copia(modello_->dir.path(), dir.path());
        qputenv("SORVEL_XFER", dir.path().toUtf8() + "/xfer/");
    }
    static void copia(const QString& da, const QString& a)
    {
        QDirIterator it(da, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString dest = a + f.mid(da.size());
            if (it.fileInfo().isDir())
                QDir().mkpath(dest);
            else
                QFile::copy(f, dest);
        }
    }
    QString percorso(const QString& nome) const { return dir.filePath(nome); }

    static inline Ambiente* modello_ = nullptr;
    QTemporaryDir dir;
};

TEST_F(Uscite, PercorsiCheNonSiScrivono)
{
    struct Caso {
        QStringList arg;
        QString messaggio;
    };
    const QString db = QStringLiteral("è il database del programma");
    const QString doppio = QStringLiteral("è dato a due uscite dello stesso comando");
    const QList<Caso> casi{
        {{"report", "owners", "--pdf", "sorvel.mdb"}, db},
        {{"report", "owners", "--pdf", "./cartella/../sorvel.mdb"}, db},
        {{"report", "dossier", "1", "--pdf", "sorvel.mdb-wal"}, QStringLiteral("un file del database del programma")},
        {{"report", "letter", "1", "--pdf", "sorvel.mdb-shm"}, QStringLiteral("un file del database del programma")},
        {{"report", "owners", "--pdf", "sorvel.ini"}, QStringLiteral("il file di configurazione del programma")},
        {{"report", "letters", "--pdf", "logo.bmp"}, QStringLiteral("il logo delle lettere")},
        {{"report", "listing", "--pdf", "t.pdf", "--xlsx", "xfer/rsutot.txt"},
         QStringLiteral("il ruolo lasciato dal programma della TARSU")},
        {{"report", "owners", "--pdf", "cartella"}, QStringLiteral("\"cartella\" è una cartella")},
        {{"report", "listing", "--pdf", "buono.pdf", "--xlsx", "buono.pdf"}, doppio},
        {{"report", "listing", "--pdf", "buono.pdf", "--xlsx", "cartella/../buono.pdf"}, doppio},
        {{"report", "letters", "--pdf", "nuovo.pdf", "--split", "nuovo.pdf"}, doppio},
        {{"report", "letters", "--pdf", "l.pdf", "--split", "sorvel.mdb"}, QStringLiteral("non è una cartella")},
        {{"report", "letters", "--pdf", "l.pdf", "--split", "buono.pdf"}, QStringLiteral("non è una cartella")},
        {{"report", "owners", "--pdf", "manca/elenco.pdf"}, QStringLiteral("la cartella \"%1\" non esiste").arg(dir.filePath("manca"))},
        // the listing's PDF is not touched when its spreadsheet cannot be written
        {{"report", "listing", "--pdf", "buono.pdf", "--xlsx", "manca/t.xlsx"},
         QStringLiteral("Impossibile scrivere il file \"manca/t.xlsx\": la cartella")},
    };
    // a hard link is the same file under another name
    ASSERT_TRUE(QFile::link(percorso("sorvel.mdb"), percorso("scorciatoia.pdf")));
    ASSERT_EQ(::link(percorso("sorvel.ini").toLocal8Bit().constData(), percorso("altro.ini").toLocal8Bit().constData()), 0);
    QList<Caso> tutti = casi;
    tutti.append({{"report", "owners", "--pdf", "scorciatoia.pdf"}, db});
    tutti.append({{"report", "owners", "--pdf", "altro.ini"}, QStringLiteral("il file di configurazione")});

    const auto prima = impronte(dir.path());
    for (const Caso& c : tutti) {
        SCOPED_TRACE(c.arg.join(QLatin1Char(' ')).toStdString());
        const Uscita u = cli(dir.path(), c.arg);
        EXPECT_EQ(u.codice, 1) << u.out.toStdString();
        EXPECT_TRUE(u.err.contains(c.messaggio)) << u.err.toStdString();
        EXPECT_TRUE(u.out.isEmpty()) << u.out.toStdString();
        EXPECT_EQ(differenze(prima, impronte(dir.path())), QStringList{});
    }
}

#ifdef Q_OS_UNIX
// A folder the clerk may not write into: the refusal names it, in Italian.
TEST_F(Uscite, CartellaDiSolaLettura)
{
    Esecuzione come;
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv manca: da root i permessi non si possono provare";
        come.prefisso = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups")};
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        ASSERT_EQ(::chown(dir.path().toLocal8Bit().constData(), 65534, 65534), 0);
        while (it.hasNext())
            ASSERT_EQ(::chown(it.next().toLocal8Bit().constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(percorso("cartella").toLocal8Bit().constData(), 0555), 0);
    const auto prima = impronte(dir.path());
    for (const QStringList& arg : {QStringList{"report", "owners", "--pdf", "cartella/elenco.pdf"},
                                   QStringList{"report", "listing", "--pdf", "t.pdf", "--xlsx", "cartella/t.xlsx"}}) {
        SCOPED_TRACE(arg.join(QLatin1Char(' ')).toStdString());
        const Uscita u = cli(dir.path(), arg, come);
        EXPECT_EQ(u.codice, 1);
        EXPECT_TRUE(u.err.contains(QStringLiteral("non si ha il permesso di scrivere nella cartella \"%1\"")
                                       .arg(percorso("cartella"))))
            << u.err.toStdString();
        EXPECT_TRUE(u.err.contains(QStringLiteral("Dettaglio tecnico: "))) << u.err.toStdString();
    }
    const Uscita u = cli(dir.path(), {"report", "letters", "--pdf", "l.pdf", "--split", "cartella/lettere"}, come);
    EXPECT_EQ(u.codice, 1);
    EXPECT_TRUE(u.err.contains(QStringLiteral("Impossibile creare la cartella"))) << u.err.toStdString();
    ::chmod(percorso("cartella").toLocal8Bit().constData(), 0755);
    EXPECT_EQ(differenze(prima, impronte(dir.path())), QStringList{});
}

// What a write that fails half-way must leave: the previous file as it was,
// no temporary file, exit 1 and the cause named. `spazio` makes room for
// `byte` bytes more in `uscite` (or for files of that size) and says how to
// run sorvel-cli so.
using Spazio = std::function<Esecuzione(qint64 byte)>;

void provaScritturaFallita(const QString& lavoro, const QString& uscite, const Spazio& spazio, const QString& causa,
                           bool soloLettere = false)
{
    const QString pdf = uscite + QStringLiteral("/buono.pdf");
    const QString xlsx = uscite + QStringLiteral("/buono.xlsx");
    for (const QString& f : {pdf, xlsx}) {
        QFile buono(f);
        ASSERT_TRUE(buono.open(QIODevice::WriteOnly));
        buono.write("il file buono di ieri\n");
    }
    const auto prima = impronte(uscite);
    const auto lavoroPrima = impronte(lavoro);

    struct Caso {
        QStringList arg;
        QString file;  // the one that cannot be written
        qint64 byte;   // the room it is given
    };
    // the listing's PDF (about 48 kB) and workbook (about 21 kB), the letters' PDF (far more)
    QList<Caso> casi{{{"report", "letters", "--pdf", pdf}, pdf, 48 * 1024}};
    if (!soloLettere)
        casi += {{{"report", "listing", "--pdf", "t.pdf", "--xlsx", xlsx}, xlsx, 12 * 1024},
                 {{"report", "listing", "--pdf", pdf, "--xlsx", "t.xlsx"}, pdf, 16 * 1024}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.arg.join(QLatin1Char(' ')).toStdString());
        const Uscita u = cli(lavoro, c.arg, spazio(c.byte));
        EXPECT_EQ(u.codice, 1) << u.out.toStdString();
        EXPECT_TRUE(u.err.startsWith(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(c.file, causa)))
            << u.err.toStdString();
        EXPECT_TRUE(u.err.contains(QStringLiteral("il file precedente è rimasto com'era. Dettaglio tecnico: ")))
            << u.err.toStdString();
        EXPECT_FALSE(u.err.contains(QStringLiteral("[ERROR]"))) << u.err.toStdString();
        EXPECT_TRUE(u.out.isEmpty()) << u.out.toStdString();
        // no output of a failed run is in place, and no temporary file is left
        EXPECT_EQ(differenze(prima, impronte(uscite)), QStringList{});
        EXPECT_EQ(differenze(lavoroPrima, impronte(lavoro)).filter(QRegularExpression(QStringLiteral("^(?!.*/uscite/|.*/piccolo/)"))),
                  QStringList{});
    }
}

// One file per letter on a disk that fills up: those written are whole, the
// message counts them and names the one that was not.
void provaLettereDivise(const QString& lavoro, const QString& uscite, const Spazio& spazio)
{
    const QString cartella = uscite + QStringLiteral("/lettere");
    // room for a few letters of about 28 kB, written two or more at a time
    const Uscita u = cli(lavoro, {"report", "letters", "--pdf", "l.pdf", "--split", cartella}, spazio(150 * 1024));
    EXPECT_EQ(u.codice, 1);
    const QRegularExpression scritte(QStringLiteral("^Lettere in \"%1\": scritt[ae] (\\d+) letter[ae]; la lettera "
                                                    "\"([^\"]+)\" non è stata scritta: Impossibile scrivere il file \"")
                                         .arg(QRegularExpression::escape(cartella)));
    const QRegularExpressionMatch m = scritte.match(u.err);
    ASSERT_TRUE(m.hasMatch()) << u.err.toStdString();
    const QStringList fatte = QDir(cartella).entryList(QDir::Files);
    EXPECT_EQ(fatte.size(), m.captured(1).toInt()) << fatte.join(QLatin1Char(',')).toStdString();
    EXPECT_GE(fatte.size(), 1);
    EXPECT_FALSE(fatte.contains(m.captured(2)));
    for (const QString& f : fatte) {
        QProcess testo;
        testo.start(QStringLiteral("pdftotext"), {cartella + QLatin1Char('/') + f, QStringLiteral("-")});
        ASSERT_TRUE(testo.waitForFinished());
        EXPECT_EQ(testo.exitCode(), 0) << f.toStdString();
        EXPECT_TRUE(testo.readAllStandardOutput().contains("IL MESSO COMUNALE")) << f.toStdString();
    }
    // the batch's own PDF waits for every letter
    EXPECT_FALSE(QFile::exists(lavoro + QStringLiteral("/l.pdf")));
}

// A disk that fills up: a small file system of its own, where the machine
// lets the test mount one.
TEST_F(Uscite, DiscoPieno)
{
    const QString piccolo = percorso("piccolo");
    ASSERT_TRUE(QDir().mkpath(piccolo));
    if (geteuid() != 0 || ::mount("sorvel-prova", piccolo.toLocal8Bit().constData(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "nessun file system piccolo da montare qui (il limite alla dimensione dei file fa una prova simile)";
    struct Smonta {
        QString p;
        ~Smonta() { ::umount2(p.toLocal8Bit().constData(), MNT_DETACH); }
    } smonta{piccolo};
    // a filler leaves just the room asked for
    const QString riempimento = piccolo + QStringLiteral("/.riempimento");
    const Spazio spazio = [&](qint64 byte) {
        QFile::remove(riempimento);
        QFile r(riempimento);
        r.open(QIODevice::WriteOnly);
        const QStorageInfo disco(piccolo);
        r.write(QByteArray(qsizetype(std::max<qint64>(0, disco.bytesAvailable() - byte)), 'x'));
        r.close();
        return Esecuzione{};
    };
    provaScritturaFallita(dir.path(), piccolo, spazio, QStringLiteral("il disco è pieno"));
    provaLettereDivise(dir.path(), piccolo, spazio);
}

// A file that may not grow beyond a size (the system's limit on the size of
// a file a process writes): a write error without any privilege. It bears on
// every file alike, so only the letters' PDF, far larger than the others,
// fails alone (the workbook's own failure is below, in one process).
TEST_F(Uscite, LimiteDimensioneFile)
{
    const QString uscite = percorso("uscite");
    ASSERT_TRUE(QDir().mkpath(uscite));
    // the database's index file (32 kB) stays below every limit asked for
    const Spazio spazio = [](qint64 byte) {
        Esecuzione come;
        come.nelFiglio = [byte] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit l{rlim_t(std::max<qint64>(byte, 40 * 1024)), rlim_t(std::max<qint64>(byte, 40 * 1024))};
            ::setrlimit(RLIMIT_FSIZE, &l);
        };
        return come;
    };
    provaScritturaFallita(dir.path(), uscite, spazio, QStringLiteral("errore durante la scrittura sul disco"), true);
}

// Within this process, under a limit on the size of the files it writes: a
// workbook and a plain output that fail leave the previous files as they
// were, the workbook without libxlsxwriter's own words on stderr.
TEST(FileUscita, ScritturaNonRiuscitaLasciaIlFilePrecedente)
{
    QTemporaryDir d;
    const QString xlsx = d.filePath(QStringLiteral("foglio.xlsx"));
    const QString txt = d.filePath(QStringLiteral("testo.txt"));
    for (const QString& f : {xlsx, txt}) {
        QFile vecchio(f);
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("ieri");
    }
    // a page of many different numbers: a workbook far beyond the limit
    ReportPreparato r;
    r.caratteri.push_back(Carattere{});
    PaginaPreparata p;
    quint32 x = 12345;
    for (int i = 0; i < 40000; ++i) {
        TestoPreparato t;
        t.riquadro = QRectF(10 + (i % 6) * 30, 10 + (i / 6) * 0.1, 28, 4);
        x = x * 1103515245u + 12345u;
        t.testo = QString::number(x);
        t.righe.append(TestoPreparato::Riga{0, quint16(t.testo.size()), float(t.riquadro.left()), float(t.riquadro.bottom())});
        p.primitive.push_back(t);
    }
    r.pagine.push_back(std::move(p));

    ::signal(SIGXFSZ, SIG_IGN);
    rlimit prima{};
    ::getrlimit(RLIMIT_FSIZE, &prima);
    const rlimit limite{64 * 1024, prima.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    QString erroreFoglio, erroreTesto;
    try {
        EsportatoreXlsx().esporta(r, xlsx, TutteLePagine(r));
    } catch (const Errore& e) {
        erroreFoglio = e.testo();
    }
    try {
        FileUscita f(txt);
        f.dispositivo().write(QByteArray(200 * 1024, 'x'));
        f.conferma();
    } catch (const Errore& e) {
        erroreTesto = e.testo();
    }
    ::setrlimit(RLIMIT_FSIZE, &prima);
    ::signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(erroreFoglio.startsWith(QStringLiteral("Impossibile scrivere il file \"%1\": errore durante la scrittura "
                                                       "sul disco; il file precedente è rimasto com'era. Dettaglio "
                                                       "tecnico: ").arg(xlsx)))
        << erroreFoglio.toStdString();
    EXPECT_TRUE(erroreTesto.startsWith(QStringLiteral("Impossibile scrivere il file \"%1\": errore durante la scrittura "
                                                      "sul disco; il file precedente è rimasto com'era. Dettaglio "
                                                      "tecnico: ").arg(txt)))
        << erroreTesto.toStdString();
    for (const QString& f : {xlsx, txt}) {
        QFile vecchio(f);
        ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
        EXPECT_EQ(vecchio.readAll(), QByteArray("ieri"));
    }
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A run killed half-way through a listing leaves the previous PDF as it was.
TEST_F(Uscite, UnaCorsaUccisaLasciaIlFilePrecedente)
{
    const QString pdf = percorso("buono.pdf");
    const auto prima = impronte(dir.path());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(SORVEL_CLI), {"report", "letters", "--pdf", pdf, "--split", "lettere"});
    ASSERT_TRUE(p.waitForStarted());
    // once the letters are being written, a kill that no handler can catch
    for (int i = 0; i < 3000 && QDir(percorso("lettere")).entryList(QDir::Files).size() < 2; ++i)
        QThread::msleep(2);
    ASSERT_EQ(p.state(), QProcess::Running) << "finito prima di essere ucciso";
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
    QDir(percorso("lettere")).removeRecursively();
    // the database's own log of a killed connection is not an output
    EXPECT_EQ(differenze(prima, impronte(dir.path())).filter(QRegularExpression(QStringLiteral("sorvel\\.mdb-(wal|shm)$"))),
              differenze(prima, impronte(dir.path())));
    EXPECT_EQ(impronte(dir.path()).value(pdf), prima.value(pdf));
}
#endif

// An export the clerk cancels half-way leaves the previous file as it was.
TEST(FileUscita, EsportazioneAnnullataLasciaIlFilePrecedente)
{
    QTemporaryDir d;
    ReportPreparato r;
    r.caratteri.push_back(Carattere{});
    for (int n = 0; n < 3; ++n) {
        PaginaPreparata p;
        TestoPreparato t;
        t.riquadro = QRectF(10, 10, 50, 5);
        t.testo = QStringLiteral("Pagina %1").arg(n + 1);
        t.righe.append(TestoPreparato::Riga{0, quint16(t.testo.size()), 10.f, 14.f});
        p.primitive.push_back(t);
        r.pagine.push_back(std::move(p));
    }
    EsportatorePdf pdf;
    EsportatoreXlsx xlsx;
    for (Esportatore* e : {static_cast<Esportatore*>(&pdf), static_cast<Esportatore*>(&xlsx)}) {
        SCOPED_TRACE(e->nome().toStdString());
        const QString file = d.filePath(QStringLiteral("ieri"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ieri");
        f.close();
        e->esporta(r, file, TutteLePagine(r), [](int fatte, int) { return fatte < 2; });
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("ieri"));
        f.close();
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ieri")});
        e->esporta(r, file, TutteLePagine(r));
        EXPECT_GT(QFileInfo(file).size(), 4);
    }
}

}  // namespace

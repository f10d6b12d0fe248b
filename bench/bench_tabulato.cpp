// Benchmark of the control listing over a large roll, as sorvel-cli writes it.
//
//   bench_tabulato [RIGHE...=100000 1000000] [--server CHIAVI | --file]
//
// For each size, a database in a temporary folder whose tRsuTot holds that
// many compared roll rows (written by a child process: 95 % found, 5 % not
// found, 2 % without birth date, negative assessable surfaces among them).
// Then `sorvel-cli report listing --pdf --xlsx` on it, its wall time,
// processor time and peak resident memory; and the same on a PostgreSQL
// server when its keys are given (CHIAVI, by default SORVEL_PROVA_PG: a
// connection string without Provider and Database), on a database
// bench_sorvel_tabulato made there by `sorvel-cli copia`.
// Goals: below 150 MB peak at 1,000,000 rows, and the peak of the largest
// roll within 10 % of the smallest's: the pages and the rows go to the files
// as they are made, and nothing grows with the roll.

#include "Connessione.h"
#include "DatabaseConsegnato.h"
#include "Errore.h"
#include "Processo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char* const cognomi[] = {"ROSSI",   "RUSSO",   "FERRARI", "ESPOSITO", "BIANCHI",   "ROMANO", "COLOMBO",
                               "RICCI",   "MARINO",  "GRECO",   "BRUNO",    "GALLO",     "CONTI",  "DE LUCA",
                               "MANCINI", "D'ANGELO", "NICOLÒ", "DELL'ORTO", "DE SANTIS", "GUIDI",  "PAOLINI"};
const char* const nomi[] = {"MARIO", "GIUSEPPE", "LUCA", "ANDREA", "ANNA", "MARIA", "GIULIA", "PAOLO", "CHIARA",
                            "ANNA MARIA", "PIER PAOLO", "ELENA"};

void genera(const QString& cartella, long n)
{
    const QString file = cartella + QStringLiteral("/sorvel.mdb");
    DatabaseConsegnato::crea(file, true);
    QFile ini(cartella + QStringLiteral("/sorvel.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Errore(QStringLiteral("Impossibile scrivere sorvel.ini"));
    ini.write("Provider=SQLite; Data Source=sorvel.mdb\r\n");
    ini.close();
    Connessione db(file, Connessione::Apertura::Esistente);
    db.esegui(QStringLiteral("UPDATE tParametri SET Codice = 'G479', Nome = 'PESARO'"));
    Transazione tr(db);
    Comando ins = db.prepara(QStringLiteral(
        "INSERT INTO tRsuTot (Codice, Cognome, Nome, NData, CodFisc, Superficie, Ruolo, Differenza, Dichiarabile, "
        "Accertabile, Presente, Indirizzo, Citta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    uint64_t s = 20250314;
    auto caso = [&s](uint64_t m) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (s >> 33) % m;
    };
    for (long i = 1; i <= n; ++i) {
        char data[16], cf[20], via[40];
        std::snprintf(data, sizeof data, "%04d-%02d-%02d", 1925 + int(caso(80)), 1 + int(caso(12)), 1 + int(caso(28)));
        std::snprintf(cf, sizeof cf, "RSS%c%c%c%02dA%02dG479%c", 'A' + int(caso(26)), 'A' + int(caso(26)),
                      'A' + int(caso(26)), int(caso(100)), 1 + int(caso(28)), 'A' + int(caso(26)));
        std::snprintf(via, sizeof via, "VIA ROMA %d", int(caso(300)));
        const bool trovato = caso(100) >= 5;
        const qint64 ruolo = 20 + qint64(caso(180));
        ins.lega(1, qint64(i));
        ins.lega(2, std::string_view(cognomi[caso(std::size(cognomi))]));
        ins.lega(3, std::string_view(nomi[caso(std::size(nomi))]));
        if (caso(100) < 2)
            ins.lega(4, QVariant());
        else
            ins.lega(4, std::string_view(data));
        ins.lega(5, std::string_view(cf));
        ins.lega(7, ruolo);
        if (trovato) {
            const qint64 totale = 30 + qint64(caso(250));
            const qint64 dichiarabile = (totale * 8 + 5) / 10;
            ins.lega(6, totale);
            ins.lega(8, totale - ruolo);
            ins.lega(9, dichiarabile);
            ins.lega(10, dichiarabile - ruolo);
            ins.lega(11, std::string_view(""));
        } else {
            for (int c : {6, 8, 9, 10})
                ins.lega(c, QVariant());
            ins.lega(11, std::string_view("*"));
        }
        ins.lega(12, std::string_view(via));
        ins.lega(13, std::string_view("61121 PESARO"));
        ins.esegui();
    }
    tr.conferma();
}

// The server's database of the benchmark, made anew from the file's by sorvel-cli copia.
const char* const dbServer = "bench_sorvel_tabulato";

QString chiavi;  // the server's keys, empty for the file alone

bool scriviIni(const QString& file, const QString& stringa)
{
    QFile ini(file);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return ini.write(stringa.toUtf8() + "\r\n") > 0 && ini.flush();
}

struct Misura {
    Processo::Esecuzione e;
    double mbPdf = 0, mbXlsx = 0;
};

// sorvel-cli report listing --pdf --xlsx in `cartella` (its sorvel.ini chooses the engine).
Misura tabulato(const QString& cartella)
{
    QDir::setCurrent(cartella);
    QFile::remove(QStringLiteral("tabulato.pdf"));
    QFile::remove(QStringLiteral("tabulato.xlsx"));
    Misura m;
    m.e = Processo::esegui({SORVEL_CLI, "report", "listing", "--pdf", "tabulato.pdf", "--xlsx", "tabulato.xlsx"});
    m.mbPdf = QFileInfo(QStringLiteral("tabulato.pdf")).size() / 1e6;
    m.mbXlsx = QFileInfo(QStringLiteral("tabulato.xlsx")).size() / 1e6;
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<long> misure;
    chiavi = qEnvironmentVariable("SORVEL_PROVA_PG");
    bool soloFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--server" && i + 1 < argc)
            chiavi = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--file")
            soloFile = true;
        else
            misure.append(std::strtol(argv[i], nullptr, 10));
    }
    if (soloFile)
        chiavi.clear();
    if (misure.isEmpty())
        misure = {100000, 1000000};
    const QString dove = QDir::currentPath();
    QTemporaryDir cartella;
    QDir().mkpath(cartella.filePath(QStringLiteral("server")));
    struct Riga {
        long n;
        QString motore;
        Misura m;
    };
    QList<Riga> righe;
    for (long n : misure) {
        std::printf("bench_tabulato: %ld righe del ruolo\n", n);
        auto t = Orologio::now();
        QFile::remove(cartella.filePath(QStringLiteral("sorvel.mdb")));
        const bool generato = Processo::inDisparte([&] {
            try {
                genera(cartella.path(), n);
                return true;
            } catch (const Errore& e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.testo()));
                return false;
            }
        });
        if (!generato)
            return 2;
        std::printf("  (archivio generato in %.1f s)\n", secondiDa(t));
        righe.append({n, QStringLiteral("file"), tabulato(cartella.path())});
        if (!chiavi.trimmed().isEmpty()) {
            const QString server = cartella.filePath(QStringLiteral("server"));
            if (!scriviIni(server + QStringLiteral("/sorvel.ini"),
                           QStringLiteral("Provider=PostgreSQL; %1; Database=%2").arg(chiavi, QLatin1String(dbServer))))
                return 2;
            QDir::setCurrent(cartella.path());
            const Processo::Esecuzione c = Processo::esegui(
                {SORVEL_CLI, "copia", "--da", "sorvel.ini", "--a", "server/sorvel.ini", "--force"});
            if (c.codice != 0)
                return std::fprintf(stderr, "sorvel-cli copia sul server non riuscito\n"), 2;
            righe.append({n, QStringLiteral("server"), tabulato(server)});
        }
        for (const Riga& r : righe)
            if (r.n == n && r.m.e.codice != 0)
                return std::fprintf(stderr, "sorvel-cli report listing non riuscito (%s)\n", qPrintable(r.motore)), 2;
    }
    QDir::setCurrent(dove);

    std::printf("\nsorvel-cli report listing --pdf --xlsx\n");
    std::printf("  righe     archivio   tempo     cpu   picco RSS    PDF      XLSX\n");
    for (const Riga& r : righe)
        std::printf("  %-9ld %-8s %6.1f s %6.1f s %7.1f MB %6.1f MB %6.1f MB\n", r.n, qPrintable(r.motore), r.m.e.secondi,
                    r.m.e.cpu, r.m.e.piccoKb / 1024.0, r.m.mbPdf, r.m.mbXlsx);
    // Goals: below 150 MB on a million rows, and the same peak (within 10 %)
    // on the smallest and the largest roll measured.
    bool ok = true;
    for (const QString& motore : {QStringLiteral("file"), QStringLiteral("server")}) {
        const Riga* piccolo = nullptr;
        const Riga* grande = nullptr;
        for (const Riga& r : righe) {
            if (r.motore != motore)
                continue;
            if (!piccolo || r.n < piccolo->n)
                piccolo = &r;
            if (!grande || r.n > grande->n)
                grande = &r;
        }
        if (!grande)
            continue;
        const double mb = grande->m.e.piccoKb / 1024.0;
        const bool sotto = grande->n < 1000000 || mb < 150;
        std::printf("\n%s: picco a %ld righe %.1f MB (obiettivo < 150 MB a 1.000.000) %s\n", qPrintable(motore), grande->n,
                    mb, grande->n < 1000000 ? "-" : sotto ? "OK" : "NO");
        ok = ok && sotto;
        if (piccolo != grande) {
            const double rapporto = double(grande->m.e.piccoKb) / double(piccolo->m.e.piccoKb);
            const bool piatto = rapporto <= 1.10;
            std::printf("%s: picco %ld / %ld righe = %.2f (obiettivo al piu' 1.10) %s\n", qPrintable(motore), grande->n,
                        piccolo->n, rapporto, piatto ? "OK" : "NO");
            ok = ok && piatto;
        }
    }
    return ok ? 0 : 1;
}

// Benchmark of the taxpayer letters.
//
//   bench_lettere [LETTERE...=10000] [--cartella CARTELLA]
//
// For each size, a database in a temporary folder (written by a child
// process) whose managing municipality has that many owners with a birth
// date, each with one to three units (surface, one or two identifiers, an
// address), and a roll whose rows match them by name and birth date, each
// with a positive greater assessable surface: one letter per owner. Then
// sorvel-cli as the clerk would run it: `report letters --pdf`, and the same
// with `--split` (one more PDF file per letter); wall time, processor time
// and peak memory of each run. Last, in this process, the letters prepared
// page by page into the preview's store, as "Lettere" shows them.
// Goals: at 10,000 letters, --split under 30 s; with two sizes or more, the
// peak memory of each command at the largest within 10 % of the smallest.
// With CARTELLA the database of the last size is written there and kept.

#include "Connessione.h"
#include "DatabaseConsegnato.h"
#include "Errore.h"
#include "Processo.h"
#include "PagineReport.h"
#include "ReportLettere.h"
#include "dmTabelle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

namespace {

const char* const cognomi[] = {"ROSSI",   "RUSSO",    "FERRARI", "ESPOSITO",  "BIANCHI",   "ROMANO", "COLOMBO",
                               "RICCI",   "MARINO",   "GRECO",   "BRUNO",     "GALLO",     "CONTI",  "DE LUCA",
                               "MANCINI", "D'ANGELO", "NICOLÒ",  "DELL'ORTO", "DE SANTIS", "GUIDI",  "PAOLINI"};
const char* const nomi[] = {"MARIO", "GIUSEPPE", "LUCA", "ANDREA", "ANNA", "MARIA", "GIULIA", "PAOLO", "CHIARA",
                            "ANNA MARIA", "PIER PAOLO", "ELENA"};
const char* const vie[] = {"GIOACCHINO ROSSINI", "DEL POPOLO", "SAN FRANCESCO", "NAZARIO SAURO", "DELLA REPUBBLICA",
                           "FLAMINIA", "SANTA MARIA", "DEI MILLE"};

void genera(const QString& cartella, long n)
{
    const QString file = cartella + QStringLiteral("/sorvel.mdb");
    DatabaseConsegnato::crea(file, true);
    QFile ini(cartella + QStringLiteral("/sorvel.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Errore(QStringLiteral("Impossibile scrivere sorvel.ini"));
    // The data source is a bare file name, so it is found only where sorvel.ini and sorvel.mdb sit
    // side by side.
    ini.write("Provider=SQLite; Data Source=sorvel.mdb\r\n");
    ini.close();
    Connessione db(file, Connessione::Apertura::Esistente);
    // G479 is the municipality code that every insert below repeats, so all generated rows belong
    // to the managing municipality.
    db.esegui(QStringLiteral("UPDATE tParametri SET Codice = 'G479', Nome = 'PESARO', Provincia = 'PESARO E URBINO', "
                             "Firma = 'Dott. Paolo Bianchi'"));
    // All inserts share one transaction, committed only at the end; an exception from any insert
    // leaves conferma unreached.
    Transazione tr(db);
    Comando soggetto = db.prepara(QStringLiteral(
        "INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Tipo, Soggetto, Denominazione, "
        "Cognome, Nome, NData, CodFisc) VALUES ('G479', '', ?, 1, 1, 'F', ?, ?, ?, ?, ?, ?)"));
    Comando superficie = db.prepara(QStringLiteral(
        "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, Superficie) VALUES ('G479', '', ?, 1, 'A02', ?)"));
    Comando identificativo = db.prepara(QStringLiteral(
        "INSERT INTO tUnImm2 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Foglio, Numero, Subalterno) VALUES "
        "('G479', '', ?, 1, ?, ?, ?, ?)"));
    Comando indirizzo = db.prepara(QStringLiteral(
        "INSERT INTO tUnImm3 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Toponimo, Denominazione, Civico1) VALUES "
        "('G479', '', ?, 1, 1, 'VIA', ?, ?)"));
    Comando ruolo = db.prepara(QStringLiteral(
        "INSERT INTO tRsuTot (Codice, Cognome, Nome, NData, CodFisc, Superficie, Ruolo, Differenza, Dichiarabile, "
        "Accertabile, Presente, Indirizzo, Citta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, '61121 PESARO')"));
    // A 64-bit linear congruential generator with a fixed seed, so every run produces the same
    // database for the same n. caso(m) keeps the upper bits, whose period is longer than the low
    // ones, and returns 0 to m-1.
    uint64_t s = 20250314;
    auto caso = [&s](uint64_t m) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (s >> 33) % m;
    };
    qint64 immobile = 0;
    // one owner per name and birth date, so that each roll row finds one letter
    std::set<std::tuple<std::string, std::string, std::string>> presi;
    // i numbers the owner: it becomes the unit's Soggetto, the roll's Codice and the tax code, so
    // all three stay unique per owner.
    for (long i = 1; i <= n; ++i) {
        std::string cognome, nome;
        char data[16], cf[32], civico[8], via[48];
        // Redraws until the surname, name and date triple is new. There are 21 × 12 × 80 × 12 × 28
        // ≈ 6.8 million triples, so 10,000 owners leave few collisions. Days stop at 28, so every
        // month gives a valid date.
        do {
            cognome = cognomi[caso(std::size(cognomi))];
            nome = nomi[caso(std::size(nomi))];
            std::snprintf(data, sizeof data, "%04d-%02d-%02d", 1925 + int(caso(80)), 1 + int(caso(12)),
                          1 + int(caso(28)));
        } while (!presi.emplace(cognome, nome, data).second);
        // The tax code is derived from i, e.g. i = 42 gives "CF00000042".
        std::snprintf(cf, sizeof cf, "CF%08ld", i);
        qint64 totale = 0;
        // Each owner gets 1 to 3 units, numbered by immobile across all owners.
        const int unita = 1 + int(caso(3));
        for (int u = 0; u < unita; ++u) {
            ++immobile;
            // Surfaces run from 30 to 179 m², summed into totale for the roll row.
            const qint64 mq = 30 + qint64(caso(150));
            totale += mq;
            soggetto.lega(1, immobile);
            soggetto.lega(2, qint64(i));
            // Denominazione is surname and name joined by a space, e.g. "DE LUCA ANNA MARIA".
            soggetto.lega(3, cognome + " " + nome);
            soggetto.lega(4, cognome);
            soggetto.lega(5, nome);
            soggetto.lega(6, std::string_view(data));
            soggetto.lega(7, std::string_view(cf));
            soggetto.esegui();
            superficie.lega(1, immobile);
            superficie.lega(2, mq);
            superficie.esegui();
            // One or two identifiers per unit, told apart by ProgrRec k; sheet 1–90, number
            // 1–2000, subordinate 1–40, bound as text.
            const int identificativi = 1 + int(caso(2));
            for (int k = 1; k <= identificativi; ++k) {
                identificativo.lega(1, immobile);
                identificativo.lega(2, qint64(k));
                identificativo.lega(3, std::to_string(1 + caso(90)));
                identificativo.lega(4, std::to_string(1 + caso(2000)));
                identificativo.lega(5, std::to_string(1 + caso(40)));
                identificativo.esegui();
            }
            // The street number is zero-padded to four digits, e.g. 7 becomes "0007".
            std::snprintf(civico, sizeof civico, "%04d", 1 + int(caso(200)));
            indirizzo.lega(1, immobile);
            indirizzo.lega(2, std::string_view(vie[caso(std::size(vie))]));
            indirizzo.lega(3, std::string_view(civico));
            indirizzo.esegui();
        }
        // dichiarabile is 80 % of totale rounded half up, and dichiarata half of that. Example:
        // totale 137 gives (1096 + 5) / 10 = 110, dichiarata 55, Differenza 82, Accertabile 55.
        // The smallest totale, 30, still gives Accertabile 24 − 12 = 12, so it is always positive.
        const qint64 dichiarabile = (totale * 8 + 5) / 10;
        const qint64 dichiarata = dichiarabile / 2;
        std::snprintf(via, sizeof via, "VIA ROMA %ld", i % 500);
        ruolo.lega(1, qint64(i));
        ruolo.lega(2, cognome);
        ruolo.lega(3, nome);
        ruolo.lega(4, std::string_view(data));
        ruolo.lega(5, std::string_view(cf));
        ruolo.lega(6, totale);
        ruolo.lega(7, dichiarata);
        ruolo.lega(8, totale - dichiarata);
        ruolo.lega(9, dichiarabile);
        ruolo.lega(10, dichiarabile - dichiarata);
        ruolo.lega(11, std::string_view(via));
        ruolo.esegui();
    }
    tr.conferma();
}

// Results of one size: the two CLI runs, the number of split PDFs found and the size of the single
// PDF in megabytes (10^6 bytes).
struct Misura {
    long n = 0;
    Processo::Esecuzione pdf, divise;
    long file = 0;
    double mbPdf = 0;
};

// The preview's preparation of "Lettere", in a process of its own.
void anteprima(char** argv)
{
    // The work runs inside Processo::inDisparte, so its memory figures are separate from this
    // process. The returned true is the lambda's success value.
    Processo::inDisparte([&] {
        // The application sees only the program name, not the benchmark's own arguments.
        int argomenti = 1;
        QGuiApplication app(argomenti, argv);
        try {
            TdTabelle dati;
            dati.DataModuleCreate();
            ReportLettere lettere(dati, ReportLettere::Uso::Tutte);
            // VmRSS before and after gives the growth due to preparation; VmHWM is the peak
            // resident size.
            const long prima = statoKb("VmRSS");
            const auto t0 = Orologio::now();
            const auto pagine = PreparaPagine([&](const ConsegnaPagina& c) { lettere.prepara(c); });
            std::printf("  anteprima di \"Lettere\": %.2f s di preparazione, %d pagine, memoria %+.1f MB (picco %.1f MB)\n",
                        secondiDa(t0), pagine->numero(), (statoKb("VmRSS") - prima) / 1024.0, statoKb("VmHWM") / 1024.0);
        } catch (const Errore& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.testo()));
        }
        std::fflush(stdout);
        return true;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // Each argument other than --cartella and its value is read as a size with strtol; text that
    // is not a number reads as 0.
    std::vector<long> misure;
    QString tenuta;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--cartella" && i + 1 < argc)
            tenuta = QString::fromLocal8Bit(argv[++i]);
        else
            misure.push_back(std::strtol(argv[i], nullptr, 10));
    }
    if (misure.empty())
        misure = {10000};
    // Uses the offscreen platform unless one is already set, so the preview's QGuiApplication
    // needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept so the working directory can be restored after each size, since the CLI runs inside the
    // generated folder.
    const QString dove = QDir::currentPath();
    std::vector<Misura> fatte;
    bool ok = true;
    for (long n : misure) {
        // The temporary folder is removed when it goes out of scope at the end of each iteration.
        // Only the last size, given --cartella, writes to the kept folder instead.
        QTemporaryDir temporanea;
        const QDir cartella(!tenuta.isEmpty() && n == misure.back() ? tenuta : temporanea.path());
        if (!QDir().mkpath(cartella.path()))
            return 2;
        std::printf("\nbench_lettere: %ld contribuenti\n", n);
        auto t = Orologio::now();
        // Generation happens in a child process. Its failure, like a folder that cannot be
        // created, ends the benchmark with exit code 2.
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
        // With the generated folder as working directory, the CLI reads sorvel.ini from there and
        // writes lettere.pdf, lettere2.pdf and pec/ into it.
        QDir::setCurrent(cartella.path());
        Misura m;
        m.n = n;
        m.pdf = Processo::esegui({SORVEL_CLI, "report", "letters", "--pdf", "lettere.pdf"});
        m.divise = Processo::esegui({SORVEL_CLI, "report", "letters", "--pdf", "lettere2.pdf", "--split", "pec"});
        // one PDF per letter; the register (elenco.csv, elenco.xlsx) beside them
        m.file = long(QDir(cartella.filePath(QStringLiteral("pec"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        m.mbPdf = QFileInfo(cartella.filePath(QStringLiteral("lettere.pdf"))).size() / 1e6;
        // A size passes only if both runs exit with 0 and there is exactly one PDF per owner.
        ok = ok && m.pdf.codice == 0 && m.divise.codice == 0 && m.file == n;
        if (m.file != n)
            std::printf("  %ld file invece di %ld\n", m.file, n);
        fatte.push_back(m);
        // The preview runs while the working directory is still the generated folder.
        anteprima(argv);
        QDir::setCurrent(dove);
    }

    std::printf("\nsorvel-cli report letters          lettere    tempo     cpu   picco RSS\n");
    for (const Misura& m : fatte) {
        std::printf("  --pdf (%5.1f MB di PDF)        %8ld %7.2f s %6.2f s %7.1f MB\n", m.mbPdf, m.n, m.pdf.secondi, m.pdf.cpu,
                    m.pdf.piccoKb / 1024.0);
        std::printf("  --pdf --split (%ld file)     %8ld %7.2f s %6.2f s %7.1f MB\n", m.file, m.n, m.divise.secondi,
                    m.divise.cpu, m.divise.piccoKb / 1024.0);
    }
    // The 30-second goal is checked only for a size of exactly 10000.
    for (const Misura& m : fatte)
        if (m.n == 10000) {
            const bool sotto = m.divise.secondi < 30;
            std::printf("\n--split di 10.000 lettere: %.2f s (obiettivo < 30 s) %s\n", m.divise.secondi, sotto ? "OK" : "NO");
            ok = ok && sotto;
        }
    // Compares the first and last sizes in argument order, so the smallest size should be given
    // first. Example: peaks of 100 MB and 110 MB give 1.10, which still passes.
    if (fatte.size() >= 2) {
        const Misura& a = fatte.front();
        const Misura& b = fatte.back();
        for (const auto& [nome, x, y] : {std::tuple{"--pdf", a.pdf.piccoKb, b.pdf.piccoKb},
                                          std::tuple{"--split", a.divise.piccoKb, b.divise.piccoKb}}) {
            const double r = double(y) / double(x);
            std::printf("picco di %s: %ld / %ld lettere = %.2f (obiettivo al piu' 1.10) %s\n", nome, b.n, a.n, r,
                        r <= 1.10 ? "OK" : "NO");
            ok = ok && r <= 1.10;
        }
    }
    std::printf("esito: %s\n", ok ? "OK" : "FAIL");
    // Exit code 0 when every check passed, 1 when any failed; setup failures already returned 2.
    return ok ? 0 : 1;
}

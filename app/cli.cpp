// sorvel-cli: the batch front end over the same core and the same start-up.
// Errors go to stderr in the words the program's error box would show; the
// exit code is 0 on success and 1 on any error. Each command lives in cli/.

#include "Errore.h"
#include "Versione.h"
#include "cli/Cli.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

// The usage text: --help prints it to stdout with exit 0, a bare call prints it to stderr with
// exit 1, and an unknown command prints it after the error.
const char* uso =
    "uso: sorvel-cli COMANDO [opzioni]\n"
    "  init-db [--force]            crea il database consegnato indicato da sorvel.ini\n"
    "  params [--codice C] [--nome N] [--provincia P] [--codfis X] [--indirizzo I]\n"
    "         [--telefono T] [--fax F] [--firma S]\n"
    "                               modifica i parametri di gestione come \"Conferma\"\n"
    "  import FILE                  importa una fornitura \"dati metrici\" del comune di gestione\n"
    "  confronto SOGGETTO [--ruolo N]  le cinque cifre del confronto delle superfici del soggetto\n"
    "  report owners --pdf FILE     l'elenco dei soggetti\n"
    "  report dossier SOGGETTO [--ruolo N] --pdf FILE\n"
    "                               il prospetto del soggetto (con --ruolo come nella modalità S)\n"
    "  report listing --pdf FILE [--xlsx FILE]\n"
    "                               il tabulato di controllo del ruolo caricato (e il foglio di calcolo)\n"
    "  report absent --pdf FILE [--xlsx FILE]\n"
    "                               i soggetti non presenti nel ruolo (e il foglio di calcolo)\n"
    "  report summary --pdf FILE    il riepilogo del confronto in una pagina\n"
    "  report letters --pdf FILE [--split CARTELLA]\n"
    "                               le lettere ai contribuenti (e un PDF per lettera nella cartella,\n"
    "                               con il registro elenco.csv ed elenco.xlsx)\n"
    "  report letter SOGGETTO --pdf FILE\n"
    "                               la lettera di un soggetto, come \"Lettera\" del prospetto\n"
    "  verify [FILE_RUOLO]          carica il ruolo (predefinito: rsutot.txt nella cartella di scambio)\n"
    "                               e lo confronta con i dati catastali; ne stampa il riepilogo\n"
    "  copia --da INI --a INI [--force]\n"
    "                               copia ogni tabella dal database indicato da un sorvel.ini a quello\n"
    "                               indicato da un altro (un file o un server)\n"
    "  --version                    la versione e il commit da cui è stato compilato\n";

// Qt's remark on a missing XDG_RUNTIME_DIR, which the platform without a
// screen makes on every start, says nothing to the clerk.
QtMessageHandler gestorePrecedente = nullptr;
// Only warnings starting with that prefix are dropped; every other message reaches the handler
// that was installed before this one.
void filtraMessaggi(QtMsgType tipo, const QMessageLogContext& ctx, const QString& testo)
{
    if (tipo == QtWarningMsg && testo.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    gestorePrecedente(tipo, ctx, testo);
}

}  // namespace

int main(int argc, char** argv)
{
    // Reports measure and draw text: they need the GUI side of Qt, without a screen.
    const bool report = argc > 1 && std::strcmp(argv[1], "report") == 0;
    // Only when the user has not chosen a platform. It must be set before the QGuiApplication is
    // built, because the platform is picked while it is built.
    if (report && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object exists, so warnings raised while it is constructed
    // already go through the filter.
    gestorePrecedente = qInstallMessageHandler(filtraMessaggi);
    // Only reports pay for the GUI side. Every other command runs on a QCoreApplication, which
    // needs no platform plugin. The unique_ptr holds either one through the base type.
    const std::unique_ptr<QCoreApplication> app(report ? new QGuiApplication(argc, argv)
                                                       : new QCoreApplication(argc, argv));
    // Drops the program name. For example, "sorvel-cli import f.txt" leaves ["import", "f.txt"].
    QStringList arg = app->arguments().mid(1);
    // --version is recognised only as the first word, and it is answered before any command or
    // database is touched.
    if (arg.value(0) == QLatin1String("--version")) {
        Cli::out() << Versione::testo(QStringLiteral("sorvel-cli")) << '\n';
        return 0;
    }
    // With no words at all the exit code is 1; asking for help succeeds with 0.
    if (arg.isEmpty() || arg[0] == QLatin1String("--help") || arg[0] == QLatin1String("-h")) {
        std::fputs(uso, arg.isEmpty() ? stderr : stdout);
        return arg.isEmpty() ? 1 : 0;
    }
    // Each handler receives only the words after the command's name and returns the exit code.
    static const std::map<QString, std::function<int(const QStringList&)>> comandi{
        {QStringLiteral("init-db"), Cli::initDb},
        {QStringLiteral("params"), Cli::params},
        {QStringLiteral("import"), Cli::importa},
        {QStringLiteral("confronto"), Cli::confronto},
        {QStringLiteral("report"), Cli::report},
        {QStringLiteral("verify"), Cli::verify},
        {QStringLiteral("copia"), Cli::copia},
    };
    // takeFirst removes the command, so "report owners --pdf x" hands ["owners", "--pdf", "x"] to
    // Cli::report.
    const QString comando = arg.takeFirst();
    const auto it = comandi.find(comando);
    if (it == comandi.end()) {
        Cli::err() << "Comando sconosciuto: " << comando << "\n" << uso;
        return 1;
    }
    // Errors from argument parsing, from start-up (avvia) and from the commands all end up here,
    // worded as the error box would word them.
    try {
        return it->second(arg);
    } catch (const Errore& e) {
        Cli::err() << FraseConPunto(e.testo()) << '\n';
    } catch (const std::exception& e) {
        Cli::err() << FraseConPunto(TestoEccezione(e)) << '\n';
    }
    // Reached only after one of the catches; a command that returns normally supplies its own
    // code.
    return 1;
}

// sorvel: the clerks' program. Start-up order: the main window, the data
// module (whose errors are shown and do not stop the start), the image module.
// Started from the desktop menu (--cartella-utente) it first moves to the
// user's own folder, made on the first start; "S" is the hand-off mode of the
// waste-tax program, in whatever folder that program starts it.

#include "CartellaLavoro.h"
#include "Errore.h"
#include "Finestre.h"
#include "Messaggi.h"
#include "Versione.h"
#include "dmImmagini.h"
#include "dmTabelle.h"
#include "frMain.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {
// Every error the program does not handle itself ends in the standard error box.
class Applicazione : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* o, QEvent* e) override
    {
        try {
            return QApplication::notify(o, e);
        } catch (const Errore& err) {
            Messaggi::erroreStandard(activeWindow(), err.testo());
        } catch (const std::exception& err) {
            Messaggi::erroreStandard(activeWindow(), TestoEccezione(err));
        }
        return false;
    }
};
}  // namespace

int main(int argc, char** argv)
{
    // Answered before the windows' platform starts: no screen is needed.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(Versione::testo(QStringLiteral("sorvel")).toLocal8Bit().constData());
        return 0;
    }
    Applicazione app(argc, argv);
    app.setApplicationName(QStringLiteral("Sorvel"));
    // the menu entry's name, by which the desktop shows the windows' icon
    app.setDesktopFileName(QStringLiteral("sorvel"));
    app.setWindowIcon(TdImmagini::programma());
    Finestre::linguaItaliana();

    if (app.arguments().value(1) == QLatin1String("--cartella-utente")) {
        try {
            CartellaLavoro::entra(CartellaLavoro::predefinita(), CartellaLavoro::databaseConsegnato());
        } catch (const Errore& e) {
            // without its folder the program would write its files wherever it was started
            Messaggi::erroreStandard(nullptr, e.testo());
            return 1;
        }
    }

    TfMain fMain;
    TdTabelle dTabelle;
    dTabelle.ModalitaS = app.arguments().value(1).toUpper() == QLatin1String("S");
    try {
        dTabelle.DataModuleCreate();
    } catch (const Errore& e) {
        Messaggi::erroreStandard(nullptr, e.testo());
    } catch (const std::exception& e) {
        Messaggi::erroreStandard(nullptr, TestoEccezione(e));
    }
    TdImmagini dImmagini;
    fMain.collegaModuli(dTabelle, dImmagini);
    fMain.show();
    return app.exec();
}

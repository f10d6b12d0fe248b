/*
 * A fixed-size dialog for checking the roll. The constructor registers the spreadsheet exporter,
 * loads the button images and lays out every widget at absolute positions. After that, each button
 * click runs one job. "Importa" loads the roll through CaricaRuolo while driving the hidden
 * progress bar, then refreshes the summary panel. The other buttons build pages under a wait
 * cursor and open them in AnteprimaReport. `dati_` and `elenco_` are references to the caller's
 * objects, which must outlive the dialog.
 */
#include "frVerifica.h"

#include "AnteprimaReport.h"
#include "BarraAvanzamento.h"
#include "CaricaRuolo.h"
#include "Errore.h"
#include "EsportatoreXlsx.h"
#include "Finestre.h"
#include "Messaggi.h"
#include "Percorsi.h"
#include "dmImmagini.h"
#include "dmTabelle.h"
#include "PulsanteFigura.h"
#include "RegistroEsportatori.h"
#include "LettereDivise.h"
#include "PannelloRiepilogo.h"
#include "ReportAssenti.h"
#include "ReportRiepilogo.h"
#include "RiepilogoRuolo.h"
#include "ReportLettere.h"
#include "ReportTabulato.h"

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QVBoxLayout>
#include <optional>
#include <QProgressBar>
#include <QToolBar>
#include <QShowEvent>
#include <QStyle>

// Q_INIT_RESOURCE cannot be expanded inside a namespace, so it sits in this free function; the
// constructor calls it before disponi so the ":/verifica/" images resolve.
static void caricaFigure() { Q_INIT_RESOURCE(immagini_verifica); }

namespace {
// The first strip as it always was (514 x 109: four buttons and, at the
// bottom, the bar); below it a second row of buttons and the summary.
constexpr int larghezza = 514;
// The summary box height comes from these: 660 - 16 - 136 - 6 = 502, so it ends at y 638, six
// pixels above the bar.
constexpr int altezza = 660;
// The bar fills the last 16 pixels, starting at y 660 - 16 = 644.
constexpr int altezzaBarra = 16;
}  // namespace

TfVerifica::TfVerifica(TdTabelle& dati, Query& elenco, QWidget* parent)
    : QDialog(parent),
      dati_(dati),
      elenco_(elenco),
      frxReport1_(std::make_unique<ReportTabulato>(dati)),
      frxReport2_(std::make_unique<ReportLettere>(dati, ReportLettere::Uso::Tutte)),
      assenti_(std::make_unique<ReportAssenti>(dati))
{
    // the only export of the program, offered by every preview from now on
    RegistroEsportatori::registra(std::make_shared<EsportatoreXlsx>());
    // An empty return means the user cancelled, and the letters action then does nothing; tests
    // may overwrite this after construction.
    chiediCartellaLettere = [](QWidget* padre) {
        return QFileDialog::getExistingDirectory(padre, QStringLiteral("Salva una lettera per contribuente"));
    };
    // Must run before disponi, which loads the images from the resources registered here.
    caricaFigure();
    setObjectName(QStringLiteral("fVerifica"));
    setWindowTitle(QStringLiteral("Tabulato di controllo dati metrici"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Finestre::caratterePredefinito(this);
    // The size is fixed because every widget in disponi uses absolute coordinates computed from
    // larghezza and altezza.
    setFixedSize(larghezza, altezza);
    disponi();
}

void TfVerifica::disponi()
{
    // Each button is 97 x 49 at y 24 and owned by the dialog; x 16, 120 and 224 give 104-pixel
    // steps, a 7-pixel gap.
    auto pulsante = [this](const char* nome, const QString& testo, const QString& suggerimento, int x) {
        auto* b = new PulsanteFigura(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setGeometry(x, 24, 97, 49);
        b->setToolTip(suggerimento);
        return b;
    };
    // One base name gives three paths, e.g. "stampa" gives ":/verifica/stampa.png",
    // ":/verifica/stampa_dis.png" and ":/verifica/stampa_pre.png".
    auto figure = [](PulsanteFigura* b, const char* nome) {
        const QString base = QStringLiteral(":/verifica/") + QLatin1String(nome);
        b->impostaFigure(base + QStringLiteral(".png"), base + QStringLiteral("_dis.png"),
                         base + QStringLiteral("_pre.png"));
    };
    BitBtn1 = pulsante("BitBtn1", QStringLiteral("Importa"),
                       QStringLiteral("Importa file per il confronto con i dati catastali"), 16);
    figure(BitBtn1, "importa");
    BitBtn2 = pulsante("BitBtn2", QStringLiteral("Stampa"),
                       QStringLiteral("Stampa risultato del confronto con i dati catastali"), 120);
    figure(BitBtn2, "stampa");
    BitBtn4 = pulsante("BitBtn4", QStringLiteral("Lettere"), QStringLiteral("Stampa lettere di comunicazione"), 224);
    figure(BitBtn4, "lettere");
    BitBtn3 = pulsante("BitBtn3", QStringLiteral("Chiudi"), QString(), 400);
    BitBtn3->impostaFigura(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn3->setIconSize(QSize(16, 16));
    // the second row: beneath "Stampa" the other listing, beneath "Lettere" the summary's page
    BitBtn5 = pulsante("BitBtn5", QStringLiteral("Non a ruolo"),
                       QStringLiteral("Stampa i soggetti non presenti nel ruolo: posizioni da verificare"), 120);
    // The helper always places buttons at y 24, so second-row buttons are moved to y 80, seven
    // pixels below the first row, at the same x as "Stampa" and "Lettere".
    BitBtn5->move(120, 80);
    figure(BitBtn5, "assenti");
    BitBtn6 = pulsante("BitBtn6", QStringLiteral("Riepilogo"), QStringLiteral("Stampa il riepilogo del confronto"), 224);
    BitBtn6->move(224, 80);
    figure(BitBtn6, "stampa");

    auto* gruppo = new QGroupBox(QStringLiteral("Riepilogo del confronto"), this);
    gruppo->setObjectName(QStringLiteral("GroupRiepilogo"));
    // x 8 and width 514 - 16 = 498 leave 8-pixel margins; y 136 sits below the second button row,
    // which ends at 129.
    gruppo->setGeometry(8, 136, larghezza - 16, altezza - altezzaBarra - 136 - 6);
    auto* dentro = new QVBoxLayout(gruppo);
    dentro->setContentsMargins(6, 4, 6, 6);
    Riepilogo = new PannelloRiepilogo(gruppo);
    dentro->addWidget(Riepilogo);

    connect(BitBtn1, &QPushButton::clicked, this, &TfVerifica::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfVerifica::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfVerifica::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TfVerifica::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TfVerifica::BitBtn6Click);
    // the cancel button: Escape closes the window too (QDialog::reject), which only hides it
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

    // Tab goes Importa, Stampa, Chiudi, Lettere, Non a ruolo, Riepilogo, so Chiudi sits between
    // Stampa and Lettere.
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
    setTabOrder(BitBtn4, BitBtn5);
    setTabOrder(BitBtn5, BitBtn6);
    // no default button: Enter presses the focused button; Escape is "Chiudi"
    Finestre::tastiDeiPulsanti(this);

    // Full width at the bottom and hidden until a load; BitBtn1Click hands it to BarraAvanzamento
    // and hides it again afterwards.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, altezza - altezzaBarra, larghezza, altezzaBarra);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimum(0);
    ProgressBar1->hide();
}

TfVerifica::~TfVerifica() = default;

void TfVerifica::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, e.g. restoring from minimized, so only
    // an explicit show or exec recentres and recomputes the summary.
    if (!e->spontaneous()) {
        Finestre::centraSulloSchermo(this);
        aggiornaRiepilogo();
    }
}

void TfVerifica::aggiornaRiepilogo()
{
    // The wait cursor stays on for the whole computation and is restored on both paths.
    CursoreAttesa attesa;
    try {
        Riepilogo->mostra(RiepilogoRuolo::calcola(dati_));
    } catch (...) {
        // Any exception becomes an error text in the panel rather than leaving showEvent.
        Riepilogo->mostraErrore(FraseConPunto(TestoEccezioneCorrente()));
    }
}

void TfVerifica::BitBtn1Click()
{
    // The box comes once the cursor, the bar and the owner list are restored.
    QString errore, avviso;
    // This stays empty when CaricaRuolo throws, and that selects rereading the stored summary
    // below.
    std::optional<RiepilogoRuolo> caricato;
    {
        CursoreAttesa attesa;
        try {
            // The bar wrapper is scoped to the try, so it is gone before the bar is hidden.
            BarraAvanzamento barra(ProgressBar1);
            RisultatoRuolo r = CaricaRuolo(dati_, elenco_, FileRuolo(), &barra);
            avviso = r.avvisoRegistro;
            caricato = std::move(r.riepilogo);
        } catch (...) {
            errore = TestoEccezioneCorrente();
        }
        // This runs on both success and failure, inside the cursor's block, so the cursor returns
        // only after the bar is gone.
        ProgressBar1->hide();
    }
    // what is stored now: the new load as it stored it, or the previous one read again
    if (caricato)
        Riepilogo->mostra(*caricato);
    else
        aggiornaRiepilogo();
    // The panel is already updated before the box appears, so it shows what is stored while the
    // user reads the error.
    if (!errore.isEmpty())
        Messaggi::erroreStandard(this, errore);
    // committed, but a copy of sorvel.mdb alone would not hold all of it yet
    if (!avviso.isEmpty())
        Messaggi::mostra(this, Messaggi::Tipo::Avviso, avviso + QLatin1Char('.'), QMessageBox::Ok);
}

void TfVerifica::BitBtn2Click()
{
    try {
        std::shared_ptr<const PagineReport> pagine;
        {
            CursoreAttesa attesa;
            // The inner block ends the wait cursor before the modal preview opens; only Errore is
            // caught, and other exceptions propagate.
            pagine = PreparaPagine([this](const ConsegnaPagina& c) { frxReport1_->prepara(c); });
        }
        AnteprimaReport::mostra(this, pagine, dati_.fileProtetti());
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
    }
}

void TfVerifica::BitBtn4Click()
{
    // Declared outside the try so the pages survive to the preview; on Errore the preview is never
    // built.
    std::shared_ptr<const PagineReport> r;
    try {
        CursoreAttesa attesa;
        r = PreparaPagine([this](const ConsegnaPagina& c) { frxReport2_->prepara(c); });
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
        return;
    }
    // The letter list is captured by reference in the action below, which is valid because it
    // lives until exec returns.
    const std::vector<ReportLettere::Lettera> lettere = frxReport2_->lettere();
    AnteprimaReport a(r, this);
    a.protetti = dati_.fileProtetti();
    // one PDF file per letter, for digital notification
    auto* salva = new QAction(TdImmagini::immagine(QStringLiteral("lettera")),
                              QStringLiteral("Salva una lettera per contribuente..."), &a);
    salva->setObjectName(QStringLiteral("SalvaLettere"));
    salva->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    salva->setToolTip(QStringLiteral("Salva ogni lettera in un file PDF a sé, per la notifica via PEC (%1)")
                          .arg(salva->shortcut().toString(QKeySequence::NativeText)));
    // With no letters, the action is shown but disabled.
    salva->setEnabled(!lettere.empty());
    // If the toolbar has fewer than three actions, value(2) yields null and the action is
    // appended; otherwise it goes before the third.
    a.barra->insertAction(a.barra->actions().value(2), salva);
    // Capturing `a` and `lettere` by reference holds because the connection's context is `a`,
    // destroyed when this function returns; `r` is shared by value.
    connect(salva, &QAction::triggered, &a, [this, &a, r, &lettere] {
        const QString cartella = chiediCartellaLettere ? chiediCartellaLettere(&a) : QString();
        if (cartella.isEmpty())
            return;
        try {
            // The folder is checked against the protected files before anything is written, and
            // their paths are then passed on as names to avoid.
            ControlloUscite(a.protetti).cartella(cartella);
            QStringList evita;
            for (const FileProtetto& p : a.protetti)
                evita << p.file;
            QStringList esito;
            {
                CursoreAttesa attesa;
                LettereDivise d(cartella, evita);
                LettereDivise::salva(d, *r, lettere);
                esito = d.esito();
            }
            // Entries are joined with a period and newline, and a final period is added: entries A
            // and B give "A.\nB.".
            Messaggi::mostra(&a, Messaggi::Tipo::Informazione, esito.join(QStringLiteral(".\n")) + QLatin1Char('.'),
                             QMessageBox::Ok);
        } catch (const Errore& err) {
            Messaggi::erroreStandard(&a, err.testo());
        }
    });
    a.exec();
}

void TfVerifica::BitBtn5Click()
{
    try {
        std::shared_ptr<const PagineReport> pagine;
        {
            CursoreAttesa attesa;
            pagine = PreparaPagine([this](const ConsegnaPagina& c) { assenti_->prepara(c); });
        }
        AnteprimaReport::mostra(this, pagine, dati_.fileProtetti());
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
    }
}

void TfVerifica::BitBtn6Click()
{
    try {
        std::shared_ptr<const PagineReport> pagine;
        {
            CursoreAttesa attesa;
            // The summary page is built directly by ReportRiepilogo instead of through
            // PreparaPagine, then wrapped as in-memory pages for the same preview.
            pagine = std::make_shared<PagineInMemoria>(
                std::make_shared<const ReportPreparato>(ReportRiepilogo::prepara(dati_)));
        }
        AnteprimaReport::mostra(this, pagine, dati_.fileProtetti());
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
    }
}

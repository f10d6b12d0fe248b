/*
 * Builds the fixed-size main window: a toolbar of actions, two search boxes over an owner grid, an
 * exit button and a progress bar. collegaModuli has to run before the first showing, because it
 * sets dati_ and immagini_, gives the actions their icons and creates ADOQuery1_ with its grid
 * model, and several handlers do nothing while these are missing. At the first showing, FormShow
 * opens the owner list through ElencoSoggetti, runs the request file in ModalitaS, and probes the
 * roll file to enable Verifica. The dossier, search, check and parameter dialogs are created on
 * first use and then reused, and the dossier and search windows are wired to open each other.
 */
#include "frMain.h"

#include "ElencoSoggetti.h"
#include "BarraAvanzamento.h"
#include "Errore.h"
#include "FileTesto.h"
#include "Finestre.h"
#include "ImportaFile.h"
#include "Richiesta.h"
#include "frDocumenti.h"
#include "frVerifica.h"
#include "frParametri.h"
#include "frRicerca.h"
#include "Maiuscolo.h"
#include "Messaggi.h"
#include "ModelloDati.h"
#include "Percorsi.h"
#include "AnteprimaReport.h"
#include "ReportElencoSoggetti.h"
#include "dmImmagini.h"
#include "dmTabelle.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace {
// Outer margin in pixels; the search boxes and the grid are placed from it.
constexpr int margine = 8;
// Toolbar height, also used to centre Uscita vertically: (62 - 38) / 2 = 12.
constexpr int altezzaBarra = 62;
constexpr int indicatore = 14;  // width of the grid's row indicator
}  // namespace

TfMain::TfMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Gestione dati Agenzia del Territorio"));
    // The dialog font of 8 points; Liberation Sans measures like Arial.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(8);
    setFont(f);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The actions must exist first, because disponi sets the height of the toolbar that creaAzioni
    // creates.
    creaAzioni();
    disponi();
}

TfMain::~TfMain() = default;

void TfMain::creaAzioni()
{
    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setMovable(false);
    ActionToolBar1->setFloatable(false);
    ActionToolBar1->setIconSize(QSize(32, 32));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ActionToolBar1);

    // Each action is parented to the window and appended to the toolbar in creation order; the
    // tooltip and the status tip share one text.
    auto azione = [this](const char* nome, const QString& testo, const QString& suggerimento) {
        auto* a = new QAction(testo, this);
        a->setObjectName(QLatin1String(nome));
        a->setToolTip(suggerimento);
        a->setStatusTip(suggerimento);
        ActionToolBar1->addAction(a);
        return a;
    };
    Parametri1 = azione("Parametri1", QStringLiteral("Parametri"), QStringLiteral("Parametri di gestione"));
    Import1 = azione("Import1", QStringLiteral("Importa"),
                     QStringLiteral("Import totale di tutti i dati trasmessi dall'Agenzia del Territorio"));
    ActionToolBar1->addSeparator();
    DataSetFirst1 = azione("DataSetFirst1", QStringLiteral("Primo"), QStringLiteral("Primo"));
    DataSetPrior1 = azione("DataSetPrior1", QStringLiteral("Precedente"), QStringLiteral("Precedente"));
    DataSetNext1 = azione("DataSetNext1", QStringLiteral("Prossimo"), QStringLiteral("Prossimo"));
    DataSetLast1 = azione("DataSetLast1", QStringLiteral("Ultimo"), QStringLiteral("Ultimo"));
    ActionToolBar1->addSeparator();
    Cerca1 = azione("Cerca1", QStringLiteral("Cerca"), QStringLiteral("Altre ricerche"));
    Documenti1 = azione("Documenti1", QStringLiteral("Documenti"), QStringLiteral("Visualizza documenti correlati"));
    Stampa1 = azione("Stampa1", QStringLiteral("Stampa"), QStringLiteral("Stampa elenco"));
    ActionToolBar1->addSeparator();
    Verifica1 = azione("Verifica1", QStringLiteral("Verifica"), QStringLiteral("Tabulato di controllo dati metrici"));

    // Enabled at the first showing, when the roll file can be opened (FormShow).
    Verifica1->setEnabled(false);
    connect(Documenti1, &QAction::triggered, this, &TfMain::Documenti1Execute);
    connect(Verifica1, &QAction::triggered, this, &TfMain::Verifica1Execute);
    connect(Cerca1, &QAction::triggered, this, &TfMain::Cerca1Execute);
    connect(Parametri1, &QAction::triggered, this, &TfMain::Parametri1Execute);
    connect(Stampa1, &QAction::triggered, this, &TfMain::Stampa1Execute);
    // Queued, so the quit waits until control is back in the event loop instead of interrupting
    // the handler that asked for it.
    terminaApplicazione = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    connect(Import1, &QAction::triggered, this, &TfMain::Import1Execute);
    OpenDialog1 = [this] {
        // no filter, extension, title or folder of its own; the file need not exist
        QFileDialog d(this);
        d.setFileMode(QFileDialog::AnyFile);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setOption(QFileDialog::ReadOnly, false);
        d.setSizeGripEnabled(true);
        // Returns the first selected path, or an empty string on cancel, which Import1Execute
        // treats as nothing to do.
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst() : QString();
    };

    // Each navigation action calls its DataSet step through a member pointer, and only while
    // ADOQuery1_ exists and is open; otherwise the click does nothing.
    auto naviga = [this](QAction* a, void (DataSet::*passo)()) {
        connect(a, &QAction::triggered, this, [this, passo] {
            if (ADOQuery1_ && ADOQuery1_->aperto())
                (ADOQuery1_.get()->*passo)();
        });
    };
    naviga(DataSetFirst1, &DataSet::primo);
    naviga(DataSetPrior1, &DataSet::precedente);
    naviga(DataSetNext1, &DataSet::prossimo);
    naviga(DataSetLast1, &DataSet::ultimo);
}

void TfMain::disponi()
{
    auto* centro = new QWidget(this);
    setCentralWidget(centro);
    setFixedSize(788, 569);

    ActionToolBar1->setFixedHeight(altezzaBarra);
    ActionToolBar1->setContentsMargins(10, 10, 10, 10);

    Uscita = new QPushButton(QStringLiteral("Uscita"), this);
    Uscita->setObjectName(QStringLiteral("Uscita"));
    // Uscita is parented to the window, not the toolbar, so it overlays the toolbar strip at its
    // right end: x = 788 - 72 - 8 = 708, y = 12.
    Uscita->setGeometry(788 - 72 - margine, (altezzaBarra - 38) / 2, 72, 38);
    // Tab focus only, so a mouse click on it leaves the focus in the search box or the grid.
    Uscita->setFocusPolicy(Qt::TabFocus);
    connect(Uscita, &QPushButton::clicked, this, &QWidget::close);
    // Filtered so that Enter on it is left to the button, while a printable key still jumps to the
    // name search.
    Uscita->installEventFilter(this);

    const int yBox = 4;
    Edit1 = new QLineEdit(centro);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Shifted right by the row indicator so that it lines up with the Denominazione column: x = 8
    // + 14 = 22.
    Edit1->setGeometry(margine + indicatore, yBox, 353, 21);
    Edit2 = new QLineEdit(centro);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Lines up with the CodFisc column after the widths of Denominazione, NData and NComune: x = 8
    // + 14 + 350 + 69 + 200 = 641.
    Edit2->setGeometry(margine + indicatore + 350 + 69 + 200, yBox, 118, 21);
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setValidator(new Maiuscolo(e));
        e->installEventFilter(this);
        // Both boxes share Edit1Change, which tells them apart by objectName.
        connect(e, &QLineEdit::textChanged, this, [this, e] { Edit1Change(e); });
    }

    DBGrid1 = new QTableView(centro);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(margine, yBox + 25, 769, 457);
    DBGrid1->installEventFilter(this);
    DBGrid1->setTextElideMode(Qt::ElideNone);  // a cell clips its text, as the grid always did

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Occupies the bottom 16 pixels (y 553) and stays hidden; Import1Execute hides it again after
    // each import.
    ProgressBar1->setGeometry(0, 569 - 16, 788, 16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimum(0);
    ProgressBar1->hide();
}

void TfMain::collegaModuli(TdTabelle& dati, TdImmagini& immagini)
{
    // The later handlers dereference these pointers, so they must be set before the window is
    // used.
    dati_ = &dati;
    immagini_ = &immagini;
    // Icons are assigned by position in this list, not by toolbar order: entry i gets
    // ImageList1[i], so Parametri1, first on the bar, takes the eighth image. With fewer images,
    // the later actions have no icon.
    const QList<QAction*> azioni{Import1, DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1,
                                 Cerca1,  Documenti1,    Parametri1,    Stampa1,     Verifica1};
    for (int i = 0; i < azioni.size() && i < immagini.ImageList1.size(); ++i)
        azioni[i]->setIcon(immagini.ImageList1[i]);
    Uscita->setIcon(immagini.uscita);
    Uscita->setIconSize(QSize(24, 24));

    // Created here, not in the constructor, because the query needs the connection held by dati.
    ADOQuery1_ = std::make_unique<Query>(dati.ADOConnection1, QStringLiteral("ADOQuery1"));
    modello_ = new ModelloDati(*ADOQuery1_,
                               {{QStringLiteral("Denominazione"), QStringLiteral("Denominazione"), 350},
                                {QStringLiteral("NData"), QStringLiteral("Data nasc."), 69, Qt::AlignHCenter, Qt::AlignHCenter},
                                {QStringLiteral("NComune"), QStringLiteral("Luogo di nascita"), 200},
                                {QStringLiteral("CodFisc"), QStringLiteral("Codice fiscale"), 115, Qt::AlignHCenter, Qt::AlignHCenter}},
                               this);
    modello_->collega(DBGrid1);
}

void TfMain::ApriElenco()
{
    // Before collegaModuli there is no query, so there is nothing to open.
    if (!ADOQuery1_)
        return;
    // apri closes the list, sets the filter read from dati and reopens it; its errors are left to
    // the callers, which report them.
    ElencoSoggetti::apri(*ADOQuery1_, *dati_);
}

void TfMain::AggiornaDopoParametri()
{
    CursoreAttesa attesa;
    // dati_ is updated first, because ApriElenco reopens the list with the filter it then reads
    // from dati.
    dati_->applicaFiltroGestione();
    ApriElenco();
}

void TfMain::Documenti1Execute()
{
    if (!dati_ || !ADOQuery1_)
        return;
    {
        CursoreAttesa attesa;
        documenti();
        // With a closed or empty list, the dossier gets subject number 0.
        const bool riga = ADOQuery1_->aperto() && !ADOQuery1_->vuoto();
        fDocumenti_->NumSoggetto = riga ? ADOQuery1_->intero(u"Soggetto") : 0;
        fDocumenti_->setWindowTitle(QStringLiteral("Documenti relativi a ") + ADOQuery1_->testo(u"Denominazione") +
                                    QStringLiteral(" - ") + ADOQuery1_->testo(u"NData") + QStringLiteral(" - ") +
                                    ADOQuery1_->testo(u"CodFisc"));
    }
    // Tag 0, unlike the 1 set by the search dialog, marks a dossier opened from the owner list.
    fDocumenti_->Tag = 0;
    fDocumenti_->exec();
}

void TfMain::Verifica1Execute()
{
    if (!dati_ || !ADOQuery1_)
        return;
    {
        CursoreAttesa attesa;
        // Built once over the owner list query and reused by later clicks.
        if (!fVerifica_)
            fVerifica_ = new TfVerifica(*dati_, *ADOQuery1_, this);
    }
    fVerifica_->exec();
}

TfDocumenti* TfMain::documenti()
{
    // A single dossier window is created and shared by this window and the search dialog.
    if (!fDocumenti_) {
        CursoreAttesa attesa;
        fDocumenti_ = new TfDocumenti(*dati_, this);
        // "Ricerca" of a dossier opened here: the search on the dossier's identifier.
        fDocumenti_->apriRicerca = [this](const QString& foglio, const QString& numero, const QString& subalterno) {
            TfRicerca* r = ricerca();
            // Tag 1 makes the search run at once and makes its Documenti button close it, back to
            // this dossier.
            r->Tag = 1;
            r->FoglioRicerca = foglio;
            r->NumeroRicerca = numero;
            r->SubalternoRicerca = subalterno;
            r->exec();
        };
    }
    return fDocumenti_;
}

TfRicerca* TfMain::ricerca()
{
    if (!fRicerca_) {
        CursoreAttesa attesa;
        fRicerca_ = new TfRicerca(*dati_, immagini_, this);
        // The search reaches the dossier through this provider, so both paths use the one
        // fDocumenti_.
        fRicerca_->fDocumenti = [this] { return documenti(); };
    }
    return fRicerca_;
}

void TfMain::Cerca1Execute()
{
    if (!dati_)
        return;
    TfRicerca* r = ricerca();
    // Tag 0 gives an empty form whose Documenti button opens a dossier.
    r->Tag = 0;
    r->exec();
}

void TfMain::Parametri1Execute()
{
    if (!dati_)
        return;
    if (!fParametri_) {
        CursoreAttesa attesa;
        fParametri_ = new TfParametri(*dati_, immagini_, this);
    }
    // Only an accepted parameter dialog refreshes the list; any failure while refreshing is shown
    // in a standard error box.
    if (fParametri_->exec() != QDialog::Accepted)
        return;
    try {
        AggiornaDopoParametri();
    } catch (const Errore& e) {
        Messaggi::erroreStandard(this, e.testo());
    }
}

void TfMain::Stampa1Execute()
{
    if (!ADOQuery1_)
        return;
    try {
        std::shared_ptr<const PagineReport> pagine;
        {
            CursoreAttesa attesa;
            // The pages are prepared from the owner query while attesa is held, then previewed.
            // The protected-file list is passed only when dati_ is set.
            pagine = PreparaPagine([this](const ConsegnaPagina& c) { ReportElencoSoggetti::prepara(*ADOQuery1_, c); });
        }
        AnteprimaReport::mostra(this, pagine, dati_ ? dati_->fileProtetti() : QList<FileProtetto>{});
    } catch (const Errore& e) {
        Messaggi::erroreStandard(this, e.testo());
    }
}

void TfMain::EseguiRichiesta()
{
    QString riga;
    try {
        LettoreTesto richiesta(FileRichiesta());
        // Only the first line of the request is read.
        riga = richiesta.leggiRiga();
    } catch (const Errore&) {
        return;  // no request: ordinary use, the dossier still shows its roll panel
    }
    const RichiestaContribuente r = Richiesta::analizza(riga);
    // The surface is stored in dati_ whether or not the owner is found below.
    dati_->SuperficieRuolo = r.superficie;
    // The dossier opens only if the request's owner is located in the open list; either way the
    // application quits afterwards.
    if (ADOQuery1_ && ADOQuery1_->aperto() && Richiesta::trova(*ADOQuery1_, r))
        Documenti1Execute();
    terminaApplicazione();
}

void TfMain::Import1Execute()
{
    const QString file = OpenDialog1();
    if (file.isEmpty())
        return;
    if (Messaggi::mostra(this, Messaggi::Tipo::Conferma,
                         QStringLiteral("Verranno azzerati e ricreati gli archivi, continuo?"),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    CursoreAttesa attesa;
    // The owner list is closed before the import rebuilds the archives, and reopened at the end.
    if (ADOQuery1_)
        ADOQuery1_->chiudi();
    QString avviso, comune;
    try {
        BarraAvanzamento barra(ProgressBar1);
        // The notices are only collected here; they are shown after the progress bar is hidden.
        const RisultatoImport r = ImportaFile(*dati_, file, &barra);
        avviso = r.avvisoRegistro;
        comune = AvvisoComune(r);
    } catch (const ComuneNonCorrisponde& e) {
        Messaggi::mostra(this, Messaggi::Tipo::Errore, e.testo(), QMessageBox::Cancel);
    } catch (const Errore& e) {
        Messaggi::erroreStandard(this, e.testo());
    }
    ProgressBar1->hide();
    // a supply of another municipality that passed the check on its last line
    if (!comune.isEmpty())
        Messaggi::mostra(this, Messaggi::Tipo::Avviso, comune.left(1).toUpper() + comune.mid(1) + QLatin1Char('.'),
                         QMessageBox::Ok);
    // committed, but a copy of sorvel.mdb alone would not hold all of it yet
    if (!avviso.isEmpty())
        Messaggi::mostra(this, Messaggi::Tipo::Avviso, avviso + QLatin1Char('.'), QMessageBox::Ok);
    try {
        // Reopened whether or not the import succeeded.
        ApriElenco();
    } catch (const Errore& e) {
        Messaggi::erroreStandard(this, e.testo());
    }
}

void TfMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Only the first showing runs FormShow, so restoring from minimised repeats nothing.
    if (!mostrata_) {
        mostrata_ = true;
        Finestre::centraSulloSchermo(this);
        FormShow();
    }
}

void TfMain::FormShow()
{
    // An error stops the sequence: the window opens with the steps before it done.
    try {
        ApriElenco();
    } catch (const Errore& e) {
        Messaggi::erroreStandard(this, e.testo());
        return;
    }
    // In ModalitaS the request runs after the list is open, and EseguiRichiesta then quits the
    // application.
    if (dati_ && dati_->ModalitaS)
        EseguiRichiesta();
    // The roll file is probed once: one written later counts at the next start.
    QFile ruolo(FileRuolo());
    // Success of a read-only open is the whole test; the file is closed at once.
    fileRuolo_ = ruolo.open(QIODevice::ReadOnly);
    ruolo.close();
    Verifica1->setEnabled(fileRuolo_);
}

void TfMain::Edit1Change(QLineEdit* box)
{
    // Typing before the list is open does nothing.
    if (!ADOQuery1_ || !ADOQuery1_->aperto())
        return;
    const QString testo = box->text();
    // Emptying either box returns to the first row.
    if (testo.isEmpty()) {
        ADOQuery1_->primo();
        return;
    }
    // Edit1 searches Denominazione and Edit2 searches CodFisc, both as a partial key that ignores
    // case.
    const QString campo = box->objectName() == QLatin1String("Edit1") ? QStringLiteral("Denominazione")
                                                                         : QStringLiteral("CodFisc");
    ADOQuery1_->Locate(campo, {testo}, {.ignoraMaiuscole = true, .chiaveParziale = true});
}

bool TfMain::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // Entering a search box empties the other one.
        if (o == Edit1)
            Edit2->clear();
        else if (o == Edit2)
            Edit1->clear();
        // the tax-code search needs an index of a million codes: built while
        // the clerk starts typing, not at the first keystroke
        if (o == Edit2 && ADOQuery1_ && ADOQuery1_->aperto()) {
            try {
                ADOQuery1_->preparaRicerca(QStringLiteral("CodFisc"), true);
            } catch (...) {
                // the search itself reports what is wrong with the rows
            }
        }
        // Focus events always pass on to the widgets.
        return false;
    }
    // Only key presses on the four watched widgets are handled here.
    if (e->type() != QEvent::KeyPress || (o != Edit1 && o != Edit2 && o != DBGrid1 && o != Uscita))
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter in a box or the grid opens the dossier of the current row; on Uscita it is left to the
    // button.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && o != Uscita) {
        Documenti1->trigger();
        return true;
    }
    // Only keys that produce a printable character qualify, so arrows, Tab and other control keys
    // reach the widget unchanged.
    if (o != Edit1 && o != Edit2 && !k->text().isEmpty() && k->text().at(0).isPrint()) {
        // A character typed outside the search boxes starts a name search from that character.
        Edit1->setFocus(Qt::OtherFocusReason);
        // Clearing Edit2 fires its textChanged, which moves to the first row; doing this before
        // setting Edit1 keeps that move from undoing the name search.
        Edit2->clear();
        // For example, pressing r in the grid puts "R" in Edit1, whose textChanged runs
        // Edit1Change and locates the first matching name.
        Edit1->setText(k->text().toUpper());
        // The cursor goes to the end so that further typing extends the search text.
        Edit1->setCursorPosition(int(Edit1->text().size()));
        return true;  // the grid's own keyboard search must not move the cursor
    }
    return false;
}

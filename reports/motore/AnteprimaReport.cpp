/*
 * Builds the modal preview of a prepared report and carries out what its toolbar offers. The
 * constructor lays out the toolbar over a VistaPagine, creates the actions, hands the pages to the
 * view and only then installs the default dialogs, which stay replaceable as std::function
 * members. Navigation and zoom go through the view, and aggiornaStato then brings the page box,
 * the zoom label and the enabled buttons back in line with it. Search keeps its resume point in
 * trovata_, which editing the search text resets. Printing, PDF saving and exports all read the
 * pages through report_, and the two that write files check the chosen file against protetti
 * first.
 */
#include "AnteprimaReport.h"

#include "Errore.h"
#include "Esportatore.h"
#include "Finestre.h"
#include "Messaggi.h"
#include "RegistroEsportatori.h"
#include "StampaReport.h"
#include "VistaPagine.h"
#include "dmImmagini.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRadioButton>
#include <QGroupBox>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Zoom steps for the zoom in and zoom out buttons, in ascending order; the first and last also
// bound them, because aggiornaStato disables a button once the zoom reaches that end.
const double gradini[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// The export's page choice, before its file: all pages, the current one, or
// pages written as "1-3,5"; and its layout, when it has several.
class DialogoPagine : public QDialog {
public:
    // pagine is the page count and corrente the current page counted from 0; disposizioni names
    // the export's layouts, and with none the layout group is not built at all.
    DialogoPagine(QWidget* padre, const QString& titolo, int pagine, int corrente, const QStringList& disposizioni = {})
        : QDialog(padre)
    {
        setWindowTitle(titolo);
        auto* g = new QGridLayout(this);
        tutte_ = new QRadioButton(QStringLiteral("&Tutte le pagine"), this);
        corrente_ = new QRadioButton(QStringLiteral("Pagina &corrente"), this);
        scelte_ = new QRadioButton(QStringLiteral("&Pagine:"), this);
        testo_ = new QLineEdit(this);
        testo_->setPlaceholderText(QStringLiteral("1-3,5"));
        tutte_->setChecked(true);
        g->addWidget(tutte_, 0, 0, 1, 2);
        g->addWidget(corrente_, 1, 0, 1, 2);
        g->addWidget(scelte_, 2, 0);
        g->addWidget(testo_, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Numeri di pagina e intervalli separati da virgole, ad esempio 1-3,5"), this),
                     3, 0, 1, 2);
        // Typing a page list selects the "Pagine:" choice, so the text is not silently ignored
        // when the radio button was left on another option.
        connect(testo_, &QLineEdit::textEdited, this, [this] { scelte_->setChecked(true); });
        if (!disposizioni.isEmpty()) {
            auto* gruppo = new QGroupBox(QStringLiteral("Disposizione"), this);
            auto* v = new QVBoxLayout(gruppo);
            for (const QString& d : disposizioni) {
                auto* b = new QRadioButton(d, gruppo);
                b->setObjectName(QStringLiteral("Disposizione%1").arg(disposizioni_.size()));
                // Only the first layout button starts checked, because disposizioni_ is empty only
                // while that first button is being added.
                b->setChecked(disposizioni_.isEmpty());
                v->addWidget(b);
                disposizioni_.append(b);
            }
            g->addWidget(gruppo, 4, 0, 1, 2);
        }
        auto* pulsanti = new QDialogButtonBox(this);
        pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
        connect(pulsanti, &QDialogButtonBox::accepted, this, [this] {
            // The text is validated only when the chosen-pages option is selected; an invalid list
            // keeps the dialog open and puts the focus back on the field instead of accepting.
            if (scelte_->isChecked() && !PagineScelte(testo_->text(), pagine_)) {
                Messaggi::mostra(this, Messaggi::Tipo::Errore,
                                 QStringLiteral("Pagine non valide: scrivere numeri da 1 a %1 e intervalli separati da "
                                                "virgole, ad esempio 1-3,5.")
                                     .arg(pagine_),
                                 QMessageBox::Ok);
                testo_->setFocus();
                return;
            }
            accept();
        });
        connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
        g->addWidget(pulsanti, 5, 0, 1, 2);
        // pagine_ is set after the connections, which works because the OK lambda reads it only
        // when clicked; pagina_ turns corrente from 0-based into the 1-based numbers scelta
        // returns, so corrente 2 becomes page 3.
        pagine_ = pagine;
        pagina_ = corrente + 1;
    }
    // Index of the checked layout button, or 0 when the dialog was built without layouts.
    int disposizione() const
    {
        for (qsizetype i = 0; i < disposizioni_.size(); ++i)
            if (disposizioni_[i]->isChecked())
                return int(i);
        return 0;
    }
    // Pages counted from 1: the current page alone, the parsed list (empty if the text no longer
    // parses), or every page 1..pagine_; with pagine_ 4 and all pages that is 1, 2, 3, 4.
    QList<int> scelta() const
    {
        if (corrente_->isChecked())
            return {pagina_};
        if (scelte_->isChecked())
            return PagineScelte(testo_->text(), pagine_).value_or(QList<int>());
        QList<int> p;
        for (int n = 1; n <= pagine_; ++n)
            p.append(n);
        return p;
    }

private:
    QRadioButton *tutte_, *corrente_, *scelte_;
    QList<QRadioButton*> disposizioni_;
    QLineEdit* testo_;
    int pagine_ = 1, pagina_ = 1;
};

}  // namespace

// Wraps a whole prepared report in PagineInMemoria, so both constructors go through the same
// pages-based path.
AnteprimaReport::AnteprimaReport(std::shared_ptr<const ReportPreparato> r, QWidget* parent)
    : AnteprimaReport(std::make_shared<const PagineInMemoria>(std::move(r)), parent)
{
}

AnteprimaReport::AnteprimaReport(std::shared_ptr<const PagineReport> pagine, QWidget* parent)
    : QDialog(parent), report_(std::move(pagine))
{
    setWindowTitle(QStringLiteral("Anteprima di stampa - ") + report_->report().titolo);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonIconOnly);
    barra->setIconSize(QSize(24, 24));
    l->addWidget(barra);
    vista = new VistaPagine(this);
    l->addWidget(vista, 1);
    // Must follow the creation of barra and vista: the actions are added to barra, their lambdas
    // use vista, and it creates NumeroPagina and Zoom, which aggiornaStato uses below.
    creaAzioni();

    // a good part of the screen, the page at 100 %
    QSize dim(1100, 800);
    // 1100x800 is shrunk, each side on its own, to 90 % of the available screen area; with
    // 1280x720 available the bound is 1152x648, so the window opens at 1100x648.
    if (const QScreen* s = screen()) {
        const QRect a = s->availableGeometry();
        dim = dim.boundedTo(a.size() * 0.9);
    }
    resize(dim);
    Finestre::centraSulloSchermo(this);
    // The view receives the pages before the page-change signal is connected; the direct
    // aggiornaStato call then fills the controls for the starting page and zoom.
    vista->impostaReport(report_);
    connect(vista, &VistaPagine::paginaCambiata, this, &AnteprimaReport::aggiornaStato);
    aggiornaStato();

    // The default dialogs are assigned last, so a test can overwrite them at any point after
    // construction.
    dialogoStampa = [this](QPrinter& stampante) {
        QPrintDialog d(&stampante, this);
        d.setWindowTitle(QStringLiteral("Stampa"));
        // Pages 1 to the page count are allowed, and both a page range and the current page are
        // offered; stampa reads the choice back from the printer.
        d.setMinMax(1, report_->numero());
        d.setOption(QAbstractPrintDialog::PrintPageRange, true);
        d.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        return d.exec() == QDialog::Accepted;
    };
    chiediFilePdf = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Salva come PDF"), report_->report().titolo + QStringLiteral(".pdf"),
                                            QStringLiteral("Documento PDF (*.pdf)"));
    };
    // The page and layout choice comes first, then the file name, suggested from the report title
    // with the exporter's filter; cancelling either returns an empty choice, which esporta treats
    // as cancelled.
    chiediEsportazione = [this](const Esportatore& e) -> SceltaEsportazione {
        DialogoPagine d(this, QStringLiteral("Esporta - ") + e.nome(), report_->numero(), paginaCorrente(),
                        e.disposizioni());
        if (d.exec() != QDialog::Accepted)
            return {};
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Esporta - ") + e.nome(), report_->report().titolo,
                                                          e.filtroFile());
        if (file.isEmpty())
            return {};
        return {file, d.scelta(), d.disposizione()};
    };
}

// Puts the report under shared ownership inside PagineInMemoria and hands it on to the pages-based
// overload.
void AnteprimaReport::mostra(QWidget* padre, ReportPreparato r, QList<FileProtetto> protetti)
{
    mostra(padre, std::make_shared<const PagineInMemoria>(std::make_shared<const ReportPreparato>(std::move(r))),
           std::move(protetti));
}

// The preview exists only for the duration of exec; protetti is set before exec, so every save and
// export during the session checks against it.
void AnteprimaReport::mostra(QWidget* padre, std::shared_ptr<const PagineReport> pagine, QList<FileProtetto> protetti)
{
    AnteprimaReport a(std::move(pagine), padre);
    a.protetti = std::move(protetti);
    a.exec();
}

void AnteprimaReport::creaAzioni()
{
    QStyle* st = style();
    // Every button shows its picture only, so that the bar fits the window;
    // its hint says what it does and its key.
    auto azione = [this](const QString& testo, const QString& suggerimento, const QIcon& icona,
                         const QKeySequence& tasto) {
        // The dialog is the action's parent and owner; the tooltip appends the key in the
        // platform's native notation to the hint.
        auto* a = new QAction(icona, testo, this);
        a->setShortcut(tasto);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(suggerimento, tasto.toString(QKeySequence::NativeText)));
        a->setStatusTip(suggerimento);
        barra->addAction(a);
        return a;
    };
    Stampa = azione(QStringLiteral("Stampa"), QStringLiteral("Stampa il report"),
                    TdImmagini::immagine(QStringLiteral("08_stampa")), QKeySequence::Print);
    connect(Stampa, &QAction::triggered, this, &AnteprimaReport::stampa);
    SalvaPdf = azione(QStringLiteral("Salva PDF"), QStringLiteral("Salva il report in un file PDF"),
                      st->standardIcon(QStyle::SP_DialogSaveButton), QKeySequence::Save);
    connect(SalvaPdf, &QAction::triggered, this, &AnteprimaReport::salvaPdf);
    // The export button exists only when at least one exporter is registered; otherwise Esporta
    // stays null.
    const auto esportatori = RegistroEsportatori::elenco();
    if (!esportatori.isEmpty()) {
        Esporta = azione(QStringLiteral("Esporta"), QStringLiteral("Esporta il report"),
                         TdImmagini::immagine(QStringLiteral("esporta")), QKeySequence(Qt::CTRL | Qt::Key_E));
        // With one exporter the button exports directly and its hint names it; with several, a
        // menu lists them all and a plain click on the button uses the first one registered.
        if (esportatori.size() == 1) {
            auto e = esportatori.first();
            Esporta->setToolTip(QStringLiteral("Esporta il report: %1 (%2)")
                                    .arg(e->nome(), Esporta->shortcut().toString(QKeySequence::NativeText)));
            connect(Esporta, &QAction::triggered, this, [this, e] { esporta(*e); });
        } else {
            auto* menu = new QMenu(this);
            for (const auto& e : esportatori)
                connect(menu->addAction(e->nome()), &QAction::triggered, this, [this, e] { esporta(*e); });
            Esporta->setMenu(menu);
            connect(Esporta, &QAction::triggered, this, [this, e = esportatori.first()] { esporta(*e); });
        }
    }
    barra->addSeparator();
    ZoomMeno = azione(QStringLiteral("Riduci"), QStringLiteral("Riduci lo zoom"),
                      TdImmagini::immagine(QStringLiteral("zoom_meno")), QKeySequence::ZoomOut);
    Zoom = new QLabel(this);
    Zoom->setMinimumWidth(40);
    Zoom->setAlignment(Qt::AlignCenter);
    barra->addWidget(Zoom);
    ZoomPiu = azione(QStringLiteral("Ingrandisci"), QStringLiteral("Aumenta lo zoom"),
                     TdImmagini::immagine(QStringLiteral("zoom_piu")), QKeySequence::ZoomIn);
    LarghezzaPagina = azione(QStringLiteral("Larghezza"), QStringLiteral("Adatta la pagina alla larghezza della finestra"),
                             TdImmagini::immagine(QStringLiteral("larghezza")), QKeySequence(Qt::CTRL | Qt::Key_1));
    PaginaIntera = azione(QStringLiteral("Intera"), QStringLiteral("Mostra la pagina intera"),
                          TdImmagini::immagine(QStringLiteral("pagina_intera")), QKeySequence(Qt::CTRL | Qt::Key_2));
    // Zoom in goes to the first step above the current zoom by more than 1e-6, zoom out to the
    // last step below it; from a page-width zoom of 1.1, in gives 1.25 and out gives 1.0. When no
    // step lies past the zoom, nothing happens.
    connect(ZoomPiu, &QAction::triggered, this, [this] {
        for (double g : gradini)
            if (g > vista->zoom() + 1e-6)
                return zoomA(g);
    });
    connect(ZoomMeno, &QAction::triggered, this, [this] {
        for (auto it = std::rbegin(gradini); it != std::rend(gradini); ++it)
            if (*it < vista->zoom() - 1e-6)
                return zoomA(*it);
    });
    // Fit-to-width and whole-page zooms are computed by the view and may fall between the steps.
    connect(LarghezzaPagina, &QAction::triggered, this, [this] { zoomA(vista->zoomLarghezzaPagina()); });
    connect(PaginaIntera, &QAction::triggered, this, [this] { zoomA(vista->zoomPaginaIntera()); });
    barra->addSeparator();
    PrimaPagina = azione(QStringLiteral("Prima"), QStringLiteral("Prima pagina"), st->standardIcon(QStyle::SP_MediaSkipBackward),
                         QKeySequence(Qt::CTRL | Qt::Key_Home));
    PaginaPrecedente = azione(QStringLiteral("Precedente"), QStringLiteral("Pagina precedente"),
                              st->standardIcon(QStyle::SP_MediaSeekBackward), QKeySequence(Qt::Key_PageUp));
    NumeroPagina = new QSpinBox(this);
    // The range is at least 1..1, so a report without pages still gets a valid spin box;
    // TotalePagine shows the real count.
    NumeroPagina->setRange(1, std::max(1, report_->numero()));
    NumeroPagina->setToolTip(QStringLiteral("Numero della pagina"));
    // Without keyboard tracking, valueChanged comes on Enter, the arrows or loss of focus rather
    // than on each digit, so typing 12 does not jump to page 1 on the way.
    NumeroPagina->setKeyboardTracking(false);
    barra->addWidget(NumeroPagina);
    TotalePagine = new QLabel(QStringLiteral(" di %1 ").arg(report_->numero()), this);
    barra->addWidget(TotalePagine);
    PaginaSuccessiva = azione(QStringLiteral("Successiva"), QStringLiteral("Pagina successiva"),
                              st->standardIcon(QStyle::SP_MediaSeekForward), QKeySequence(Qt::Key_PageDown));
    UltimaPagina = azione(QStringLiteral("Ultima"), QStringLiteral("Ultima pagina"), st->standardIcon(QStyle::SP_MediaSkipForward),
                          QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(PrimaPagina, &QAction::triggered, this, [this] { vista->vaiAPagina(0); });
    // Previous and next step one page from the view's current page; aggiornaStato disables them at
    // the first and last page.
    connect(PaginaPrecedente, &QAction::triggered, this, [this] { vista->vaiAPagina(paginaCorrente() - 1); });
    connect(PaginaSuccessiva, &QAction::triggered, this, [this] { vista->vaiAPagina(paginaCorrente() + 1); });
    connect(UltimaPagina, &QAction::triggered, this, [this] { vista->vaiAPagina(report_->numero() - 1); });
    // The spin box counts from 1 and the view from 0; the comparison avoids navigating again to
    // the page already shown.
    connect(NumeroPagina, &QSpinBox::valueChanged, this, [this](int n) {
        if (n - 1 != paginaCorrente())
            vista->vaiAPagina(n - 1);
    });
    barra->addSeparator();
    TestoRicerca = new QLineEdit(this);
    TestoRicerca->setPlaceholderText(QStringLiteral("Testo da cercare"));
    TestoRicerca->setToolTip(QStringLiteral("Trova testo"));
    TestoRicerca->setClearButtonEnabled(true);
    TestoRicerca->setMaximumWidth(130);
    barra->addWidget(TestoRicerca);
    TrovaSuccessivo = azione(QStringLiteral("Trova"), QStringLiteral("Trova il testo, poi il successivo; Ctrl+F per scriverlo"),
                             TdImmagini::immagine(QStringLiteral("05_cerca")), QKeySequence(Qt::Key_F3));
    // Empty search text does nothing; otherwise a failed search reports the text that was not
    // found.
    connect(TrovaSuccessivo, &QAction::triggered, this, [this] {
        if (!TestoRicerca->text().isEmpty() && !trova())
            Messaggi::mostra(this, Messaggi::Tipo::Informazione,
                             QStringLiteral("Testo \"%1\" non trovato").arg(TestoRicerca->text()), QMessageBox::Ok);
    });
    connect(TestoRicerca, &QLineEdit::returnPressed, TrovaSuccessivo, &QAction::trigger);
    // Editing the text forgets the last match and clears the highlight, so the next search starts
    // again from the current page.
    connect(TestoRicerca, &QLineEdit::textChanged, this, [this] {
        trovata_ = {};
        vista->evidenzia(-1, {});
    });
    // Ctrl+F belongs to the dialog, not to the bar, so it works as a shortcut without a button of
    // its own.
    auto* cerca = new QAction(this);
    cerca->setShortcut(QKeySequence::Find);
    connect(cerca, &QAction::triggered, this, [this] {
        TestoRicerca->setFocus();
        TestoRicerca->selectAll();
    });
    addAction(cerca);
    barra->addSeparator();
    Chiudi = azione(QStringLiteral("Chiudi"), QStringLiteral("Chiudi l'anteprima"), st->standardIcon(QStyle::SP_DialogCloseButton),
                    QKeySequence(Qt::Key_Escape));
    // Escape closes through reject, the same way as closing the window.
    connect(Chiudi, &QAction::triggered, this, &QDialog::reject);
}

int AnteprimaReport::paginaCorrente() const { return vista->paginaCorrente(); }

// The zoom label and zoom buttons depend on the zoom, so the refresh follows every change; page
// changes reach aggiornaStato through paginaCambiata instead.
void AnteprimaReport::zoomA(double z)
{
    vista->impostaZoom(z);
    aggiornaStato();
}

void AnteprimaReport::aggiornaStato()
{
    const int p = paginaCorrente();
    const int n = report_->numero();
    {
        // The blocker stops setValue from emitting valueChanged, so refreshing the box never
        // triggers navigation.
        const QSignalBlocker blocco(NumeroPagina);
        NumeroPagina->setValue(p + 1);
    }
    Zoom->setText(QStringLiteral("%1 %").arg(qRound(vista->zoom() * 100)));
    PrimaPagina->setEnabled(p > 0);
    PaginaPrecedente->setEnabled(p > 0);
    PaginaSuccessiva->setEnabled(p + 1 < n);
    UltimaPagina->setEnabled(p + 1 < n);
    // Each zoom button stays enabled only while the zoom is more than 1e-6 inside the step range;
    // at 4.0, zoom in is off.
    ZoomPiu->setEnabled(vista->zoom() < gradini[std::size(gradini) - 1] - 1e-6);
    ZoomMeno->setEnabled(vista->zoom() > gradini[0] + 1e-6);
}

bool AnteprimaReport::trova()
{
    const QString cercato = TestoRicerca->text();
    if (cercato.isEmpty())
        return false;
    const int n = report_->numero();
    // from just after the last match; at the start, from the current page
    const int daPagina = trovata_.pagina >= 0 ? trovata_.pagina : std::max(0, paginaCorrente());
    size_t primitiva = trovata_.pagina >= 0 ? size_t(trovata_.primitiva) : 0;
    qsizetype dopo = trovata_.pagina >= 0 ? trovata_.dopo : 0;
    // n+1 passes visit the start page again at the end, from its first primitive, so matches
    // before the resume point are found too; with 3 pages and start page 1 the order is 1, 2, 0,
    // 1.
    for (int giro = 0; giro <= n; ++giro) {
        const int p = (daPagina + giro) % n;
        const auto pagina = report_->pagina(p);
        const auto& prim = pagina->primitive;
        // Only the first pass starts at the saved primitive, and only within that primitive does
        // the search start at dopo.
        for (size_t i = giro == 0 ? primitiva : 0; i < prim.size(); ++i) {
            // Only text primitives are searched, in the form stampato returns.
            const auto* t = std::get_if<TestoPreparato>(&prim[i]);
            if (!t)
                continue;
            const QString testo = t->stampato();
            const qsizetype da = giro == 0 && i == primitiva ? dopo : 0;
            const qsizetype at = testo.indexOf(cercato, da, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            // dopo is at+1 rather than at plus the length, so overlapping occurrences are found:
            // "aa" in "aaa" matches at 0, then at 1. The highlight covers the whole text box.
            trovata_ = {p, int(i), int(at + 1)};
            vista->evidenzia(p, t->riquadro);
            // Refreshes the page box and buttons in case highlighting moved the view to another
            // page.
            aggiornaStato();
            return true;
        }
    }
    return false;
}

void AnteprimaReport::stampa()
{
    QPrinter stampante(QPrinter::HighResolution);  // the default printer, unless the dialog picks another
    // Presets the range to the whole report, so the dialog opens with every page selected.
    stampante.setFromTo(1, report_->numero());
    // A missing dialog or a cancelled one prints nothing.
    if (!dialogoStampa || !dialogoStampa(stampante))
        return;
    // The range comes from the printer: a page range uses its from and to, the current page uses
    // the view's page converted to 1-based, and anything else prints every page.
    int da = 1, a = report_->numero();
    if (stampante.printRange() == QPrinter::PageRange) {
        da = stampante.fromPage();
        a = stampante.toPage();
    } else if (stampante.printRange() == QPrinter::CurrentPage) {
        da = a = paginaCorrente() + 1;
    }
    // An Errore from printing is shown in a message instead of leaving the slot; attesa is held
    // for the whole print.
    try {
        CursoreAttesa attesa;
        StampaReport(*report_, stampante, da, a);
    } catch (const Errore& e) {
        Messaggi::erroreStandard(this, e.testo());
    }
}

void AnteprimaReport::salvaPdf()
{
    // A missing file dialog or an empty name cancels the save.
    const QString file = chiediFilePdf ? chiediFilePdf() : QString();
    if (file.isEmpty())
        return;
    try {
        // The file is checked against protetti inside the try and before anything is written; if
        // the check throws, nothing is written and the error is shown.
        ControlloUscite(protetti).file(file);
        CursoreAttesa attesa;
        ScriviPdf(*report_, file);
    } catch (const Errore& e) {
        Messaggi::erroreStandard(this, e.testo());
    }
}

void AnteprimaReport::esporta(Esportatore& e)
{
    const SceltaEsportazione s = chiediEsportazione ? chiediEsportazione(e) : SceltaEsportazione{};
    // An empty file or page list means cancelled: either dialog was dismissed, or the chosen pages
    // no longer parse.
    if (s.file.isEmpty() || s.pagine.isEmpty())
        return;
    try {
        // The protected-file check runs before the progress dialog exists, so a refused file
        // returns without showing any progress.
        ControlloUscite(protetti).file(s.file);
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
        return;
    }
    // The maximum is the number of chosen pages; with a minimum duration of 300 the dialog appears
    // only when the export takes longer than 300 ms, and being window-modal it blocks only the
    // preview.
    QProgressDialog avanzamento(QStringLiteral("Esportazione in corso..."), QStringLiteral("Annulla"), 0,
                                int(s.pagine.size()), this);
    avanzamento.setWindowTitle(e.nome());
    avanzamento.setWindowModality(Qt::WindowModal);
    avanzamento.setMinimumDuration(300);
    try {
        CursoreAttesa attesa;
        e.esporta(
            *report_, s.file, s.pagine,
            [&](int fatte, int) {
                avanzamento.setValue(fatte);
                return !avanzamento.wasCanceled();
            },
            s.disposizione);
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
    }
}

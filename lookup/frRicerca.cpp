/*
 * Runs a fixed-size cadastral search dialog with two panels, one for the identifier and one for
 * the category, each feeding ricerca_, whose three queries are shown in three grids bound through
 * ModelloDati. Each programmatic showing clears the inputs through FormShow. When Tag is 1,
 * FormShow also fills foglio, numero and subalterno from the Ricerca fields and runs the
 * identifier search at once. The Documenti button follows the owner query ADOQuery3: with Tag 0 it
 * opens the dossier window obtained from fDocumenti for the current owner, and otherwise it closes
 * this dialog. Every close passes through done, which calls ricerca_.chiudi.
 */
#include "frRicerca.h"

#include "Errore.h"
#include "Finestre.h"
#include "Maiuscolo.h"
#include "Messaggi.h"
#include "ModelloDati.h"
#include "dmImmagini.h"
#include "dmTabelle.h"
#include "frDocumenti.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {
// Creates a label as a child of padre at the absolute geometry r. For bold, it copies the label's
// current font and sets only the bold flag, so the other font attributes stay. The returned
// pointer is for further styling; padre owns the label.
QLabel* etichetta(QWidget* padre, const QString& testo, const QRect& r, bool grassetto = false, bool incassata = false)
{
    auto* l = new QLabel(testo, padre);
    l->setGeometry(r);
    if (grassetto) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    if (incassata)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

// Builds one titled input box: the title sits at y 18 and is 10 pixels wider than the field, and
// the field sits at y 34 with height 21, its length capped at caratteri. For example, Sezione lies
// at x 10, is 44 wide and takes 3 characters. The validator is parented to the field, so it goes
// with it.
QLineEdit* casella(QWidget* padre, const char* nome, const QString& titolo, int x, int larghezza, int caratteri)
{
    etichetta(padre, titolo, {x, 18, larghezza + 10, 16});
    auto* e = new QLineEdit(padre);
    e->setObjectName(QLatin1String(nome));
    e->setGeometry(x, 34, larghezza, 21);
    e->setMaxLength(caratteri);
    e->setValidator(new Maiuscolo(e));
    return e;
}
}  // namespace

// ricerca_ is initialised before disponi runs, because the grids built there are bound to its
// queries.
TfRicerca::TfRicerca(TdTabelle& dati, const TdImmagini* immagini, QWidget* parent) : QDialog(parent), ricerca_(dati)
{
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Finestre::caratterePredefinito(this);
    setFixedSize(792, 573);
    // The grids, the button and the connections are all created here, before the handler below can
    // touch Documenti.
    disponi(immagini);
    // Only with owners to show can a dossier be opened.
    connect(&ricerca_.ADOQuery3, &DataSet::datiCambiati, this, [this] {
        // Re-evaluated on every datiCambiati of ADOQuery3; FormShow and disponi also disable the
        // button independently.
        Documenti->setEnabled(ricerca_.ADOQuery3.aperto() && !ricerca_.ADOQuery3.vuoto());
    });
}

void TfRicerca::disponi(const TdImmagini* immagini)
{
    // Alignment shorthands, passed in pairs for each grid column.
    const auto C = Qt::AlignHCenter, R = Qt::AlignRight, L = Qt::AlignLeft;

    Chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    Chiudi->setObjectName(QStringLiteral("Chiudi"));
    Chiudi->setGeometry(8, 8, 75, 25);
    // reject leads to done, so this button also closes the search queries.
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::reject);  // Escape too

    GroupBox1 = new QGroupBox(QStringLiteral("Identificativo catastale"), this);
    GroupBox1->setGeometry(8, 40, 364, 100);
    // The four boxes sit side by side at x 10, 64, 124 and 192 and take 3, 4, 5 and 4 characters:
    // sezione, foglio, numero, subalterno.
    Edit1 = casella(GroupBox1, "Edit1", QStringLiteral("Sezione"), 10, 44, 3);
    Edit2 = casella(GroupBox1, "Edit2", QStringLiteral("Foglio"), 64, 50, 4);
    Edit3 = casella(GroupBox1, "Edit3", QStringLiteral("Numero"), 124, 58, 5);
    Edit4 = casella(GroupBox1, "Edit4", QStringLiteral("Subalt."), 192, 50, 4);
    Button1 = new QPushButton(QStringLiteral("Cerca..."), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(264, 32, 88, 25);
    connect(Button1, &QPushButton::clicked, this, &TfRicerca::Button1Click);
    etichetta(GroupBox1, QStringLiteral(" Quantità "), {10, 68, 70, 20}, true, true);
    // Receives the count returned by cercaIdentificativo; FormShow empties it.
    Quantita1 = etichetta(GroupBox1, QString(), {86, 68, 70, 20});
    Quantita1->setObjectName(QStringLiteral("Quantita1"));

    GroupBox2 = new QGroupBox(QStringLiteral("Categoria catastale"), this);
    GroupBox2->setGeometry(8, 144, 364, 70);
    LabelCategoria = etichetta(GroupBox2, QStringLiteral("Categoria"), {10, 20, 120, 16});
    // Built by hand instead of through casella, because its title is the separate LabelCategoria
    // at y 20 and the box sits lower, at y 38.
    Edit5 = new QLineEdit(GroupBox2);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setGeometry(10, 38, 44, 21);
    Edit5->setMaxLength(3);
    Edit5->setValidator(new Maiuscolo(Edit5));
    Button2 = new QPushButton(QStringLiteral("Cerca..."), GroupBox2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(64, 36, 88, 25);
    connect(Button2, &QPushButton::clicked, this, &TfRicerca::Button2Click);
    etichetta(GroupBox2, QStringLiteral("Quantità"), {170, 20, 80, 18}, true, true)->setAlignment(Qt::AlignCenter);
    etichetta(GroupBox2, QStringLiteral("Sup. totale"), {262, 20, 90, 18}, true, true)->setAlignment(Qt::AlignCenter);
    Quantita2 = etichetta(GroupBox2, QString(), {170, 42, 80, 20});
    Quantita2->setObjectName(QStringLiteral("Quantita2"));
    Superficie2 = etichetta(GroupBox2, QString(), {262, 42, 90, 20});
    Superficie2->setObjectName(QStringLiteral("Superficie2"));
    for (QLabel* l : {Quantita2, Superficie2})
        l->setAlignment(Qt::AlignCenter);

    // Each column entry pairs a field of ADOQuery1 with its header text and a width, followed by
    // its alignments; the model is parented to this dialog.
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(380, 8, 404, 201);
    (new ModelloDati(ricerca_.ADOQuery1,
                     {{QStringLiteral("Immobile"), QStringLiteral("Immobile"), 59, C, C},
                      {QStringLiteral("SezUrbana"), QStringLiteral("Sezione"), 46, C, C},
                      {QStringLiteral("Foglio"), QStringLiteral("Foglio"), 34, C, C},
                      {QStringLiteral("Numero"), QStringLiteral("Numero"), 43, C, C},
                      {QStringLiteral("Denominatore"), QStringLiteral("Denominatore"), 74, C, C},
                      {QStringLiteral("Subalterno"), QStringLiteral("Subalterno"), 57, C, C},
                      {QStringLiteral("Edificialita"), QStringLiteral("Edificialità"), 54, C, C}},
                     this))
        ->collega(DBGrid1);

    // The unit grid spans under both group boxes and shows ADOQuery2 in thirteen columns.
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(8, 216, 705, 201);
    (new ModelloDati(ricerca_.ADOQuery2,
                     {{QStringLiteral("Immobile"), QStringLiteral("Immobile"), 51, C, C},
                      {QStringLiteral("Categoria"), QStringLiteral("Categoria"), 56, C, C},
                      {QStringLiteral("Superficie"), QStringLiteral("Superficie"), 54, R, R},
                      {QStringLiteral("Esito"), QStringLiteral("Esito"), 201, L, L},
                      {QStringLiteral("Lotto"), QStringLiteral("Lotto"), 36, C, C},
                      {QStringLiteral("Edificio"), QStringLiteral("Edificio"), 44, C, C},
                      {QStringLiteral("Scala"), QStringLiteral("Scala"), 36, C, C},
                      {QStringLiteral("Interno1"), QStringLiteral("Interno 1"), 52, C, C},
                      {QStringLiteral("Interno2"), QStringLiteral("Interno 2"), 52, C, C},
                      {QStringLiteral("Piano1"), QStringLiteral("Piano 1"), 46, C, C},
                      {QStringLiteral("Piano2"), QStringLiteral("Piano 2"), 46, C, C},
                      {QStringLiteral("Piano3"), QStringLiteral("Piano 3"), 46, C, C},
                      {QStringLiteral("Piano4"), QStringLiteral("Piano 4"), 46, C, C}},
                     this))
        ->collega(DBGrid2);
    DBGrid2->verticalHeader()->hide();  // no row indicator

    Documenti = new QToolButton(this);
    Documenti->setObjectName(QStringLiteral("Documenti"));
    Documenti->setGeometry(730, 376, 41, 41);
    Documenti->setToolTip(QStringLiteral("Documenti correlati"));
    Documenti->setIconSize(QSize(32, 32));
    // The icon is set only when an image module is given and its list reaches the Documenti index;
    // otherwise the button has no icon.
    if (immagini && TdImmagini::Documenti < immagini->ImageList1.size())
        Documenti->setIcon(immagini->ImageList1[TdImmagini::Documenti]);
    Documenti->setEnabled(false);
    connect(Documenti, &QToolButton::clicked, this, &TfRicerca::DocumentiClick);

    // The owner grid shows ADOQuery3 with the same four columns as the main window's owner list.
    DBGrid3 = new QTableView(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setGeometry(8, 426, 769, 137);
    (new ModelloDati(ricerca_.ADOQuery3,
                     {{QStringLiteral("Denominazione"), QStringLiteral("Denominazione"), 350},
                      {QStringLiteral("NData"), QStringLiteral("Data nasc."), 69, C, C},
                      {QStringLiteral("NComune"), QStringLiteral("Luogo di nascita"), 200},
                      {QStringLiteral("CodFisc"), QStringLiteral("Codice fiscale"), 115, C, C}},
                     this))
        ->collega(DBGrid3);

    // cells clip their text, as every grid of the program does
    for (QTableView* v : {DBGrid1, DBGrid2, DBGrid3})
        v->setTextElideMode(Qt::ElideNone);
    // no default button: Enter presses the focused button only; Escape is "Chiudi"
    Finestre::tastiDeiPulsanti(this);
}

void TfRicerca::showEvent(QShowEvent* e)
{
    // The base handler runs first; only then are spontaneous shows filtered out.
    QDialog::showEvent(e);
    // A restore from minimised is no new showing.
    if (e->spontaneous())
        return;
    // Centring and FormShow repeat on every exec, so each search starts from a cleared form.
    Finestre::centraSulloSchermo(this);
    FormShow();
}

void TfRicerca::FormShow()
{
    // Nothing from a previous exec stays visible: all five inputs and the result labels are
    // emptied.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->clear();
    for (QLabel* l : {LabelCategoria, Quantita1, Quantita2, Superficie2})
        l->clear();
    Documenti->setEnabled(false);
    // Tag 1 means a dossier asked for this search: the identifier is prefilled and searched at
    // once, with sezione left empty. Tag 0 leaves the form empty.
    if (Tag == 1) {
        Edit2->setText(FoglioRicerca);
        Edit3->setText(NumeroRicerca);
        Edit4->setText(SubalternoRicerca);
        Button1Click();
    }
}

void TfRicerca::Button1Click()
{
    try {
        // The four parts go in the order sezione, foglio, numero, subalterno. On an Errore,
        // setText is never reached, so Quantita1 keeps its cleared text and a standard error box
        // reports the message.
        const int n = ricerca_.cercaIdentificativo({Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()});
        Quantita1->setText(QString::number(n));
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
    }
}

void TfRicerca::Button2Click()
{
    try {
        // The count is formatted as a number, while the surface is shown exactly as the returned
        // text.
        const RicercaCatastale::Categoria c = ricerca_.cercaCategoria(Edit5->text());
        Quantita2->setText(QString::number(c.quantita));
        Superficie2->setText(c.superficie);
    } catch (const Errore& err) {
        Messaggi::erroreStandard(this, err.testo());
    }
}

void TfRicerca::DocumentiClick()
{
    // Any non-zero Tag counts as opened from a dossier.
    if (Tag != 0) {
        reject();  // back to the dossier that opened this search
        return;
    }
    const Query& proprietari = ricerca_.ADOQuery3;
    // Nothing happens without a dossier provider or without a current owner row.
    if (!fDocumenti || !proprietari.aperto() || proprietari.vuoto())
        return;
    TfDocumenti* d = nullptr;
    {
        // attesa lives only in this block, so it ends before the modal exec below.
        CursoreAttesa attesa;
        d = fDocumenti();
        // The subject number and the title come from the current row of ADOQuery3.
        d->NumSoggetto = proprietari.intero(u"Soggetto");
        d->setWindowTitle(QStringLiteral("Documenti relativi a ") + proprietari.testo(u"Denominazione") +
                          QStringLiteral(" - ") + proprietari.testo(u"CodFisc"));
    }
    d->Tag = 1;  // its "Ricerca" stays disabled: this window lies underneath
    d->exec();
}

void TfRicerca::done(int r)
{
    // Every way of closing, whether Chiudi, Escape, the reject in DocumentiClick or an accept,
    // ends here, so the search queries are closed before the dialog goes.
    ricerca_.chiudi();
    QDialog::done(r);
}

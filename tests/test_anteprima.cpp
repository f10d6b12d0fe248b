// The report preview (zoom, pages, find, print, PDF, exports, painting only
// what shows), Stampa1 in the main window and "Prospetto" in the dossier.

#include "Ambiente.h"
#include "AnteprimaReport.h"
#include "Esportatore.h"
#include "Pittore.h"
#include "ReportDossier.h"
#include "ReportLettere.h"
#include "DossierSoggetto.h"
#include "CaricaRuolo.h"
#include "ElencoSoggetti.h"
#include "Messaggi.h"
#include "RegistroEsportatori.h"
#include "VistaPagine.h"
#include "dmImmagini.h"
#include "dmTabelle.h"
#include "frDocumenti.h"
#include "frMain.h"

#include <QAction>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// A report of `n` pages, each with a heading "Pagina N" and a few lines.
std::shared_ptr<ReportPreparato> pagine(int n)
{
    // Each page holds 40 texts stacked 6 units apart from y = 10 (the last at 10 + 39·6 = 244) and
    // then one rule. Text 0 is the heading and texts 1 to 39 are the lines, so a test can reach
    // "Riga i" of a page as primitive i, and the rule is always primitive 40.
    auto r = std::make_shared<ReportPreparato>();
    r->titolo = QStringLiteral("Prova");
    r->caratteri.push_back(Carattere());
    for (int p = 1; p <= n; ++p) {
        PaginaPreparata pag;
        for (int i = 0; i < 40; ++i) {
            TestoPreparato t;
            t.riquadro = QRectF(10, 10 + i * 6, 150, 5);
            t.testo = i == 0 ? QStringLiteral("Pagina %1").arg(p) : QStringLiteral("Riga %1 della pagina %2").arg(i).arg(p);
            // The line's length is set to the whole text; a test that replaces a text must set
            // this length again (trovaTraLePagine does), or the line would still cover only the
            // old length.
            t.righe.append({0, quint16(t.testo.size()), 11, float(14 + i * 6), 0});
            pag.primitive.emplace_back(std::move(t));
        }
        pag.primitive.emplace_back(LineaPreparata{QPointF(10, 5), QPointF(200, 5), 0.5f});
        r->pagine.push_back(std::move(pag));
    }
    return r;
}

// Failure gives a marker that contains neither page headings nor lines, so a `contains` check on
// it fails instead of passing by chance; -layout keeps each text on its printed line.
QString pdfInTesto(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext non riuscito>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page `indice` of `r` as the preview shows it at 100 %, cut from the widget.
QImage comeInAnteprima(const std::shared_ptr<const ReportPreparato>& r, int indice)
{
    // The widget is large enough that a page at 96 dpi and zoom 1 (about 794 by 1123 pixels) shows
    // whole, so the cut below holds the full page and not a scrolled part of it.
    VistaPagine v;
    v.resize(1000, 1300);
    v.impostaReport(std::make_shared<const PagineInMemoria>(r));
    v.impostaZoom(1);
    v.vaiAPagina(indice);
    const QImage schermo = v.viewport()->grab().toImage();
    // The grab covers the whole viewport, so only the page's own on-screen rectangle is kept; grey
    // levels make it comparable byte for byte with the poppler raster, which is converted the same
    // way.
    return schermo.copy(v.rettangoloSulloSchermo(indice).toRect()).convertToFormat(QImage::Format_Grayscale8);
}

// The same page of the PDF file written from it, read by poppler at the same resolution.
QImage comeNelPdf(const ReportPreparato& r, int indice, const QString& cartella)
{
    // Every call writes to the same pagina.pdf and pagina.png, overwriting the previous page's.
    // pdftoppm counts pages from 1, hence indice + 1 for both first and last page, and -singlefile
    // names the output without a page suffix. Its result is not checked: if it fails, the image is
    // null and the size comparison in the caller fails.
    const QString pdf = cartella + QStringLiteral("/pagina.pdf");
    ScriviPdf(r, pdf);
    QProcess p;
    const QString n = QString::number(indice + 1);
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), n,
                                         QStringLiteral("-l"), n, QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                         pdf, cartella + QStringLiteral("/pagina")});
    p.waitForFinished(60000);
    return QImage(cartella + QStringLiteral("/pagina.png")).convertToFormat(QImage::Format_Grayscale8);
}

// The ink of `a` that `b` lacks: the dark pixels of `a` (a thin line drawn
// between pixels shows light grey) with no dark pixel of `b` within `raggio`
// pixels (antialiasing and glyph rasterisation differ a little between the
// screen and poppler; a rule or an underline does not).
QImage inchiostroInPiu(const QImage& a, const QImage& b, int raggio, int* quanti)
{
    // `d` starts all white and every pixel of `a` with no match is painted black, so the returned
    // image shows only the extra ink. The count goes out through `quanti`.
    QImage d(a.size(), QImage::Format_Grayscale8);
    d.fill(255);
    *quanti = 0;
    // Dark means a grey level below 192. Points outside the image count as light, so ink at the
    // edge of `a` matches only what `b` has inside its bounds.
    const auto scuro = [](const QImage& i, int x, int y) {
        return x >= 0 && y >= 0 && x < i.width() && y < i.height() && i.constScanLine(y)[x] < 192;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!scuro(a, x, y))
                continue;
            bool trovato = false;
            // With raggio 2 this is a 5 by 5 window, 25 tests at most per dark pixel; both loops
            // stop at the first dark neighbour found.
            for (int dy = -raggio; dy <= raggio && !trovato; ++dy)
                for (int dx = -raggio; dx <= raggio && !trovato; ++dx)
                    trovato = scuro(b, x + dx, y + dy);
            if (!trovato) {
                d.scanLine(y)[x] = 0;
                ++*quanti;
            }
        }
    return d;
}

// It records each call as the file name and then the chosen page numbers, e.g. "x.txt 2,3", and
// reports progress as complete in one step. Every instance has the name "Prova", which is how a
// test registers the same name twice.
class Esportatore0 : public Esportatore {
public:
    QString nome() const override { return QStringLiteral("Prova"); }
    QString filtroFile() const override { return QStringLiteral("Prova (*.txt)"); }
    void esporta(const PagineReport&, const QString& file, const QList<int>& pagine,
                 const AvanzamentoEsportazione& avanzamento, int) override
    {
        QStringList n;
        for (int p : pagine)
            n.append(QString::number(p));
        chiamate.append(file + QLatin1Char(' ') + n.join(QLatin1Char(',')));
        if (avanzamento)
            avanzamento(int(pagine.size()), int(pagine.size()));
    }
    QStringList chiamate;
};

}  // namespace

// Each private slot is one test; init and cleanup run around every one of them.
class TestAnteprima : public QObject {
    Q_OBJECT

    // What a preview showed when it opened; it is closed at once.
    struct Vista {
        QString titolo;
        int pagine = 0;
        QStringList primaPagina;
        double zoom = 0;
        int corrente = -1;
    };
    // `viste` collects what chiudiAnteprima saw. `generazione` is raised in cleanup, so a timer
    // still pending from an earlier test finds a different number and returns without touching a
    // later test's windows.
    QList<Vista> viste;
    int generazione = 0;
    // The preview is modal, so the call that opens it blocks. This must therefore be armed before
    // that call: the zero timer fires inside the preview's own event loop, and while no
    // AnteprimaReport is the active modal widget it arms itself again, up to `tentativi` times.
    // Once found, the preview is recorded and rejected, which ends its loop and lets the test
    // continue.
    void chiudiAnteprima(int tentativi = 500)
    {
        QTimer::singleShot(0, this, [this, tentativi, g = generazione] {
            if (g != generazione)
                return;
            auto* a = qobject_cast<AnteprimaReport*>(QApplication::activeModalWidget());
            if (!a) {
                if (tentativi > 0)
                    chiudiAnteprima(tentativi - 1);
                return;
            }
            // Zoom and current page are read before any user action, so they are the values the
            // preview opened with.
            Vista v{a->windowTitle(), a->vista->report()->numero(), {}, a->vista->zoom(), a->paginaCorrente()};
            for (const Primitiva& x : a->vista->report()->pagina(0)->primitive)
                if (const auto* t = std::get_if<TestoPreparato>(&x))
                    v.primaPagina.append(t->stampato());
            viste.append(v);
            a->reject();
        });
    }

private Q_SLOTS:
    // The tests count boxes through Messaggi::mostrati() and expect the first one of a test to
    // give size 1.
    void init() { Messaggi::simula(true); }
    void cleanup()
    {
        // Emptying the registry matters to esportazioniSoloQuandoRegistrate, which needs a preview
        // with no Esporta action before it registers anything.
        ++generazione;
        viste.clear();
        RegistroEsportatori::svuota();
    }

    void apreAlCentoPerCentoSullaPrimaPagina()
    {
        AnteprimaReport a(pagine(30));
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        QCOMPARE(a.vista->zoom(), 1.0);
        QCOMPARE(a.paginaCorrente(), 0);
        QCOMPARE(a.NumeroPagina->value(), 1);
        QCOMPARE(a.TotalePagine->text().trimmed(), QStringLiteral("di 30"));
        QCOMPARE(a.Zoom->text(), QStringLiteral("100 %"));
        QVERIFY(!a.PaginaPrecedente->isEnabled());
        QVERIFY(a.PaginaSuccessiva->isEnabled());
        QVERIFY(a.windowTitle().endsWith(QStringLiteral("Prova")));
        QVERIFY(a.isModal());
    }

    void dipingeSoloLePagineVisibili()
    {
        // With 2000 pages, painting stays bounded: one or two pages per repaint, and fewer than 20
        // pages in all since the window showed. After jumping to the last page, fewer than 40.
        AnteprimaReport a(pagine(2000));
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        a.vista->viewport()->repaint();
        QVERIFY(a.vista->pagineDipinteUltima() >= 1);
        QVERIFY(a.vista->pagineDipinteUltima() <= 2);
        QVERIFY(a.vista->pagineDipinteTotale() < 20);
        a.UltimaPagina->trigger();
        a.vista->viewport()->repaint();
        QCOMPARE(a.paginaCorrente(), 1999);
        QCOMPARE(a.NumeroPagina->value(), 2000);
        QVERIFY(a.vista->pagineDipinteUltima() <= 2);
        QVERIFY(a.vista->pagineDipinteTotale() < 40);
    }

    void zoomENavigazione()
    {
        AnteprimaReport a(pagine(10));
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        // One step up from 1 gives 1.25; two steps down from there give 0.75, shown in the label
        // as "75 %".
        a.ZoomPiu->trigger();
        QCOMPARE(a.vista->zoom(), 1.25);
        a.ZoomMeno->trigger();
        a.ZoomMeno->trigger();
        QCOMPARE(a.vista->zoom(), 0.75);
        QCOMPARE(a.Zoom->text(), QStringLiteral("75 %"));
        a.PaginaIntera->trigger();
        // the whole page fits the view
        const double pxh = 297 / 25.4 * a.vista->logicalDpiY() * a.vista->zoom();
        QVERIFY(pxh <= a.vista->viewport()->height());
        a.LarghezzaPagina->trigger();
        const double pxw = 210 / 25.4 * a.vista->logicalDpiX() * a.vista->zoom();
        QVERIFY(pxw <= a.vista->viewport()->width());
        // Page width must fit the viewport and leave less than 40 pixels spare, so it is fitted to
        // the width rather than left small.
        QVERIFY(pxw > a.vista->viewport()->width() - 40);

        a.PaginaSuccessiva->trigger();
        QCOMPARE(a.paginaCorrente(), 1);
        // The spin box counts from 1 and the page index from 0, so the value 7 means page 6.
        a.NumeroPagina->setValue(7);
        QCOMPARE(a.paginaCorrente(), 6);
        a.PaginaPrecedente->trigger();
        QCOMPARE(a.paginaCorrente(), 5);
        QCOMPARE(a.NumeroPagina->value(), 6);
        a.UltimaPagina->trigger();
        QCOMPARE(a.paginaCorrente(), 9);
        QVERIFY(!a.PaginaSuccessiva->isEnabled());
        a.PrimaPagina->trigger();
        QCOMPARE(a.paginaCorrente(), 0);
        // a zoom keeps the page in view
        a.NumeroPagina->setValue(4);
        a.ZoomPiu->trigger();
        QCOMPARE(a.paginaCorrente(), 3);
    }

    void trovaTraLePagine()
    {
        auto r = pagine(6);
        // "TARGA" on page 2 and twice in one text of page 5
        std::get<TestoPreparato>(r->pagine[1].primitive[3]).testo = QStringLiteral("una targa");
        std::get<TestoPreparato>(r->pagine[4].primitive[7]).testo = QStringLiteral("TARGA e TARGA");
        for (auto* t : {&std::get<TestoPreparato>(r->pagine[1].primitive[3]), &std::get<TestoPreparato>(r->pagine[4].primitive[7])})
            t->righe[0].lunghezza = quint16(t->testo.size());
        AnteprimaReport a(r);
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        a.TestoRicerca->setText(QStringLiteral("Targa"));
        // One text holding two hits yields two successive results on the same primitive; after the
        // last hit the search starts again from page 1.
        const std::pair<int, int> attesi[] = {{1, 3}, {4, 7}, {4, 7}, {1, 3}};  // round to the first again
        for (const auto& [pagina, primitiva] : attesi) {
            QVERIFY(a.trova());
            QCOMPARE(a.paginaTrovata(), pagina);
            QCOMPARE(a.primitivaTrovata(), primitiva);
            QCOMPARE(a.paginaCorrente(), pagina);  // the match is brought into view
        }
        a.TestoRicerca->setText(QStringLiteral("assente"));
        QVERIFY(!a.trova());
        // trova() itself only returns false, and it is the action that shows the information box.
        a.TrovaSuccessivo->trigger();  // the clerk is told
        QCOMPARE(Messaggi::mostrati().size(), 1);
        QCOMPARE(Messaggi::mostrati().last().titolo, QStringLiteral("Informazione"));
    }

    void stampaEPdf()
    {
        QTemporaryDir dir;
        AnteprimaReport a(pagine(4));
        a.dialogoStampa = [&](QPrinter& p) {
            // what the clerk picks in the dialog: a PDF printer, pages 2 to 3
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(dir.filePath(QStringLiteral("stampa.pdf")));
            p.setPrintRange(QPrinter::PageRange);
            p.setFromTo(2, 3);
            return true;
        };
        a.Stampa->trigger();
        const QString stampato = pdfInTesto(dir.filePath(QStringLiteral("stampa.pdf")));
        QVERIFY2(stampato.contains(QStringLiteral("Pagina 2")) && stampato.contains(QStringLiteral("Pagina 3")),
                 qPrintable(stampato.left(200)));
        QVERIFY(!stampato.contains(QStringLiteral("Pagina 1\n")) && !stampato.contains(QStringLiteral("Pagina 4")));

        a.chiediFilePdf = [&] { return dir.filePath(QStringLiteral("salvato.pdf")); };
        a.SalvaPdf->trigger();
        const QString salvato = pdfInTesto(dir.filePath(QStringLiteral("salvato.pdf")));
        QVERIFY(salvato.contains(QStringLiteral("Riga 39 della pagina 4")));
        // a file that cannot be written is the standard error box
        a.chiediFilePdf = [&] { return dir.filePath(QStringLiteral("manca/salvato.pdf")); };
        a.SalvaPdf->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 1);
        QCOMPARE(Messaggi::mostrati().last().titolo, QStringLiteral("Sorvel"));
        QVERIFY(Messaggi::mostrati().last().testo.contains(QStringLiteral("la cartella \"%1\" non esiste").arg(dir.filePath("manca"))));

        // never over a file the program must not touch, which stays as it was;
        // nor is an export written there
        QFile db(dir.filePath(QStringLiteral("sorvel.mdb")));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write("il database");
        db.close();
        // A protected entry pairs a path with the words the refusal uses. "./sorvel.mdb" is a
        // different spelling of the same file, yet it is still refused, and the message quotes the
        // path as the clerk typed it.
        a.protetti = {{db.fileName(), QStringLiteral("il database del programma")}};
        a.chiediFilePdf = [&] { return dir.filePath(QStringLiteral("./sorvel.mdb")); };
        a.SalvaPdf->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 2);
        QCOMPARE(Messaggi::mostrati().last().testo,
                 QStringLiteral("Non si può scrivere su \"%1\": è il database del programma. Scegliere un altro nome.")
                     .arg(dir.filePath(QStringLiteral("./sorvel.mdb"))));
        // An export aimed at the protected file gives a third box and never reaches the exporter,
        // and the file keeps its bytes.
        auto e = std::make_shared<Esportatore0>();
        RegistroEsportatori::registra(e);
        AnteprimaReport b(pagine(2));
        b.protetti = a.protetti;
        b.chiediEsportazione = [&](const Esportatore&) {
            return AnteprimaReport::SceltaEsportazione{db.fileName(), {1}};
        };
        b.Esporta->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 3);
        QVERIFY(e->chiamate.isEmpty());
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), QByteArray("il database"));
    }

    void esportazioniSoloQuandoRegistrate()
    {
        {
            AnteprimaReport a(pagine(3));
            // With nothing registered the preview has no Esporta action at all, so the action
            // depends on the registry as it is when the preview is built.
            QVERIFY(a.Esporta == nullptr);
        }
        auto e = std::make_shared<Esportatore0>();
        RegistroEsportatori::registra(e);
        // The second registration has the same name and is dropped; the first stays, which is why
        // the export below reaches `e`.
        RegistroEsportatori::registra(std::make_shared<Esportatore0>());  // the same name once
        QCOMPARE(RegistroEsportatori::elenco().size(), 1);
        AnteprimaReport a(pagine(3));
        QVERIFY(a.Esporta != nullptr);
        a.chiediEsportazione = [](const Esportatore&) { return AnteprimaReport::SceltaEsportazione{QStringLiteral("x.txt"), {2, 3}}; };
        a.Esporta->trigger();
        QCOMPARE(e->chiamate, QStringList{QStringLiteral("x.txt 2,3")});
        // An empty choice counts as cancelled, so the exporter is not called again.
        a.chiediEsportazione = [](const Esportatore&) { return AnteprimaReport::SceltaEsportazione{}; };  // cancelled
        a.Esporta->trigger();
        QCOMPARE(e->chiamate.size(), 1);
    }

    // --- the main window and the dossier ---------------------------------------------------------

    void stampaElencoDallaPrimaRiga()
    {
        // The owners are 101 to 103 on units 1 to 3, and each tax code is made of the first three
        // letters of surname and name.
        Ambiente amb;
        amb.codice(QStringLiteral("G479"));
        int i = 0;
        for (const char* n : {"VERDI ANNA", "ROSSI MARIO", "BIANCHI PAOLO"}) {
            const QStringList p = QString::fromLatin1(n).split(QLatin1Char(' '));
            ++i;
            amb.soggetto(QStringLiteral("G479"), i, 100 + i, p[0], p[1], p[0].left(3) + p[1].left(3));
        }
        TdTabelle dati;
        TfMain w;
        dati.DataModuleCreate();
        TdImmagini immagini;
        w.collegaModuli(dati, immagini);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Stampa1->isEnabled());
        QVERIFY(!w.Stampa1->icon().isNull());
        // Typing "ROS" puts the current row at 1, where ROSSI MARIO stands.
        QTest::keyClicks(w.Edit1, QStringLiteral("ROS"));
        QCOMPARE(w.ADOQuery1().rigaCorrente(), 1);
        // Armed before the trigger, because the trigger does not return until the preview is
        // rejected.
        chiudiAnteprima();
        w.Stampa1->trigger();
        QCOMPARE(viste.size(), 1);
        const Vista& v = viste.first();
        QCOMPARE(v.zoom, 1.0);
        QCOMPARE(v.corrente, 0);
        // BIANCHI PAOLO at text 5, together with VERDI ANNA on the same page, shows the list is
        // printed from its first row and not from the current one.
        QCOMPARE(v.primaPagina.mid(5, 1), QStringList{QStringLiteral("BIANCHI PAOLO")});  // from the first row
        QVERIFY(v.primaPagina.contains(QStringLiteral("VERDI ANNA")));
        // Printing leaves the row where the search put it, in both the query and the grid.
        QCOMPARE(w.ADOQuery1().rigaCorrente(), 1);  // the grid's row is where the search left it
        QCOMPARE(w.DBGrid1->currentIndex().row(), 1);
        QVERIFY(Messaggi::mostrati().isEmpty());
    }

    // What the preview paints is what the PDF paints: the letter's pages
    // and the dossier summary, compared pixel for pixel at the same resolution.
    void anteprimaComeIlPdf()
    {
        // The unit, address and roll data feed the letters and the dossier summary compared below;
        // the single roll row gives ROSSI a surface of 50.
        Ambiente amb;
        amb.codice(QStringLiteral("G479"));
        amb.sql(QStringLiteral(
            "UPDATE tParametri SET Nome = 'PESARO', Provincia = 'PESARO E URBINO', Firma = 'Dott. Paolo Bianchi';"
            "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, Superficie, EsitoSup) VALUES "
            "('G479', '', 1, 1, 'A02', 60, '1'), ('G479', '', 2, 1, 'C06', 41, '3');"
            "INSERT INTO tUnImm2 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Foglio, Numero, Subalterno) VALUES "
            "('G479', '', 1, 1, 1, '12', '345', '6');"
            "INSERT INTO tUnImm3 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Toponimo, Denominazione, Civico1) VALUES "
            "('G479', '', 1, 1, 1, 'VIA', 'ROSSINI', '0012'), ('G479', '', 2, 1, 1, 'VIALE', 'TRIESTE', '4')"));
        amb.soggetto(QStringLiteral("G479"), 1, 7, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("RSSMRA"),
                     QStringLiteral("1950-02-01"));
        amb.soggetto(QStringLiteral("G479"), 2, 7, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("RSSMRA"),
                     QStringLiteral("1950-02-01"));
        TdTabelle dati;
        dati.DataModuleCreate();
        Query elenco(dati.ADOConnection1, QStringLiteral("ADOQuery1"));
        ElencoSoggetti::apri(elenco, dati);
        ScriviFileTesto(QStringLiteral("r.txt"), QStringLiteral("     1ROSSI                         MARIO                         "
                                                                "01/02/1950RSSMRA              50VIA GARIBALDI 3"));
        CaricaRuolo(dati, elenco, QStringLiteral("r.txt"));
        auto confronta = [&](const ReportPreparato& prep) {
            auto r = std::make_shared<const ReportPreparato>(prep);
            QVERIFY(r->numeroPagine() >= 1);
            for (int i = 0; i < r->numeroPagine(); ++i) {
                // Each page is rasterised both ways at the same resolution. More than 10 unmatched
                // dark pixels either way, within 2 pixels, fails the page and reports both counts.
                const QImage schermo = comeInAnteprima(r, i), pdf = comeNelPdf(*r, i, amb.dir.path());
                QCOMPARE(schermo.size(), pdf.size());
                int soloSchermo = 0, soloPdf = 0;
                inchiostroInPiu(schermo, pdf, 2, &soloSchermo);
                inchiostroInPiu(pdf, schermo, 2, &soloPdf);
                QVERIFY2(soloSchermo <= 10 && soloPdf <= 10,
                         qPrintable(QStringLiteral("%1, pagina %2: %3 punti solo sullo schermo, %4 solo nel PDF")
                                        .arg(r->titolo)
                                        .arg(i + 1)
                                        .arg(soloSchermo)
                                        .arg(soloPdf)));
            }
        };
        ReportLettere lettera(dati, ReportLettere::Uso::Singola);
        confronta(lettera.preparaSingola(7));
        ReportLettere lettere(dati, ReportLettere::Uso::Tutte);
        confronta(lettere.prepara());
        // the dossier summary, as "Prospetto" prints it and in the hand-off mode
        DossierSoggetto ds(dati);
        ds.apri(7);
        ReportDossier prospetto(dati);
        confronta(prospetto.prepara(ds, 7, QString(), ds.confronta(7, 0)));
        // Hand-off mode: the same summary, compared against a roll surface of 90.
        dati.ModalitaS = true;
        confronta(prospetto.prepara(ds, 7, QStringLiteral("S"), ds.confronta(7, 90)));
    }

    // Run once in normal mode and once in hand-off mode with a roll surface of 90; each time the
    // dossier window prints its summary and the test reads the first page.
    void prospettoDelDossier()
    {
        Ambiente amb;
        amb.codice(QStringLiteral("G479"));
        amb.sql(QStringLiteral(
            "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, Superficie, EsitoSup) VALUES "
            "('G479', '', 1, 1, 'A02', 60, '1'), ('G479', '', 2, 1, 'C06', 41, '3');"
            "INSERT INTO tUnImm3 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Toponimo, Denominazione, Civico1) VALUES "
            "('G479', '', 1, 1, 1, 'VIA', 'ROSSINI', '0012'), ('G479', '', 2, 1, 1, 'VIALE', 'TRIESTE', '4')"));
        amb.soggetto(QStringLiteral("G479"), 1, 7, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("RSSMRA"));
        amb.soggetto(QStringLiteral("G479"), 2, 7, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("RSSMRA"));
        TdTabelle dati;
        dati.DataModuleCreate();
        for (const bool modalitaS : {false, true}) {
            dati.ModalitaS = modalitaS;
            dati.SuperficieRuolo = modalitaS ? 90 : 0;
            TfDocumenti d(dati);
            d.NumSoggetto = 7;
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QVERIFY(d.Prospetto->isEnabled());
            QVERIFY(!d.Prospetto->icon().isNull());
            // Row 1 is picked before printing, so the checks below can see whether printing moved
            // the unit list.
            d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(1, 0));
            QCOMPARE(d.dossier().ADOQuery4.rigaCorrente(), 1);
            viste.clear();
            chiudiAnteprima();
            QTest::mouseClick(d.Prospetto, Qt::LeftButton);
            QCOMPARE(viste.size(), 1);
            const QStringList& t = viste.first().primaPagina;
            QVERIFY(t.contains(QStringLiteral("VIA ROSSINI 12")));
            QVERIFY(t.contains(QStringLiteral("VIALE TRIESTE 4")));
            // The figure is the text that comes right after its label on the page.
            const qsizetype tot = t.indexOf(QStringLiteral("Superficie catastale (calcolata):"));
            QCOMPARE(t.value(tot + 1), d.Totale->text());  // the window's total
            QCOMPARE(t.contains(QStringLiteral("Maggiore superficie accertabile:")), modalitaS);
            if (modalitaS)
                QCOMPARE(t.last(), d.Accertabile->text());  // 81 - 90: -9
            // the unit list is back on the unit the clerk chose, its addresses with it
            QCOMPARE(d.dossier().ADOQuery4.rigaCorrente(), 1);
            QCOMPARE(d.DBGrid1->currentIndex().row(), 1);
            QCOMPARE(d.dossier().ADOQuery2.testo(u"Denominazione"), QStringLiteral("TRIESTE"));
        }
        QVERIFY(Messaggi::mostrati().isEmpty());
    }
};

// Builds the application object that the windows need and runs every private slot of
// TestAnteprima.
QTEST_MAIN(TestAnteprima)
#include "test_anteprima.moc"

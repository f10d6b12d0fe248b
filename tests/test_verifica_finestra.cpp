// The roll verification window: opened by Verifica1 once the roll file was
// found at start, its buttons, "Importa" with the progress bar and the
// standard error box, "Stampa" and "Lettere" in the preview, the spreadsheet
// export it makes available; the owners not in the roll and the summary;
// the dossier's "Lettera".

#include "Ambiente.h"
#include "AnteprimaReport.h"
#include "Esportatore.h"
#include "Messaggi.h"
#include "PannelloRiepilogo.h"
#include "PulsanteFigura.h"
#include "Query.h"
#include "dmImmagini.h"
#include "dmTabelle.h"
#include "RegistroEsportatori.h"
#include "VistaPagine.h"
#include "frDocumenti.h"
#include "frMain.h"
#include "frVerifica.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QLineEdit>
#include <QSpinBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

class TestVerificaFinestra : public QObject {
    Q_OBJECT

    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TdTabelle> dati;
    std::unique_ptr<TdImmagini> immagini;
    std::unique_ptr<TfMain> w;

    QString fileRuolo() const { return amb->dir.filePath(QStringLiteral("xfer/rsutot.txt")); }
    static QString riga(const QString& codice, const QString& cognome, const QString& nome, const QString& nData)
    {
        return codice.rightJustified(6) + cognome.leftJustified(30) + nome.leftJustified(30) + nData.leftJustified(10) +
               QString(16, QLatin1Char(' ')) + QStringLiteral("    70");
    }
    void scriviRuolo(const QStringList& righe)
    {
        ScriviFileTesto(fileRuolo(), righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    QStringList codiciCaricati()
    {
        const auto db = amb->connessione();
        Comando c = db->prepara(QStringLiteral("SELECT Codice, Presente FROM tRsuTot ORDER BY rowid"));
        QStringList r;
        while (c.passo())
            r << c.testo(0) + c.testo(1);
        return r;
    }

    void avvia()
    {
        dati = std::make_unique<TdTabelle>();
        w = std::make_unique<TfMain>();
        dati->DataModuleCreate();
        immagini = std::make_unique<TdImmagini>();
        w->collegaModuli(*dati, *immagini);
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }

    // Runs `fai` on the verification window once Verifica1 has shown it
    // modally; `fai` closes it (or the test fails by timeout).
    void conFinestra(const std::function<void(TfVerifica*)>& fai)
    {
        bool fatto = false;
        std::function<void(int)> prova = [&](int tentativi) {
            auto* v = qobject_cast<TfVerifica*>(QApplication::activeModalWidget());
            if (!v) {
                if (tentativi > 0)
                    QTimer::singleShot(10, this, [&, tentativi] { prova(tentativi - 1); });
                return;
            }
            fai(v);
            fatto = true;
            if (v->isVisible())
                v->reject();
        };
        QTimer::singleShot(0, this, [&] { prova(300); });
        w->Verifica1->trigger();
        QVERIFY(fatto);
    }

    // Runs `fai` on the next preview once it is shown modally, then closes
    // it; returns the texts of its pages joined, or "<nessuna anteprima>".
    // The preview's bar at the window's first size, with the letters' own
    // button: every action a button in view (none in the "»" menu), with its
    // picture and its key.
    static void barraIntera(AnteprimaReport* a)
    {
        QApplication::processEvents();
        const auto* estensione = a->barra->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!estensione || !estensione->isVisible());
        int pulsanti = 0;
        for (QAction* x : a->barra->actions()) {
            if (x->isSeparator() || qobject_cast<QWidgetAction*>(x))
                continue;
            QWidget* b = a->barra->widgetForAction(x);
            QVERIFY2(b && b->isVisible() && a->barra->rect().contains(b->geometry()), qPrintable(x->text()));
            QVERIFY2(!x->icon().isNull(), qPrintable(x->text()));
            QVERIFY2(!x->shortcut().isEmpty(), qPrintable(x->text()));
            QVERIFY2(x->toolTip().contains(x->shortcut().toString(QKeySequence::NativeText)), qPrintable(x->toolTip()));
            ++pulsanti;
        }
        QCOMPARE(pulsanti, 14);  // print, PDF, export, letters, four of zoom, four of pages, find, close
        for (QWidget* w : {static_cast<QWidget*>(a->TestoRicerca), static_cast<QWidget*>(a->NumeroPagina)})
            QVERIFY(w->isVisible() && a->barra->rect().contains(w->geometry()));
    }

    QString conAnteprima(const std::function<void()>& apri, const std::function<void(AnteprimaReport*)>& fai = {})
    {
        QString testo = QStringLiteral("<nessuna anteprima>");
        // the look-outs stop once `apri` has returned: with no preview shown
        // (an error box instead) none of them outlives this call's state
        auto attivo = std::make_shared<bool>(true);
        std::function<void(int)> prova = [&, attivo](int tentativi) {
            if (!*attivo)
                return;
            auto* a = qobject_cast<AnteprimaReport*>(QApplication::activeModalWidget());
            if (!a) {
                if (tentativi > 0)
                    QTimer::singleShot(10, this, [&, attivo, tentativi] {
                        if (*attivo)
                            prova(tentativi - 1);
                    });
                return;
            }
            QStringList t;
            for (int i = 0; i < a->vista->report()->numero(); ++i)
                for (const Primitiva& x : a->vista->report()->pagina(i)->primitive)
                    if (const auto* tp = std::get_if<TestoPreparato>(&x))
                        t.append(tp->stampato());
            testo = t.join(QLatin1Char('|'));
            if (fai)
                fai(a);
            a->reject();
        };
        QTimer::singleShot(0, this, [&, attivo] {
            if (*attivo)
                prova(300);
        });
        apri();
        *attivo = false;
        return testo;
    }

private Q_SLOTS:
    void init()
    {
        Messaggi::simula(true);
        amb = std::make_unique<Ambiente>();
        amb->codice(QStringLiteral("G479"));
        amb->soggetto(QStringLiteral("G479"), 1, 7, QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                      QStringLiteral("RSSMRA50B01G479X"), QStringLiteral("1950-02-01"));
        amb->soggetto(QStringLiteral("G479"), 2, 8, QStringLiteral("BIANCHI"), QStringLiteral("ANNA"),
                      QStringLiteral("BNCNNA60D43G479Z"), QStringLiteral("1960-04-03"));
        amb->sql(QStringLiteral("INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Superficie) VALUES "
                                "('G479', '', 1, 1, 101)"));
        QDir().mkpath(amb->dir.filePath(QStringLiteral("xfer")));
    }
    void cleanup()
    {
        w.reset();
        immagini.reset();
        dati.reset();
        amb.reset();
    }

    void verifica1SeguitoIlFileDelRuolo()
    {
        avvia();
        QVERIFY(!w->Verifica1->isEnabled());
        cleanup();
        init();
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"))});
        avvia();
        QVERIFY(w->Verifica1->isEnabled());
        // the probe is not repeated: a file gone meanwhile leaves the action enabled
        QFile::remove(fileRuolo());
        QVERIFY(w->Verifica1->isEnabled());
    }

    void finestra()
    {
        scriviRuolo({QString()});
        avvia();
        TfVerifica* prima = nullptr;
        conFinestra([&](TfVerifica* v) {
            prima = v;
            QCOMPARE(v->windowTitle(), QStringLiteral("Tabulato di controllo dati metrici"));
            // the first strip as it was, 514 pixels wide; below it the second row and the summary
            QCOMPARE(v->size(), QSize(514, 660));
            QCOMPARE(v->minimumSize(), v->maximumSize());
            QVERIFY(v->isModal());
            QCOMPARE(v->font().pointSize(), 8);
            struct Atteso {
                PulsanteFigura* b;
                const char* testo;
                const char* suggerimento;
                int x;
                bool abilitato;
            } attesi[] = {
                {v->BitBtn1, "Importa", "Importa file per il confronto con i dati catastali", 16, true},
                {v->BitBtn2, "Stampa", "Stampa risultato del confronto con i dati catastali", 120, true},
                {v->BitBtn4, "Lettere", "Stampa lettere di comunicazione", 224, true},
                {v->BitBtn3, "Chiudi", "", 400, true},
                {v->BitBtn5, "Non a ruolo", "Stampa i soggetti non presenti nel ruolo: posizioni da verificare", 120, true},
                {v->BitBtn6, "Riepilogo", "Stampa il riepilogo del confronto", 224, true},
            };
            for (const Atteso& a : attesi) {
                QCOMPARE(a.b->text(), QString::fromUtf8(a.testo));
                QCOMPARE(a.b->toolTip(), QString::fromUtf8(a.suggerimento));
                QCOMPARE(a.b->geometry(), QRect(a.x, a.b == v->BitBtn5 || a.b == v->BitBtn6 ? 80 : 24, 97, 49));
                QCOMPARE(a.b->isEnabled(), a.abilitato);
                QVERIFY(!a.b->icon().isNull());
            }
            // each picture of its own, with a disabled form
            const QImage importa = v->BitBtn1->icon().pixmap(32, 32).toImage();
            QVERIFY(importa != v->BitBtn2->icon().pixmap(32, 32).toImage());
            QVERIFY(v->BitBtn2->icon().pixmap(32, 32, QIcon::Disabled).toImage() !=
                    v->BitBtn2->icon().pixmap(32, 32, QIcon::Normal).toImage());
            // the pressed picture while "Importa" is held down
            QTest::mousePress(v->BitBtn1, Qt::LeftButton);
            QVERIFY(v->BitBtn1->icon().pixmap(32, 32).toImage() != importa);
            QTest::mouseRelease(v->BitBtn1, Qt::LeftButton);  // a click: loads the one empty line
            QCOMPARE(v->BitBtn1->icon().pixmap(32, 32).toImage(), importa);
            QCOMPARE(codiciCaricati(), QStringList{QStringLiteral("*")});

            QVERIFY(!v->ProgressBar1->isVisible());
            QCOMPARE(v->ProgressBar1->geometry(), QRect(0, 660 - 16, 514, 16));
            // keyboard order: Importa, Stampa, Chiudi, Lettere, then the second row
            QCOMPARE(v->BitBtn1->nextInFocusChain(), v->BitBtn2);
            QCOMPARE(v->BitBtn2->nextInFocusChain(), v->BitBtn3);
            QCOMPARE(v->BitBtn3->nextInFocusChain(), v->BitBtn4);
            QCOMPARE(v->BitBtn4->nextInFocusChain(), v->BitBtn5);
            QCOMPARE(v->BitBtn5->nextInFocusChain(), v->BitBtn6);
            // Escape closes, hiding the window
            QTest::keyClick(v, Qt::Key_Escape);
            QVERIFY(!v->isVisible());
        });
        QCOMPARE(w->fVerifica(), prima);
        // the same window the second time; "Chiudi" closes it too
        conFinestra([&](TfVerifica* v) {
            QCOMPARE(v, prima);
            QTest::mouseClick(v->BitBtn3, Qt::LeftButton);
            QVERIFY(!v->isVisible());
        });
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void importa()
    {
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("03/04/1960")),
                     riga(QStringLiteral("2"), QStringLiteral("NERI"), QStringLiteral("PIA"), QString()),
                     riga(QStringLiteral("3"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"))});
        avvia();
        w->ADOQuery1().ultimo();
        conFinestra([&](TfVerifica* v) {
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            QVERIFY(Messaggi::mostrati().isEmpty());
            QCOMPARE(v->ProgressBar1->maximum(), QFileInfo(fileRuolo()).size());  // the file is read once, by bytes
            QVERIFY(!v->ProgressBar1->isVisible());
            QVERIFY(!QGuiApplication::overrideCursor());
            QVERIFY(v->isVisible());
        });
        QCOMPARE(codiciCaricati(), (QStringList{QStringLiteral("1"), QStringLiteral("2*"), QStringLiteral("3")}));
        // the owner list stands on its first row, and its grid shows it
        QCOMPARE(w->ADOQuery1().rigaCorrente(), 0);
        QCOMPARE(w->DBGrid1->currentIndex().row(), 0);

        // a bad line: the standard error box names it; the previous load stays
        scriviRuolo({riga(QStringLiteral("4"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950")),
                     riga(QStringLiteral("5x"), QStringLiteral("NERI"), QStringLiteral("PIA"), QString())});
        w->ADOQuery1().ultimo();
        conFinestra([&](TfVerifica* v) {
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            QCOMPARE(Messaggi::mostrati().size(), 1);
            QCOMPARE(Messaggi::mostrati()[0].titolo, QStringLiteral("Sorvel"));
            const QString testo = Messaggi::mostrati()[0].testo;
            QVERIFY2(testo.startsWith(QStringLiteral("Riga 2: ")) && testo.contains(QStringLiteral("'    5x'")) &&
                         testo.contains(QStringLiteral("Codice")) && testo.endsWith(QLatin1Char('.')),
                     qPrintable(testo));
            QVERIFY(!v->ProgressBar1->isVisible());
            QVERIFY(!QGuiApplication::overrideCursor());
        });
        QCOMPARE(codiciCaricati(), (QStringList{QStringLiteral("1"), QStringLiteral("2*"), QStringLiteral("3")}));
        QCOMPARE(w->ADOQuery1().rigaCorrente(), 0);
        QCOMPARE(w->DBGrid1->currentIndex().row(), 0);
    }

    // The summary when the window shows a loaded roll and after every load:
    // the figures, the charts' bars; the owners not in the roll in the
    // preview; on a database made before tRsuTot kept the owners, the box
    // says how to get them and the summary says they are not known.
    void riepilogoENonARuolo()
    {
        // ROSSI found by name (101 m², 70 declared: 11 to assess), NERI not found; BIANCHI owns a unit, not in the roll
        amb->sql(QStringLiteral("INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Categoria, Superficie) VALUES "
                                "('G479', '', 2, 1, 'A03', 50)"));
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950")),
                     riga(QStringLiteral("2"), QStringLiteral("NERI"), QStringLiteral("PIA"), QString())});
        avvia();
        conFinestra([&](TfVerifica* v) {
            QCOMPARE(v->Riepilogo->cifre().join(QLatin1Char('|')),
                     QStringLiteral("Nessun ruolo caricato: \"Importa\" carica il ruolo e lo confronta con i dati catastali."));
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            const QStringList cifre = v->Riepilogo->cifre();
            QVERIFY2(cifre.contains(QStringLiteral("Righe del ruolo: 2")), qPrintable(cifre.join(QLatin1Char('|'))));
            QVERIFY(cifre.contains(QStringLiteral("Trovate per nome e data di nascita: 1")));
            QVERIFY(cifre.contains(QStringLiteral("Non trovate: 1")));
            QVERIFY(cifre.contains(QStringLiteral("Trovate e sotto l'80% (lettere da inviare): 1, superficie accertabile 11 m²")));
            QVERIFY(cifre.contains(QStringLiteral("Soggetti non presenti nel ruolo: 1, con 1 unità e 50 m² di superficie catastale")));
            // the charts: a bar per outcome, ROSSI's 11 m² in the band 11-25
            auto valori = [](QChartView* g) {
                QMap<QString, qreal> m;
                for (QAbstractSeries* s : g->chart()->series())
                    for (QBarSet* b : static_cast<QAbstractBarSeries*>(s)->barSets())
                        m[b->label()] = b->sum();
                return m;
            };
            const auto esiti = valori(v->Riepilogo->GraficoEsiti);
            QCOMPARE(esiti.value(QStringLiteral("In regola")), 0.0);
            QCOMPARE(esiti.value(QStringLiteral("Sotto l'80%")), 1.0);
            QCOMPARE(esiti.value(QStringLiteral("Non trovate")), 1.0);
            QCOMPARE(valori(v->Riepilogo->GraficoFasce).value(QStringLiteral("11-25")), 11.0);

            const QString assenti = conAnteprima([&] { QTest::mouseClick(v->BitBtn5, Qt::LeftButton); });
            QVERIFY2(assenti.contains(QStringLiteral("Soggetti non presenti nel ruolo")) &&
                         assenti.contains(QStringLiteral("BIANCHI ANNA")) && !assenti.contains(QStringLiteral("ROSSI MARIO")),
                     qPrintable(assenti));
            const QString pagina = conAnteprima([&] { QTest::mouseClick(v->BitBtn6, Qt::LeftButton); });
            QVERIFY2(pagina.contains(QStringLiteral("Riepilogo del confronto con il ruolo")) &&
                         pagina.contains(QStringLiteral("1, con 1 unità e 50 m² di superficie catastale")),
                     qPrintable(pagina));
            QVERIFY(Messaggi::mostrati().isEmpty());
        });

        // a database made before the added columns: the list says what to do
        cleanup();
        init();
        amb->sql(QStringLiteral("ALTER TABLE tRsuTot DROP COLUMN Soggetto"));
        amb->sql(QStringLiteral("ALTER TABLE tRsuTot DROP COLUMN Trovato"));
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"))});
        avvia();
        conFinestra([&](TfVerifica* v) {
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            QVERIFY(Messaggi::mostrati().isEmpty());
            const QStringList cifre = v->Riepilogo->cifre();
            QVERIFY2(cifre.last().startsWith(QStringLiteral("Soggetti non presenti nel ruolo: non disponibile.")),
                     qPrintable(cifre.join(QLatin1Char('|'))));
            QCOMPARE(conAnteprima([&] { QTest::mouseClick(v->BitBtn5, Qt::LeftButton); }),
                     QStringLiteral("<nessuna anteprima>"));
            QCOMPARE(Messaggi::mostrati().size(), 1);
            QVERIFY2(Messaggi::mostrati()[0].testo.contains(QStringLiteral("copiare il database in uno nuovo")),
                     qPrintable(Messaggi::mostrati()[0].testo));
        });
    }

    void stampaDopoUnNuovoCaricamento()
    {
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"))});
        avvia();
        conFinestra([&](TfVerifica* v) {
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            const QString prima = conAnteprima([&] { QTest::mouseClick(v->BitBtn2, Qt::LeftButton); });
            QVERIFY2(prima.contains(QStringLiteral("ROSSI MARIO")), qPrintable(prima));
            scriviRuolo({riga(QStringLiteral("2"), QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("03/04/1960"))});
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            const QString dopo = conAnteprima([&] { QTest::mouseClick(v->BitBtn2, Qt::LeftButton); });
            QVERIFY2(dopo.contains(QStringLiteral("BIANCHI ANNA")) && !dopo.contains(QStringLiteral("ROSSI MARIO")),
                     qPrintable(dopo));
            QVERIFY(Messaggi::mostrati().isEmpty());
            QVERIFY(!QGuiApplication::overrideCursor());
        });
    }

    // No preview offers an export before the verification window exists;
    // every preview offers the spreadsheet from its first opening on.
    void foglioDiCalcoloDallaPrimaApertura()
    {
        RegistroEsportatori::svuota();
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"))});
        avvia();
        bool offerta = true;
        conAnteprima([&] { w->Stampa1->trigger(); }, [&](AnteprimaReport* a) { offerta = a->Esporta != nullptr; });
        QVERIFY(!offerta);
        conFinestra([&](TfVerifica* v) {
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            // from the listing's own preview: the chosen pages into an XLSX file
            conAnteprima([&] { QTest::mouseClick(v->BitBtn2, Qt::LeftButton); },
                         [&](AnteprimaReport* a) {
                             QVERIFY(a->Esporta != nullptr);
                             a->chiediEsportazione = [&](const Esportatore&) {
                                 return AnteprimaReport::SceltaEsportazione{
                                     amb->dir.filePath(QStringLiteral("tabulato.xlsx")), {1}};
                             };
                             a->Esporta->trigger();
                         });
        });
        QVERIFY(QFileInfo(amb->dir.filePath(QStringLiteral("tabulato.xlsx"))).size() > 0);
        QString nome;
        conAnteprima([&] { w->Stampa1->trigger(); }, [&](AnteprimaReport* a) {
            nome = a->Esporta ? a->Esporta->toolTip() : QString();
        });
        QCOMPARE(nome, QStringLiteral("Esporta il report: Foglio di calcolo Excel (Ctrl+E)"));
        QVERIFY(Messaggi::mostrati().isEmpty());
    }

    void lettereEunFilePerContribuente()
    {
        // ROSSI: 101 m², 70 declared: 81 and 11, a letter; BIANCHI has no surface: none
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950")),
                     riga(QStringLiteral("2"), QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("03/04/1960"))});
        avvia();
        const QString cartella = amb->dir.filePath(QStringLiteral("pec"));
        conFinestra([&](TfVerifica* v) {
            QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
            v->chiediCartellaLettere = [&](QWidget*) { return cartella; };
            const QString t = conAnteprima([&] { QTest::mouseClick(v->BitBtn4, Qt::LeftButton); },
                                           [&](AnteprimaReport* a) {
                                               auto* salva = a->findChild<QAction*>(QStringLiteral("SalvaLettere"));
                                               QVERIFY(salva && salva->isEnabled());
                                               QCOMPARE(salva->text(), QStringLiteral("Salva una lettera per contribuente..."));
                                               barraIntera(a);
                                               salva->trigger();
                                           });
            QVERIFY2(t.contains(QStringLiteral("ROSSI MARIO")) && !t.contains(QStringLiteral("BIANCHI ANNA")), qPrintable(t));
            QVERIFY(!v->frxReport2().AQSoggetto.aperto());  // open only while the letters are prepared
        });
        // the letter and its register, and a word to the clerk of what is where
        QCOMPARE(QDir(cartella).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("1-ROSSI MARIO.pdf"), QStringLiteral("elenco.csv"), QStringLiteral("elenco.xlsx")}));
        QCOMPARE(Messaggi::mostrati().size(), 1);
        QCOMPARE(Messaggi::mostrati().first().testo,
                 QStringLiteral("1 lettera in \"%1\".\nRegistro delle lettere: elenco.csv e elenco.xlsx.")
                     .arg(QDir::toNativeSeparators(cartella)));
    }

    // "Lettera" prints the dossier's own owner, also when the cadastral
    // search opened the dossier and the owner list stands on someone else.
    void letteraDelDossier()
    {
        scriviRuolo({riga(QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"))});
        avvia();
        conFinestra([&](TfVerifica* v) { QTest::mouseClick(v->BitBtn1, Qt::LeftButton); });
        QVERIFY(w->ADOQuery1().Locate(QStringLiteral("Denominazione"), {QStringLiteral("BIANCHI")},
                                      {.ignoraMaiuscole = true, .chiaveParziale = true}));
        TfDocumenti d(*dati, w.get());
        d.NumSoggetto = 7;
        d.Tag = 1;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.Lettera->isEnabled());
        QVERIFY(!d.Lettera->icon().isNull());
        const QString t = conAnteprima([&] { QTest::mouseClick(d.Lettera, Qt::LeftButton); });
        QVERIFY2(t.contains(QStringLiteral("Sig. ROSSI MARIO")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("Maggiore superficie accertabile:|11")));
        QVERIFY(Messaggi::mostrati().isEmpty());
    }
};

QTEST_MAIN(TestVerificaFinestra)
#include "test_verifica_finestra.moc"

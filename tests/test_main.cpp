// The main window: owner list, incremental search, keyboard rules, refresh
// after new parameters, the roll-file probe.

#include "Ambiente.h"
#include "Query.h"
#include "dmImmagini.h"
#include "dmTabelle.h"
#include "Messaggi.h"
#include "frMain.h"
#include "frDocumenti.h"
#include "GrigliaAmbienti.h"

#include "Errore.h"
#include "FileTesto.h"

#include <QAction>
#include <QScreen>
#include <QShowEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// Qt Test suite that drives the main window TfMain against a fixture database built by Ambiente,
// with Messaggi simulated so that message boxes are recorded in mostrati() rather than shown. init
// seeds municipality G479 with six owner rows (ROSSI MARIO twice, on one owner number) plus one
// owner of H501. Each test then builds the data module, the window and the images module, either
// through avvia or by repeating its steps with ModalitaS set first. The tests then exercise the
// search boxes, navigation, dossier dialogs, import and the roll-file probe. Dossier dialogs run
// modally, so chiudiDossier must be queued before the action that opens one. It records what the
// dialog showed in dossierVisti and closes it, and cleanup bumps generazione so that closers left
// over from an earlier test do nothing.
class TestMain : public QObject {
    Q_OBJECT

    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TdTabelle> dati;
    std::unique_ptr<TdImmagini> immagini;
    std::unique_ptr<TfMain> w;

    // Name of the owner under the list's cursor; the tests use it to check where searches and
    // navigation left the cursor.
    QString soggetto() const { return w->ADOQuery1().testo(u"Denominazione"); }

    // What a dossier showed when it opened; it is closed at once.
    struct Visto {
        // Copied from the dialog's NumSoggetto; -1 stays only if no dialog was seen.
        qint64 soggetto = -1;
        QString titolo;
        bool ruoloVisibile = false;
        QString ruolo, totale, accertabile;
        // Row count of the dossier's ADOQuery4, compared against the units seeded for that owner.
        int unita = 0;
    };
    QList<Visto> dossierVisti;
    int generazione = 0;  // a new test drops the closers still waiting
    // Posts a zero-delay timer that looks for a TfDocumenti as the active modal widget. If there
    // is none yet, it queues itself again, up to tentativi times. The timer fires inside the
    // dialog's own modal loop, so the call must come before the action that opens the dialog, or
    // the test would block. Once found, the dialog's state is appended to dossierVisti and
    // reject() ends the modal run.
    void chiudiDossier(int tentativi = 500)
    {
        // g is captured by value, so a closer queued before cleanup sees a different generazione
        // and returns without touching the next test's windows.
        QTimer::singleShot(0, this, [this, tentativi, g = generazione] {
            if (g != generazione)
                return;
            auto* d = qobject_cast<TfDocumenti*>(QApplication::activeModalWidget());
            if (!d) {
                if (tentativi > 0)
                    chiudiDossier(tentativi - 1);  // not shown yet
                return;
            }
            dossierVisti.append({d->NumSoggetto, d->windowTitle(), d->PannelloRuolo->isVisibleTo(d),
                                 d->Ruolo->text(), d->Totale->text(), d->Accertabile->text(),
                                 d->dossier().ADOQuery4.righe()});
            d->reject();
        });
    }

    // The order matters: the data module object and the window exist before DataModuleCreate opens
    // the tables, and collegaModuli needs both modules. The window must be active for the focus
    // and key tests. Any recorded message is logged before the check fails, so the cause is
    // visible in the output.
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
        for (const auto& m : Messaggi::mostrati())
            qWarning() << "messaggio:" << m.titolo << m.testo;
        QVERIFY(Messaggi::mostrati().isEmpty());
    }

private Q_SLOTS:
    void init()
    {
        // Simulated mode is what lets later checks read the boxes from Messaggi::mostrati().
        Messaggi::simula(true);
        amb = std::make_unique<Ambiente>();
        amb->codice(QStringLiteral("G479"));
        int i = 0;
        // The running i is the unit number, 1 to 6. Each tax code is three letters of surname,
        // three of name and "70", e.g. ROSSINI GINO gives ROSGIN70.
        for (const char* n : {"VERDI ANNA", "ROSSI MARIO", "ROSA LUCIA", "BIANCHI PAOLO", "ROSSINI GINO", "ROSSI MARIO"}) {
            const QStringList p = QString::fromLatin1(n).split(QLatin1Char(' '));
            // the same owner on two units is one row of the list
            const int sogg = QString::fromLatin1(n) == QLatin1String("ROSSI MARIO") ? 7 : 100 + i;
            amb->soggetto(QStringLiteral("G479"), ++i, sogg, p[0], p[1], p[0].left(3) + p[1].left(3) + QStringLiteral("70"));
        }
        // An owner of another municipality that the G479 list must leave out.
        amb->soggetto(QStringLiteral("H501"), 50, 500, QStringLiteral("ROMANI"), QStringLiteral("ADA"), QStringLiteral("RMNADA"));
    }
    void cleanup()
    {
        // Bumped first, so closers still queued from this test become no-ops. The window is then
        // reset before the modules it was linked to.
        ++generazione;
        dossierVisti.clear();
        w.reset();
        immagini.reset();
        dati.reset();
        amb.reset();
    }

    void elencoEGriglia()
    {
        avvia();
        QCOMPARE(w->windowTitle(), QStringLiteral("Gestione dati Agenzia del Territorio"));
        // Five distinct owners in name order: BIANCHI PAOLO, ROSA LUCIA, ROSSI MARIO, ROSSINI
        // GINO, VERDI ANNA; the cursor starts on the first.
        QCOMPARE(w->ADOQuery1().righe(), 5);  // Rome's owner is filtered out
        QCOMPARE(w->ADOQuery1().rigaCorrente(), 0);
        QCOMPARE(soggetto(), QStringLiteral("BIANCHI PAOLO"));
        auto* m = w->DBGrid1->model();
        QCOMPARE(m->columnCount(), 4);
        const QStringList titoli{QStringLiteral("Denominazione"), QStringLiteral("Data nasc."),
                                 QStringLiteral("Luogo di nascita"), QStringLiteral("Codice fiscale")};
        const int larghezze[] = {350, 69, 200, 115};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titoli[c]);
            QCOMPARE(w->DBGrid1->columnWidth(c), larghezze[c]);
        }
        // Birth date and place come from the fixture's owner rows; the place is trimmed because
        // the cell may carry padding.
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("02/01/1970"));
        QCOMPARE(m->index(0, 2).data().toString().trimmed(), QStringLiteral("ROMA"));
        QVERIFY(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);
        QVERIFY(!w->Verifica1->isEnabled());
        QVERIFY(w->DataSetFirst1->isEnabled());
    }

    void ricercaPerNome()
    {
        avvia();
        // Each key re-searches on the prefix typed so far. "ROS" lands on the first name in order
        // that starts with it, ROSA LUCIA, and "ROSS" then moves to ROSSI MARIO.
        QTest::keyClicks(w->Edit1, QStringLiteral("ros"));
        QCOMPARE(w->Edit1->text(), QStringLiteral("ROS"));  // forced upper case
        QCOMPARE(soggetto(), QStringLiteral("ROSA LUCIA"));
        QCOMPARE(w->DBGrid1->currentIndex().row(), w->ADOQuery1().rigaCorrente());
        QTest::keyClicks(w->Edit1, QStringLiteral("s"));
        QCOMPARE(soggetto(), QStringLiteral("ROSSI MARIO"));
        QTest::keyClicks(w->Edit1, QStringLiteral("Z"));  // matches nothing: the cursor stays
        QCOMPARE(soggetto(), QStringLiteral("ROSSI MARIO"));
        // Emptying the box puts the cursor back on the first row.
        w->Edit1->clear();
        QCOMPARE(w->ADOQuery1().rigaCorrente(), 0);
        QTest::keyClicks(w->Edit1, QStringLiteral("ROM"));  // ROMANI is another municipality's owner
        // "R" and "RO" matched ROSA LUCIA, and "ROM" matches no G479 owner, so the cursor stays
        // where "RO" left it.
        QCOMPARE(soggetto(), QStringLiteral("ROSA LUCIA"));  // where "RO" had left the cursor
    }

    void ricercaPerCodiceFiscale()
    {
        avvia();
        w->Edit1->setFocus();
        QTest::keyClicks(w->Edit1, QStringLiteral("VER"));
        QCOMPARE(soggetto(), QStringLiteral("VERDI ANNA"));
        // QTRY is used because the box is cleared in response to the focus change, which may be
        // delivered after this call returns.
        w->Edit2->setFocus();  // entering the tax-code box empties the name box
        QTRY_COMPARE(w->Edit1->text(), QString());
        QCOMPARE(w->ADOQuery1().rigaCorrente(), 0);
        // The tax-code search works on lower-case input as well: "rosmar" finds ROSMAR70, owned by
        // ROSSI MARIO.
        QTest::keyClicks(w->Edit2, QStringLiteral("rosmar"));
        QCOMPARE(soggetto(), QStringLiteral("ROSSI MARIO"));
        w->Edit1->setFocus();
        QTRY_COMPARE(w->Edit2->text(), QString());
    }

    // A printable key pressed in the grid starts a name search. Focus moves to Edit1 holding that
    // character, with the caret after it, and the tax-code box is emptied.
    void unCarattereNellaGrigliaCercaPerNome()
    {
        avvia();
        w->Edit2->setFocus();
        QTest::keyClicks(w->Edit2, QStringLiteral("BIA"));
        w->DBGrid1->setFocus();
        QTRY_VERIFY(w->DBGrid1->hasFocus());
        QTest::keyClick(w->DBGrid1, Qt::Key_V, Qt::NoModifier);
        QTRY_VERIFY(w->Edit1->hasFocus());
        QCOMPARE(w->Edit1->text(), QStringLiteral("V"));
        QCOMPARE(w->Edit1->cursorPosition(), 1);
        QCOMPARE(w->Edit2->text(), QString());
        QCOMPARE(soggetto(), QStringLiteral("VERDI ANNA"));
    }

    void invioApreIDocumenti()
    {
        avvia();
        w->Edit1->setFocus();
        QTest::keyClicks(w->Edit1, QStringLiteral("ROSSIN"));
        chiudiDossier();
        // Return in the name box opens the dossier of the current owner, ROSSINI GINO (104),
        // through the closer queued just before.
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        // The main window is made active again after the modal dialog closes, so the grid can take
        // focus for the keypad Enter test.
        QApplication::setActiveWindow(w.get());
        w->DBGrid1->setFocus();
        QTRY_VERIFY(w->DBGrid1->hasFocus());
        w->DataSetFirst1->trigger();
        chiudiDossier();
        // Keypad Enter in the grid opens the dossier as Return does; after DataSetFirst1 the owner
        // is BIANCHI PAOLO.
        QTest::keyClick(w->DBGrid1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(dossierVisti.size(), 2);
        QCOMPARE(dossierVisti[0].soggetto, qint64(104));
        // The caption is name, birth date and tax code, joined by " - ".
        QCOMPARE(dossierVisti[0].titolo, QStringLiteral("Documenti relativi a ROSSINI GINO - 02/01/1970 - ROSGIN70"));
        QCOMPARE(dossierVisti[1].titolo, QStringLiteral("Documenti relativi a BIANCHI PAOLO - 02/01/1970 - BIAPAO70"));
        TfDocumenti* primo = w->fDocumenti();
        chiudiDossier();
        w->Documenti1->trigger();
        // Documenti1 opens the same TfDocumenti that the key presses created.
        QCOMPARE(w->fDocumenti(), primo);  // one window, reused
    }

    void dossierRuoloERicerca()
    {
        // units of owner 7 (ROSSI MARIO): 60 and 41 m²
        amb->sql(QStringLiteral("INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Superficie) VALUES "
                                "('G479', '', 2, 1, 60), ('G479', '', 6, 1, 41)"));
        // Owner 7's two units give Totale 60 + 41 = 101 and two rows in ADOQuery4.
        avvia();
        QVERIFY(w->ADOQuery1().Locate(QStringLiteral("Soggetto"), {7}));
        chiudiDossier();
        w->Documenti1->trigger();
        QCOMPARE(dossierVisti.size(), 1);
        QCOMPARE(dossierVisti[0].totale, QStringLiteral("101"));
        QCOMPARE(dossierVisti[0].unita, 2);
        QVERIFY(!dossierVisti[0].ruoloVisibile);  // not the hand-off mode
        TfDocumenti* d = w->fDocumenti();
        // Tag 0 enables the Ricerca control and tag 1 disables it; the dialog is shown for each
        // value because the check is made after show.
        for (int tag : {0, 1}) {
            d->Tag = tag;
            d->show();
            QCOMPARE(d->Ricerca->isEnabled(), tag == 0);
            d->hide();
        }
        // an empty list: owner 0, a caption with the separators only
        amb->codice(QStringLiteral("Z999"));
        // The parameters table is closed and reopened so that the new code Z999 is read before
        // AggiornaDopoParametri rebuilds the list.
        dati->tParametri.chiudi();
        dati->tParametri.apri();
        w->AggiornaDopoParametri();
        chiudiDossier();
        w->Documenti1->trigger();
        // With no owner under the cursor the dossier gets owner 0, and the caption keeps only its
        // separators.
        QCOMPARE(dossierVisti[1].soggetto, qint64(0));
        QCOMPARE(dossierVisti[1].titolo, QStringLiteral("Documenti relativi a  -  - "));
        QCOMPARE(dossierVisti[1].unita, 0);
    }

    void grigliaAmbienti()
    {
        // Unit 2 (owner 7) gets five rooms A, B, G, C, D; room G has no heights and D has zero
        // heights.
        amb->sql(QStringLiteral("INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Superficie) VALUES ('G479', '', 2, 1, 60);"
                                "INSERT INTO tUnImm4 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Ambiente, SupAmbiente, Altezza, MaxAltezza) VALUES "
                                "('G479', '', 2, 1, 1, 'A', 40, 270, 300), ('G479', '', 2, 1, 2, 'B', 10, 250, 250),"
                                "('G479', '', 2, 1, 3, 'G', 5, NULL, NULL), ('G479', '', 2, 1, 4, 'C', 3, 200, 200),"
                                "('G479', '', 2, 1, 5, 'D', 2, 0, 0)"));
        avvia();
        auto* d = new TfDocumenti(*dati, w.get());
        d->NumSoggetto = 7;
        d->show();
        GrigliaAmbienti* g = d->DBCtrlGrid1;
        // Each panel shows room surface, height, maximum height and then a description; A's
        // description starts with "A) Vani", and G has none.
        QCOMPARE(g->testiPannello(0).mid(0, 3), (QStringList{QStringLiteral("40"), QStringLiteral("270"), QStringLiteral("300")}));
        QVERIFY(g->testiPannello(0)[3].startsWith(QStringLiteral("A) Vani")));
        QCOMPARE(g->testiPannello(2)[3], QString());  // G: no description
        QVERIFY(g->pannelloSelezionato(0));
        // Panel 3 holds row 3 of the rooms query, and the first panel is selected when the dialog
        // opens.
        QCOMPARE(g->rigaPannello(3), 3);
        // the fifth room brings the next row of panels
        d->dossier().ADOQuery3.ultimo();
        QCOMPARE(g->rigaPannello(2), 4);
        QVERIFY(g->pannelloSelezionato(2));
        QCOMPARE(g->rigaPannello(3), -1);
        delete d;
    }

    void modalitaRichiesta()
    {
        auto scrivi = [&](const QString& cognome, const QString& nome, const QString& data, const QString& cf,
                          const QString& sup) {
            // One fixed-width request line: surname 30, name 30, date 10, tax code 16, then the
            // declared surface and CRLF.
            ScriviFileTesto(amb->dir.filePath(QStringLiteral("xfer/rsuter.txt")), cognome.leftJustified(30) + nome.leftJustified(30) + data.leftJustified(10) +
                                      cf.leftJustified(16) + sup + QStringLiteral("\r\n"));
        };
        struct Caso {
            const char* descrizione;
            bool richiesta;
            QString cognome, nome, data, cf, sup;
            // Owner number the hand-off dossier must show, or -1 when none may open.
            qint64 soggetto;  // -1: no dossier
            // Whether terminaApplicazione must have been called by the time show() returns.
            bool termina;
        } casi[] = {
            {"per nome e data", true, QStringLiteral("rossi"), QStringLiteral("mario"), QStringLiteral("02/01/1970"), {},
             QStringLiteral("   120"), 7, true},
            {"per codice fiscale", true, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("03/01/1970"),
             QStringLiteral("VERANN70"), QStringLiteral("120   "), 100, true},
            {"nessuno: il programma finisce", true, QStringLiteral("NESSUNO"), {}, {}, QStringLiteral("ZZZ"), {}, -1, true},
            {"nessuna richiesta: uso normale", false, {}, {}, {}, {}, {}, -1, false},
        };
        // Each case rebuilds the fixture with cleanup and init, so one case's request file and
        // state cannot leak into the next. The last case leaves its window alive for the checks
        // after the loop.
        for (const Caso& c : casi) {
            cleanup();
            init();
            QDir().mkpath(amb->dir.filePath(QStringLiteral("xfer")));
            if (c.richiesta)
                scrivi(c.cognome, c.nome, c.data, c.cf, c.sup);
            dossierVisti.clear();
            bool terminato = false;
            dati = std::make_unique<TdTabelle>();
            w = std::make_unique<TfMain>();
            // ModalitaS is set before DataModuleCreate, as in the hand-off setup.
            dati->ModalitaS = true;
            dati->DataModuleCreate();
            immagini = std::make_unique<TdImmagini>();
            w->collegaModuli(*dati, *immagini);
            // Records the end of the program instead of quitting, so the loop can go on.
            w->terminaApplicazione = [&] { terminato = true; };
            // Queued before show(), because in this mode show() itself runs the dossier modally
            // and, per the check below, termination has happened by the time it returns.
            chiudiDossier();
            w->show();
            QCOMPARE(terminato, c.termina);
            if (c.soggetto < 0) {
                QVERIFY2(dossierVisti.isEmpty(), c.descrizione);
                continue;
            }
            QCOMPARE(dossierVisti.size(), 1);
            QCOMPARE(dossierVisti[0].soggetto, c.soggetto);
            QVERIFY(dossierVisti[0].ruoloVisibile);
            // The first case matches owner 7 by lower-case name and date, with a right-aligned "
            // 120" read as 120. The second case matches owner 100 by tax code although the date
            // fits nobody, and its left-aligned "120   " shows as 0.
            QCOMPARE(dossierVisti[0].ruolo, QString::number(c.sup.startsWith(QLatin1Char(' ')) ? 120 : 0));
        }
        // without a request the dossiers still show the roll panel, declared surface 0
        QVERIFY(w->ADOQuery1().Locate(QStringLiteral("Soggetto"), {7}));
        chiudiDossier();
        w->Documenti1->trigger();
        QCOMPARE(dossierVisti.size(), 1);
        QVERIFY(dossierVisti[0].ruoloVisibile);
        QCOMPARE(dossierVisti[0].ruolo, QStringLiteral("0"));
    }

    void navigazione()
    {
        avvia();
        // Last row is index 4, VERDI ANNA; Prior then gives ROSSINI GINO, and First plus Next
        // gives ROSA LUCIA.
        w->DataSetLast1->trigger();
        QCOMPARE(soggetto(), QStringLiteral("VERDI ANNA"));
        QCOMPARE(w->DBGrid1->currentIndex().row(), 4);
        w->DataSetPrior1->trigger();
        QCOMPARE(soggetto(), QStringLiteral("ROSSINI GINO"));
        w->DataSetFirst1->trigger();
        w->DataSetNext1->trigger();
        QCOMPARE(soggetto(), QStringLiteral("ROSA LUCIA"));
        // clicking a row moves the list's cursor
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(3, 0));
        QCOMPARE(soggetto(), QStringLiteral("ROSSINI GINO"));
    }

    void aggiornaDopoParametri()
    {
        avvia();
        w->DataSetLast1->trigger();
        amb->codice(QStringLiteral("H501"));
        dati->tParametri.chiudi();
        dati->tParametri.apri();
        // Under H501 only ROMANI ADA is listed, and tUnImm5_6 is reopened with that municipality's
        // single unit.
        w->AggiornaDopoParametri();
        QCOMPARE(w->ADOQuery1().righe(), 1);
        QCOMPARE(soggetto(), QStringLiteral("ROMANI ADA"));
        QCOMPARE(dati->tUnImm5_6.righe(), 1);
        // unchanged parameters still reopen the list on its first row
        amb->codice(QStringLiteral("G479"));
        dati->tParametri.chiudi();
        dati->tParametri.apri();
        w->AggiornaDopoParametri();
        // The cursor is moved off row 0 so the second refresh can be seen to reset it even though
        // the parameters did not change.
        w->DataSetLast1->trigger();
        w->AggiornaDopoParametri();
        QCOMPARE(w->ADOQuery1().rigaCorrente(), 0);
        QCOMPARE(w->ADOQuery1().righe(), 5);
    }

    void fileDelRuolo()
    {
        // An xfer folder without rsutot.txt: the probe must report absent.
        QDir().mkpath(amb->dir.filePath(QStringLiteral("xfer")));
        avvia();
        QVERIFY(!w->fileRuoloPresente());
        // A fresh fixture, then the same start with rsutot.txt present, which the probe must find.
        cleanup();
        init();
        QDir().mkpath(amb->dir.filePath(QStringLiteral("xfer")));
        ScriviFileTesto(amb->dir.filePath(QStringLiteral("xfer/rsutot.txt")), QStringLiteral("x\r\n"));
        avvia();
        QVERIFY(w->fileRuoloPresente());
    }

    void unErroreFermaLaSequenzaDiApertura()
    {
        // the owner list cannot open (tComuni gone): no hand-off run, no probe
        QDir().mkpath(amb->dir.filePath(QStringLiteral("xfer")));
        ScriviFileTesto(amb->dir.filePath(QStringLiteral("xfer/rsutot.txt")), QStringLiteral("x\r\n"));
        ScriviFileTesto(amb->dir.filePath(QStringLiteral("xfer/rsuter.txt")), QStringLiteral("NESSUNO\r\n"));
        // Dropping tComuni makes DataModuleCreate throw Errore, while both hand-off files are
        // present.
        amb->sql(QStringLiteral("DROP TABLE tComuni"));
        dati = std::make_unique<TdTabelle>();
        w = std::make_unique<TfMain>();
        dati->ModalitaS = true;
        QVERIFY_THROWS_EXCEPTION(Errore, dati->DataModuleCreate());
        immagini = std::make_unique<TdImmagini>();
        w->collegaModuli(*dati, *immagini);
        bool terminato = false;
        w->terminaApplicazione = [&] { terminato = true; };
        // show() still runs and reports the failure in a single box naming tComuni. Neither the
        // hand-off nor the probe runs, so the program is not ended and the probe reports no file.
        w->show();
        QCOMPARE(Messaggi::mostrati().size(), 1);
        QVERIFY(Messaggi::mostrati()[0].testo.contains(QStringLiteral("tComuni")));
        QVERIFY(!terminato);
        QVERIFY(!w->fileRuoloPresente());
    }

    void finestreCentrateECursori()
    {
        amb->sql(QStringLiteral("INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Superficie) VALUES "
                                "('G479', '', 2, 1, 60), ('G479', '', 6, 1, 41)"));
        avvia();
        const QPoint centro = w->screen()->availableGeometry().center();
        // Centring is checked with a 2-pixel tolerance, against the available area of the window's
        // screen.
        QVERIFY((w->frameGeometry().center() - centro).manhattanLength() <= 2);
        auto* d = new TfDocumenti(*dati, w.get());
        d->NumSoggetto = 7;
        // The dialog is moved to the corner first, so the check shows that showing it centres it
        // again.
        d->move(0, 0);
        d->show();
        QVERIFY((d->frameGeometry().center() - centro).manhattanLength() <= 2);
        // a restore from minimised is no new showing: the selected unit stays
        d->dossier().ADOQuery4.ultimo();
        QCOMPARE(d->dossier().ADOQuery4.rigaCorrente(), 1);
        d->showMinimized();
        // The short waits let the window-state changes be processed before the cursor is read.
        QTest::qWait(10);
        d->showNormal();
        QTest::qWait(10);
        QCOMPARE(d->dossier().ADOQuery4.rigaCorrente(), 1);
        d->hide();
        // Hiding and showing again counts as a new showing, which returns the units to row 0.
        d->show();  // a real showing starts over
        QCOMPARE(d->dossier().ADOQuery4.rigaCorrente(), 0);
        delete d;

        // two distinct waiting cursors
        const QCursor sql = cursore(Cursore::SQLWait), clessidra = cursore(Cursore::HourGlass);
        QCOMPARE(clessidra.shape(), Qt::WaitCursor);
        // HourGlass is the standard wait cursor and SQLWait is a bitmap cursor, so the two can be
        // told apart.
        QCOMPARE(sql.shape(), Qt::BitmapCursor);
        {
            // A CursoreAttesa sets the SQLWait override cursor for its scope and removes it when
            // destroyed.
            CursoreAttesa attesa;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void importDaFinestra()
    {
        avvia();
        QVERIFY(w->Import1->isEnabled());
        const QString file = amb->dir.filePath(QStringLiteral("f.txt"));
        auto scrivi = [&](const QString& righe) { ScriviFileTesto(file, righe); };
        // OpenDialog1 is replaced so that the file choice needs no dialog: it returns the path of
        // the test file.
        w->OpenDialog1 = [&] { return file; };
        scrivi(QStringLiteral("G479||9|1|1|A02|0|80|1||||||||||||||\r\nG479||9|1|5|9|ZANETTI|ÈVA|2||||||||\r\n"
                              "G479||9|30112026|8|\r\n"));

        // no file chosen: nothing at all
        w->OpenDialog1 = [] { return QString(); };
        w->Import1->trigger();
        QVERIFY(Messaggi::mostrati().isEmpty());
        w->OpenDialog1 = [&] { return file; };

        // "No" changes nothing
        Messaggi::simula(true, QMessageBox::No);
        w->Import1->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 1);
        QCOMPARE(Messaggi::mostrati()[0].titolo, QStringLiteral("Conferma"));
        QCOMPARE(Messaggi::mostrati()[0].testo, QStringLiteral("Verranno azzerati e ricreati gli archivi, continuo?"));
        QCOMPARE(w->ADOQuery1().righe(), 5);

        Messaggi::simula(true, QMessageBox::Yes);
        // After Yes the archives are rebuilt from the file, so one owner is listed. The progress
        // bar is hidden and the override cursor removed again.
        w->Import1->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 1);
        QCOMPARE(w->ADOQuery1().righe(), 1);
        QCOMPARE(soggetto(), QStringLiteral("ZANETTI ÈVA"));
        QVERIFY(!w->ProgressBar1->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());

        // another municipality's file: the error box, nothing changed, the list back
        scrivi(QStringLiteral("H501||9|30112026|8|\r\n"));
        Messaggi::simula(true, QMessageBox::Yes);
        w->Import1->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 2);
        QCOMPARE(Messaggi::mostrati()[1].titolo, QStringLiteral("Errore"));
        QCOMPARE(Messaggi::mostrati()[1].testo, QStringLiteral("Il codice Comune non corrisponde. Import interrotto."));
        QCOMPARE(soggetto(), QStringLiteral("ZANETTI ÈVA"));

        // another municipality's supply whose last line bears the managing
        // code: imported as it is, and a warning box says what became of it
        scrivi(QStringLiteral("H501||4|1|1|A02|0|80|1||||||||||||||\r\nH501||4|1|5|3|BIANCHI|UGO|1||||||||\r\n"
                              "G479||9|30112026|8|\r\n"));
        Messaggi::simula(true, QMessageBox::Yes);
        w->Import1->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 2);
        QCOMPARE(Messaggi::mostrati()[1].titolo, QStringLiteral("Attenzione"));
        QCOMPARE(Messaggi::mostrati()[1].testo,
                 QStringLiteral("La fornitura non contiene unità del comune di gestione \"G479\" ma 1 unità di altri comuni "
                                "(1 del comune \"H501\"), memorizzate sotto il loro codice e non visibili finché il comune "
                                "di gestione è \"G479\"; le 1 unità di \"G479\" importate in precedenza sono state "
                                "cancellate."));
        QCOMPARE(w->ADOQuery1().righe(), 0);
        // Re-importing the first supply brings ZANETTI ÈVA back for the bad-line case.
        scrivi(QStringLiteral("G479||9|1|1|A02|0|80|1||||||||||||||\r\nG479||9|1|5|9|ZANETTI|ÈVA|2||||||||\r\n"
                              "G479||9|30112026|8|\r\n"));
        Messaggi::simula(true, QMessageBox::Yes);
        w->Import1->trigger();
        QCOMPARE(soggetto(), QStringLiteral("ZANETTI ÈVA"));

        // a bad line: the standard error box names it; the old supply stays
        scrivi(QStringLiteral("G479||9|1|5|X9|ROSSI|ADA|||||||||\r\nG479||9|30112026|8|\r\n"));
        Messaggi::simula(true, QMessageBox::Yes);
        w->Import1->trigger();
        QCOMPARE(Messaggi::mostrati().size(), 2);
        QCOMPARE(Messaggi::mostrati()[1].titolo, QStringLiteral("Sorvel"));
        QVERIFY(Messaggi::mostrati()[1].testo.startsWith(QStringLiteral("Riga 1: ")));
        QVERIFY(Messaggi::mostrati()[1].testo.endsWith(QLatin1Char('.')));
        QCOMPARE(w->ADOQuery1().righe(), 1);
        QCOMPARE(soggetto(), QStringLiteral("ZANETTI ÈVA"));
        QVERIFY(!w->ProgressBar1->isVisible());
    }

    void elencoVuoto()
    {
        // Z999 has no owners, so the list opens empty.
        amb->codice(QStringLiteral("Z999"));
        avvia();
        QCOMPARE(w->ADOQuery1().righe(), 0);
        // A search and a move on the empty list must not fail: the cursor stays at -1, and reading
        // Soggetto gives 0.
        QTest::keyClicks(w->Edit1, QStringLiteral("A"));
        w->DataSetNext1->trigger();
        QCOMPARE(w->ADOQuery1().rigaCorrente(), -1);
        QCOMPARE(w->ADOQuery1().intero(u"Soggetto"), 0);
    }
};

QTEST_MAIN(TestMain)
#include "test_main.moc"

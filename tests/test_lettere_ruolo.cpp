// The taxpayer letters over the small roll of RuoloStampato.h: who gets a
// letter, its units and texts, the logo, one file per letter and their
// register, long names and addresses; the PDF files read back with pdftotext.

#include "RuoloStampato.h"

#include "Esportatore.h"
#include "LettereDivise.h"
#include "RegistroLettere.h"
#include "ReportLettere.h"
#include "ReportTabulato.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

using namespace RuoloStampato;

namespace {

TEST_F(ReportRuolo, ChiRiceveUnaLettera)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const ReportPreparato r = l.prepara(adesso);
    // positive greater assessable surface, an owner of Pesaro matched by name
    // and birth date: ROSSI (not his namesake of Rome), each NERI LUCA on
    // letters of their own; not BIANCHI (-9), VERDI (matched by tax code
    // only), the company, the taxpayers not found
    QStringList chi;
    for (const auto& x : l.lettere())
        chi.append(QStringLiteral("%1 %2 p%3").arg(x.contribuente.toString(), x.denominazione).arg(x.pagina));
    EXPECT_EQ(chi, (QStringList{QStringLiteral("5 NERI LUCA p1"), QStringLiteral("6 NERI LUCA p2"),
                                QStringLiteral("1 ROSSI MARIO p3")}));
    ASSERT_EQ(r.numeroPagine(), 3);
    // every letter on its own page with its heading, its own closing part and receipt
    for (int p = 0; p < 3; ++p) {
        const QStringList t = testi(r, p);
        EXPECT_EQ(t.count(QStringLiteral("TOTALI:")), 1) << p;
        EXPECT_EQ(t.count(QStringLiteral("IL MESSO COMUNALE")), 1) << p;
        EXPECT_EQ(t.value(0), QStringLiteral("COMUNE DI PESARO")) << p;
    }
    const QStringList neri80 = testi(r, 0), neri90 = testi(r, 1);
    EXPECT_TRUE(neri80.contains(QStringLiteral("VIA ROMA 5")) && neri80.contains(QStringLiteral("VIA ROMA 9")));
    EXPECT_FALSE(neri80.contains(QStringLiteral("VIA ROMA 7")));
    EXPECT_TRUE(neri90.contains(QStringLiteral("VIA ROMA 7")) && neri90.contains(QStringLiteral("VIA ROMA")));
    EXPECT_EQ(neri80[neri80.indexOf(QStringLiteral("Maggiore superficie accertabile:")) + 1], QStringLiteral("66"));
    EXPECT_EQ(neri90[neri90.indexOf(QStringLiteral("Maggiore superficie accertabile:")) + 1], QStringLiteral("50"));
    EXPECT_FALSE(l.AQSoggetto.aperto());
}

// A batch of letters reads one state of the data: a supply that another
// workstation commits while the letters are prepared shows in none of them.
TEST_F(ReportRuolo, LeLettereLeggonoUnaSolaFornitura)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    QStringList pagine;
    l.prepara([&](const ReportPreparato& r, const PaginaPreparata& p, int numero) {
        if (numero == 1)
            amb->sql(QStringLiteral("UPDATE tUnImm1 SET Superficie = 987; UPDATE tUnImm3 SET Denominazione = 'RINNOVATA'; "
                                    "DELETE FROM tUnImm2"));
        ReportPreparato una;
        una.caratteri = r.caratteri;
        una.pagine.push_back(p);
        pagine << testi(una, 0).join(QLatin1Char(' '));
    }, adesso);
    ASSERT_EQ(pagine.size(), 3);
    for (const QString& p : pagine) {
        EXPECT_FALSE(p.contains(QStringLiteral("987")) || p.contains(QStringLiteral("RINNOVATA"))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("VIA ROMA")) || p.contains(QStringLiteral("VIA GIOACCHINO ROSSINI 12 62 50 12 345 6")))
            << p.toStdString();
    }
    EXPECT_FALSE(dati->connessione().inTransazione());
    // the next batch sees the new supply
    const QString dopo = tutto(l.prepara(adesso));
    EXPECT_TRUE(dopo.contains(QStringLiteral("VIA RINNOVATA"))) << dopo.toStdString();
}

TEST_F(ReportRuolo, UnitaDellaLettera)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const ReportPreparato r = l.prepara(adesso);
    const QStringList t = testi(r, 2);  // ROSSI MARIO
    EXPECT_EQ(t.mid(8, 3), (QStringList{QStringLiteral("ROSSI MARIO"), QStringLiteral("VIA GARIBALDI 3"),
                                        QStringLiteral("61121 PESARO")}));
    // two unit boxes, each with its identifier lines: 0012 prints 12, 12/A
    // no number, though the unit before had one; 62 m² is 50 each, the box 99
    const qsizetype u = t.indexOf(QStringLiteral("VIA GIOACCHINO ROSSINI 12"));
    ASSERT_GE(u, 0);
    EXPECT_EQ(t.mid(u, 12), (QStringList{QStringLiteral("VIA GIOACCHINO ROSSINI 12"), QStringLiteral("62"),
                                         QStringLiteral("50"), QStringLiteral("12"), QStringLiteral("345"),
                                         QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("346"),
                                         QStringLiteral("1"), QStringLiteral("VIA GIOACCHINO ROSSINI"),
                                         QStringLiteral("62"), QStringLiteral("50")}));
    EXPECT_EQ(t.mid(u + 12, 3), (QStringList{QStringLiteral("12"), QStringLiteral("400"), QString()}));
    const qsizetype box = t.indexOf(QStringLiteral("Superficie di riferimento (80%):"));
    EXPECT_EQ(t.mid(box, 6), (QStringList{QStringLiteral("Superficie di riferimento (80%):"), QStringLiteral("99"),
                                          QStringLiteral("Superficie dichiarata (a ruolo):"), QStringLiteral("70"),
                                          QStringLiteral("Maggiore superficie accertabile:"), QStringLiteral("29")}));
    // the unit's own details: nothing of Rome's unit 1
    for (const char* roma : {"VIA APPIA 1", "999", "500"})
        EXPECT_FALSE(t.contains(QString::fromLatin1(roma))) << roma;
    // every unit closes its box: one closing rule (0 to 190 mm, 1 mm under its
    // top) per unit, and the second unit's rule lies under its identifier
    int chiusure = 0;
    for (const Primitiva& x : r.pagine[2].primitive)
        if (const auto* ln = std::get_if<LineaPreparata>(&x))
            if (ln->stile == StileLinea::Continua && ln->da.y() == ln->a.y() && std::abs(ln->da.x() - 10) < 1e-6 &&
                std::abs(ln->a.x() - 200) < 1e-6)
                ++chiusure;
    EXPECT_EQ(chiusure, 2 /* unit tops */ + 2 /* closing rules */ + 1 /* the heading's thick rule */);
}

TEST_F(ReportRuolo, IlTestoDellaLetteraStampatoPerIntero)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const ReportPreparato r = l.prepara(adesso);
    // the body prints all its lines: its box grew past its 33 mm and what
    // lies below it moved down, so nothing overlaps
    const TestoPreparato* corpo = nullptr;
    for (const Primitiva& x : r.pagine[0].primitive)
        if (const auto* t = std::get_if<TestoPreparato>(&x); t && t->testo.startsWith(QLatin1String("Egregio")))
            corpo = t;
    ASSERT_TRUE(corpo);
    EXPECT_EQ(corpo->stampato().remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
              QString(corpo->testo).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')));
    EXPECT_GE(corpo->riquadro.height(), 33);
    for (const auto& riga : corpo->righe)
        EXPECT_LE(riga.linea, corpo->riquadro.bottom());
    const TestoPreparato* prospetto = cerca(r, 0, QStringLiteral("PROSPETTO:"));
    ASSERT_TRUE(prospetto);
    EXPECT_GE(prospetto->riquadro.top(), corpo->riquadro.bottom() - 1e-6);
    EXPECT_NEAR(prospetto->riquadro.top() - corpo->riquadro.bottom(), 105 - (71 + 33), 1e-6);  // the designed gap
    // the figures start under the grown heading, the table head just above them
    const TestoPreparato* testa = cerca(r, 0, QStringLiteral("Indirizzo di ubicazione"));
    ASSERT_TRUE(testa);
    EXPECT_LT(testa->riquadro.bottom(), cerca(r, 0, QStringLiteral("VIA ROMA 5"))->riquadro.top() + 1e-6);
}

TEST_F(ReportRuolo, TestiDellaLetteraInPdf)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const QString pdf = amb->dir.filePath(QStringLiteral("lettere.pdf"));
    ScriviPdf(l.prepara(adesso), pdf);
    const QString t = testoPdf(pdf);
    for (const char* atteso :
         {"COMUNE DI PESARO", "(Provincia di PESARO E URBINO)", "CAP: 61100 - PIAZZA DEL POPOLO, 1", "C.F. 00272430414",
          "Tel. 0721 3871", "Fax. 0721 3872", "UFFICIO TRIBUTI", "Prot. n°__________",
          "TASSA RIFIUTI SOLIDI URBANI - COMUNICAZIONE NUOVA SUPERFICIE DI RIFERIMENTO (Art. 1, comma 340, Legge "
          "311/2004).",
          "Egregio Contribuente, L'art. 1 comma 340, Legge 311/2004 stabilisce che, a decorrere dal 01/01/2005, la "
          "superficie di riferimento su cui calcolare la Tassa Rifiuti Solidi Urbani (TARSU), per le unità immobiliari di "
          "proprietà privata a destinazione ordinaria censite al catasto edilizio urbano, non può essere inferiore "
          "all'80% della superficie catastale.",
          "Per gli immobili già denunciati è altresì previsto che i Comuni modificano d'ufficio le superfici che "
          "risultano inferiori alla predetta percentuale, dandone comunicazione agli interessati.",
          "Pertanto Le comunichiamo che dalle verifiche eseguite risulta che la superficie da Lei dichiarata relativa ai "
          "locali utilizzati, è inferiore alla nuova superficie minima di riferimento, che ad ogni buon fine di seguito si "
          "trascrive: PROSPETTO:",
          "Giuste le superiori risultanze si comunica e notifica ad ogni effetto, che con decorrenza 01/01/2025 sarà "
          "iscritta a ruolo la superficie per come sopra accertata, per l'importo della tariffa determinata di anno in "
          "anno dalla Giunta Comunale.",
          "Il Funzionario Responsabile", "PESARO lì ____________________", "Dott. Paolo Bianchi",
          "COMUNE DI PESARO (Provincia di PESARO E URBINO)",
          "Io sottoscritto Messo Comunale dichiaro di aver oggi notificato il presente avviso al contribuente Sig. ROSSI "
          "MARIO",
          "consegnandone copia a mano di:", "IL CONSEGNATARIO", "IL MESSO COMUNALE"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso;
}

TEST_F(ReportRuolo, IlLogoDalFileDellaCartellaDiLavoro)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    auto immagini = [](const ReportPreparato& r) {
        int n = 0;
        for (const auto& p : r.pagine)
            for (const Primitiva& x : p.primitive)
                n += std::holds_alternative<ImmaginePreparata>(x) ? 1 : 0;
        return n;
    };
    // no logo.bmp: the box stays empty, no error
    EXPECT_EQ(immagini(l.prepara(adesso)), 0);
    EXPECT_EQ(ReportLettere::frxReport2GetValue(QStringLiteral("LOGO")), std::nullopt);
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QStringLiteral("logo.bmp"), "BMP"));
    EXPECT_EQ(ReportLettere::frxReport2GetValue(QStringLiteral("LOGO")), QVariant(QStringLiteral("logo.bmp")));
    EXPECT_EQ(ReportLettere::frxReport2GetValue(QStringLiteral("Logos")), std::nullopt);
    const ReportPreparato r = l.prepara(adesso);
    EXPECT_EQ(immagini(r), 3);  // on every page's heading
    for (const Primitiva& x : r.pagine[0].primitive)
        if (const auto* i = std::get_if<ImmaginePreparata>(&x)) {
            // fitted in the 27.6 x 27 box at the margin, its proportions kept
            EXPECT_NEAR(i->riquadro.left(), 10, 1e-6);
            EXPECT_NEAR(i->riquadro.width(), 27.6, 1e-6);
            EXPECT_NEAR(i->riquadro.height(), 27.6 * 30 / 40, 1e-6);
        }
}

TEST_F(ReportRuolo, LetteraSingola)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Singola);
    // BIANCHI, -9: the clerk asks for her letter, which shows -9
    const ReportPreparato r = l.preparaSingola(8, adesso);
    ASSERT_EQ(r.numeroPagine(), 1);
    QStringList t = testi(r, 0);
    EXPECT_TRUE(t.contains(QStringLiteral("Sig. BIANCHI ANNA")));
    EXPECT_EQ(t[t.indexOf(QStringLiteral("Maggiore superficie accertabile:")) + 1], QStringLiteral("-9"));
    // ROSSI's own letter, not his namesake's of Rome
    t = testi(l.preparaSingola(7, adesso), 0);
    EXPECT_TRUE(t.contains(QStringLiteral("VIA GIOACCHINO ROSSINI 12")));
    EXPECT_FALSE(t.contains(QStringLiteral("VIA APPIA 1")));
    // an owner without a roll row (VERDI: the roll calls her ADELE): heading,
    // texts and receipt, "Sig." alone, no unit, empty figures
    t = testi(l.preparaSingola(9, adesso), 0);
    EXPECT_TRUE(t.contains(QStringLiteral("Sig.")));
    EXPECT_FALSE(t.contains(QStringLiteral("VRDDAA70H45G479K")));
    const qsizetype box = t.indexOf(QStringLiteral("Superficie di riferimento (80%):"));
    EXPECT_EQ(t.mid(box, 6), (QStringList{QStringLiteral("Superficie di riferimento (80%):"), QString(),
                                          QStringLiteral("Superficie dichiarata (a ruolo):"), QString(),
                                          QStringLiteral("Maggiore superficie accertabile:"), QString()}));
    EXPECT_TRUE(t.value(t.indexOf(QStringLiteral("TOTALI:")) - 1).startsWith(QLatin1String("Superficie di")));  // the table head
    EXPECT_TRUE(t.contains(QStringLiteral("IL MESSO COMUNALE")));
    // a company: no birth date, no roll row can match
    EXPECT_FALSE(tutto(l.preparaSingola(10, adesso)).contains(QStringLiteral("VIA DEL PORTO")));
}

// Every PDF of letters is PDF/A-1b for the office's archive: the batch, one
// file per letter, the single letter; the XMP identification poppler shows,
// version 1.4, every font embedded. The control listing stays a plain PDF.
TEST_F(ReportRuolo, LettereInPdfA)
{
    ruolo();
    ReportLettere tutte(*dati, ReportLettere::Uso::Tutte);
    const QString lotto = amb->dir.filePath(QStringLiteral("lettere.pdf"));
    const QString cartella = amb->dir.filePath(QStringLiteral("pec"));
    {
        ScrittorePdf scrittore(lotto);
        LettereDivise d(cartella);
        tutte.allaLettera = [&](const ReportLettere::Lettera& l) { d.lettera(l); };
        tutte.prepara(
            [&](const ReportPreparato& r, const PaginaPreparata& p, int n) {
                scrittore.pagina(r, p);
                d.pagina(r, p, n);
            },
            adesso);
        scrittore.chiudi();
        d.chiudi();
    }
    ReportLettere singola(*dati, ReportLettere::Uso::Singola);
    const QString una = amb->dir.filePath(QStringLiteral("lettera.pdf"));
    ScriviPdf(singola.preparaSingola(8, adesso), una);
    const QString tabulato = amb->dir.filePath(QStringLiteral("tabulato.pdf"));
    ReportTabulato t(*dati);
    ScriviPdf(t.prepara(adesso), tabulato);

    const QStringList divise = QDir(cartella).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_FALSE(divise.isEmpty());
    for (const QString& f : {lotto, una, QDir(cartella).filePath(divise.first()), tabulato}) {
        SCOPED_TRACE(f.toStdString());
        const QString meta = Letto(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), f});
        const bool pdfA = f != tabulato;
        EXPECT_EQ(meta.contains(QStringLiteral("pdfaid:part=\"1\"")), pdfA) << meta.toStdString();
        EXPECT_EQ(meta.contains(QStringLiteral("pdfaid:conformance=\"B\"")), pdfA);
        if (!pdfA)
            continue;
        EXPECT_TRUE(Letto(QStringLiteral("pdfinfo"), {f}).contains(QRegularExpression(QStringLiteral("PDF version: +1\\.4\\n"))));
        const QStringList font =
            Letto(QStringLiteral("pdffonts"), {f}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(font.isEmpty());
        for (const QString& riga : font)
            EXPECT_TRUE(riga.contains(QRegularExpression(QStringLiteral(" yes (yes|no ) yes +\\d+ +0$")))) << riga.toStdString();
    }
}

TEST_F(ReportRuolo, RuoloVuotoUnaPaginaConLaSolaIntestazione)
{
    carica({});  // one empty row
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const ReportPreparato r = l.prepara(adesso);
    ASSERT_EQ(r.numeroPagine(), 1);
    const QStringList t = testi(r, 0);
    EXPECT_EQ(QString(t.last()).replace(QLatin1Char(0x0a), QLatin1Char(0x20)), QStringLiteral("Superficie di riferimento (80%)"));
    EXPECT_EQ(t.mid(8, 3), (QStringList{QString(), QString(), QString()}));  // the address block
    EXPECT_TRUE(l.lettere().empty());
}

TEST_F(ReportRuolo, UnFilePerLettera)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    auto pdf = [](const QString& cartella) {
        return QDir(cartella).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    };
    // page by page, as sorvel-cli writes them (the letters handed over, not
    // kept), and from the preview's prepared report
    const QString perPagina = amb->dir.filePath(QStringLiteral("divise"));
    {
        // blocks of two letters: the third starts a block of its own
        LettereDivise d(perPagina, {}, 0, 2);
        l.allaLettera = [&](const ReportLettere::Lettera& x) { d.lettera(x); };
        EXPECT_EQ(l.prepara([&](const ReportPreparato& r, const PaginaPreparata& p, int n) { d.pagina(r, p, n); }, adesso),
                  3);
        d.chiudi();
        EXPECT_EQ(d.file(), 3);
        EXPECT_EQ(l.numeroLettere(), 3);
        EXPECT_TRUE(l.lettere().empty());
        l.allaLettera = nullptr;
    }
    const QString dallAnteprima = amb->dir.filePath(QStringLiteral("anteprima"));
    {
        LettereDivise d(dallAnteprima);
        LettereDivise::salva(d, PagineDi(l.prepara(adesso)), l.lettere());
        EXPECT_EQ(d.file(), 3);
        EXPECT_EQ(d.spostati(), 0);
    }
    for (const QString& cartella : {perPagina, dallAnteprima}) {
        EXPECT_EQ(pdf(cartella), (QStringList{QStringLiteral("1-ROSSI MARIO.pdf"), QStringLiteral("5-NERI LUCA.pdf"),
                                              QStringLiteral("6-NERI LUCA.pdf")}));
        EXPECT_EQ(QDir(cartella).entryList(QDir::Files).size(), 5);  // and the register, nothing else
        const QString rossi = testoPdf(QDir(cartella).filePath(QStringLiteral("1-ROSSI MARIO.pdf")));
        EXPECT_TRUE(rossi.contains(QStringLiteral("Sig. ROSSI MARIO")));
        EXPECT_FALSE(rossi.contains(QStringLiteral("NERI")));
        EXPECT_TRUE(testoPdf(QDir(cartella).filePath(QStringLiteral("5-NERI LUCA.pdf"))).contains(QStringLiteral("VIA ROMA 9")));
        // each a whole document: one page, its fonts embedded as named subsets
        for (const QString& f : pdf(cartella)) {
            SCOPED_TRACE(f.toStdString());
            const QString file = QDir(cartella).filePath(f);
            EXPECT_TRUE(Letto(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression(QStringLiteral("Pages: +1\n"))));
            const QStringList font = Letto(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
            ASSERT_GE(font.size(), 2);  // regular and bold at least
            for (const QString& riga : font)
                EXPECT_TRUE(riga.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans\\S* .* yes yes yes "))))
                    << riga.toStdString();
        }
    }
    // A second run into the first folder, of two letters of one name: both
    // kept, the register replaced, the first run's other letters moved away.
    ReportLettere::Lettera neri;
    neri.contribuente = 5;
    neri.denominazione = QStringLiteral("NERI LUCA");
    std::vector<ReportLettere::Lettera> due{neri, neri};
    due[0].pagina = 1;
    due[1].pagina = 2;
    LettereDivise d(perPagina);
    LettereDivise::salva(d, PagineDi(l.prepara(adesso)), due);
    EXPECT_EQ(pdf(perPagina), (QStringList{QStringLiteral("5-NERI LUCA (2).pdf"), QStringLiteral("5-NERI LUCA.pdf")}));
    EXPECT_EQ(d.spostati(), 2);
    EXPECT_EQ(pdf(d.cartellaPrecedenti()), (QStringList{QStringLiteral("1-ROSSI MARIO.pdf"), QStringLiteral("6-NERI LUCA.pdf")}));
    EXPECT_TRUE(QFileInfo(d.cartellaPrecedenti()).absolutePath().endsWith(QStringLiteral("/divise/precedenti")));
    QFile csv(RegistroLettere::fileCsv(perPagina));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 3);
    EXPECT_TRUE(righe[1].startsWith(QStringLiteral("5-NERI LUCA.pdf;5;")));
    EXPECT_TRUE(righe[2].startsWith(QStringLiteral("5-NERI LUCA (2).pdf;5;")));
    const QStringList esito = d.esito();
    ASSERT_EQ(esito.size(), 3);
    EXPECT_EQ(esito[2], QStringLiteral("2 file di un'esecuzione precedente spostati in \"%1\"")
                            .arg(QDir::toNativeSeparators(d.cartellaPrecedenti())));
}

// The register beside the letters: one row per file in the batch's order,
// read back as a spreadsheet opens it (the CSV with its byte order mark and
// semicolons, the workbook through openpyxl), the same rows in both.
TEST_F(ReportRuolo, RegistroDelleLettere)
{
    ruolo();
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const QString cartella = amb->dir.filePath(QStringLiteral("pec"));
    {
        LettereDivise d(cartella);
        l.allaLettera = [&](const ReportLettere::Lettera& x) { d.lettera(x); };
        l.prepara([&](const ReportPreparato& r, const PaginaPreparata& p, int n) { d.pagina(r, p, n); }, adesso);
        d.chiudi();
    }
    QFile f(RegistroLettere::fileCsv(cartella));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray byte = f.readAll();
    ASSERT_TRUE(byte.startsWith("\xEF\xBB\xBF"));
    const QStringList csv = QString::fromUtf8(byte.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList attese{
        QStringLiteral("File;Contribuente;Soggetto;Denominazione;Codice fiscale;Indirizzo;Città;Superficie dichiarata;"
                       "Superficie di riferimento;Superficie accertabile"),
        // owners 11 and 12, each with 76 and 60 m² of reference, 10 declared each
        QStringLiteral("5-NERI LUCA.pdf;5;11;NERI LUCA;NREL80;VIA LUNGA 1;61121 PESARO;10;76;66"),
        QStringLiteral("6-NERI LUCA.pdf;6;12;NERI LUCA;NREL90;VIA LUNGA 2;61121 PESARO;10;60;50"),
        QStringLiteral("1-ROSSI MARIO.pdf;1;7;ROSSI MARIO;RSSMRA50B01G479X;VIA GARIBALDI 3;61121 PESARO;70;99;29"),
    };
    EXPECT_EQ(csv, attese);
    // files and rows in the same order: the register lists every file
    QStringList file;
    for (const QString& riga : csv.mid(1))
        file << riga.section(QLatin1Char(';'), 0, 0);
    QStringList suDisco = QDir(cartella).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_EQ(QSet<QString>(file.begin(), file.end()), QSet<QString>(suDisco.begin(), suDisco.end()));

    QStringList celle = Letto(QStringLiteral(SORVEL_PYTHON), {QStringLiteral(SORVEL_CELLE_XLSX), RegistroLettere::fileXlsx(cartella)})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(celle.isEmpty());
    EXPECT_EQ(celle.first(), QStringLiteral("fogli 1"));
    // row by row, the values as the CSV has them; numbers as numbers
    QMap<int, QStringList> righe;
    for (const QString& c : celle) {
        const QStringList x = c.split(QLatin1Char('\t'));
        if (x.size() != 6)
            continue;
        const int riga = QString(x[0]).remove(QRegularExpression(QStringLiteral("^[A-Z]+"))).toInt();
        righe[riga] << x[2];
        if (riga > 1 && x[0].startsWith(QLatin1Char('J'))) {
            EXPECT_EQ(x[1], QStringLiteral("int")) << c.toStdString();
        }
    }
    ASSERT_EQ(righe.size(), attese.size());
    for (int i = 0; i < attese.size(); ++i)
        EXPECT_EQ(righe.value(i + 1).join(QLatin1Char(';')), attese[i]);
}

// A taxpayer on two roll rows with a positive greater assessable surface:
// a letter for each row, each with its units once and that row's address
// and figures, a file of its own each. An address of 50 characters wraps,
// smaller, in its box: every word of it is printed.
TEST_F(ReportRuolo, UnaLetteraPerRigaDelRuolo)
{
    const QString lunga = QStringLiteral("VIA DELL'ACQUEDOTTO DI SAN GIOVANNI BATTISTA 12345");  // 50 characters
    ASSERT_EQ(lunga.size(), 50);
    carica({riga(1, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"),
                 QStringLiteral("RSSMRA50B01G479X"), QStringLiteral("70"), QStringLiteral("VIA GARIBALDI 3")),
            riga(9, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"),
                 QStringLiteral("RSSMRA50B01G479X"), QStringLiteral("20"), lunga)});
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const QString cartella = amb->dir.filePath(QStringLiteral("pec"));
    const QString pdf = amb->dir.filePath(QStringLiteral("lettere.pdf"));
    QStringList chi;
    {
        ScrittorePdf scrittore(pdf);
        LettereDivise d(cartella);
        l.allaLettera = [&](const ReportLettere::Lettera& x) {
            d.lettera(x);
            chi.append(QStringLiteral("%1 %2 p%3").arg(x.contribuente.toString(), x.denominazione).arg(x.pagina));
        };
        EXPECT_EQ(l.prepara(
                      [&](const ReportPreparato& r, const PaginaPreparata& p, int n) {
                          scrittore.pagina(r, p);
                          d.pagina(r, p, n);
                      },
                      adesso),
                  2);
        scrittore.chiudi();
        d.chiudi();
    }
    EXPECT_TRUE(l.lettere().empty());  // handed over, not kept
    EXPECT_EQ(chi, (QStringList{QStringLiteral("1 ROSSI MARIO p1"), QStringLiteral("9 ROSSI MARIO p2")}));
    const QStringList file = QDir(cartella).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(file, (QStringList{QStringLiteral("1-ROSSI MARIO.pdf"), QStringLiteral("9-ROSSI MARIO.pdf")}));

    // the batch's pages and the two files, read back as laid out
    auto comeStampato = [](const QString& f) {
        return Letto(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f, QStringLiteral("-")});
    };
    const QStringList pagine = comeStampato(pdf).split(QLatin1Char('\f'));
    ASSERT_GE(pagine.size(), 2);
    const QStringList lettere{pagine[0].simplified(), pagine[1].simplified()};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(lettere[i], comeStampato(QDir(cartella).filePath(file[i])).simplified());
    // 62 + 62 m²: reference 99; declared 70 and 20: assessable 29 and 79
    const struct {
        const char* indirizzo;
        const char* ruolo;
        const char* accertabile;
    } attese[] = {{"VIA GARIBALDI 3", "70", "29"}, {"VIA DELL'ACQUEDOTTO DI SAN GIOVANNI BATTISTA 12345", "20", "79"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString& t = lettere[i];
        // each unit once: its line with the surface and its 80 %
        EXPECT_EQ(t.count(QRegularExpression(QStringLiteral("VIA GIOACCHINO ROSSINI 12 62 50"))), 1) << t.toStdString();
        EXPECT_EQ(t.count(QRegularExpression(QStringLiteral("VIA GIOACCHINO ROSSINI 62 50"))), 1) << t.toStdString();
        for (const QString& parola : QString::fromUtf8(attese[i].indirizzo).split(QLatin1Char(' ')))
            EXPECT_TRUE(t.contains(parola)) << parola.toStdString() << " in " << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Superficie dichiarata (a ruolo): %1").arg(QLatin1String(attese[i].ruolo))))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Maggiore superficie accertabile: %1").arg(QLatin1String(attese[i].accertabile))))
            << t.toStdString();
    }
    EXPECT_FALSE(lettere[0].contains(QStringLiteral("ACQUEDOTTO")));
    EXPECT_FALSE(lettere[1].contains(QStringLiteral("GARIBALDI")));

    // the dossier's single letter: the first of the two rows, each unit once
    ReportLettere singola(*dati, ReportLettere::Uso::Singola);
    const QString una = tutto(singola.preparaSingola(7, adesso));
    EXPECT_EQ(una.count(QStringLiteral("VIA GIOACCHINO ROSSINI 12")), 1) << una.toStdString();
    EXPECT_EQ(una.count(QStringLiteral("VIA GIOACCHINO ROSSINI ")), 2) << una.toStdString();
    EXPECT_TRUE(una.contains(QStringLiteral("VIA GARIBALDI 3"))) << una.toStdString();
    EXPECT_TRUE(una.contains(QStringLiteral("Maggiore superficie accertabile: 29"))) << una.toStdString();
}

// Long names and addresses in the letter's boxes: wrapped at blanks, a
// smaller font only when the lines do not fit the box, never a character lost.
TEST_F(ReportRuolo, NomiEIndirizziLunghiNonSonoTagliati)
{
    const QString cognome = QStringLiteral("DELL'ACQUEDOTTO SAN GIOVANNI");
    const QString nome = QStringLiteral("MARIA ADDOLORATA ASSUNTA");
    amb->soggetto(QStringLiteral("G479"), 30, 77, cognome, nome, QStringLiteral("DLLMRA60A41G479Q"), QStringLiteral("1960-01-01"));
    amb->sql(QStringLiteral("INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Superficie) VALUES ('G479', '', 30, 1, 100);"
                            "INSERT INTO tUnImm3 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Toponimo, Denominazione, Civico1) "
                            "VALUES ('G479', '', 30, 1, 1, 'CIRCONVALLAZIONE', 'DELLA VECCHIA STRADA DEI MULINI DI SAN BARTOLOMEO', '1')"));
    apri();
    carica({riga(1, cognome, nome, QStringLiteral("01/01/1960"), QString(), QStringLiteral("1"),
                 QStringLiteral("VIA DELL'ACQUEDOTTO DI SAN GIOVANNI BATTISTA 12345"))});
    ReportLettere l(*dati, ReportLettere::Uso::Tutte);
    const ReportPreparato r = l.prepara(adesso);
    ASSERT_EQ(r.numeroPagine(), 1);
    const TestoPreparato *indirizzo = nullptr, *destinatario = nullptr, *unita = nullptr;
    for (const Primitiva& x : r.pagine[0].primitive)
        if (const auto* t = std::get_if<TestoPreparato>(&x)) {
            if (t->testo.startsWith(QLatin1String("VIA DELL'ACQUEDOTTO")))
                indirizzo = t;
            if (t->testo.startsWith(cognome))
                destinatario = t;
            if (t->testo.startsWith(QLatin1String("CIRCONVALLAZIONE")))
                unita = t;
        }
    ASSERT_TRUE(indirizzo && destinatario && unita);
    EXPECT_EQ(unita->testo, QStringLiteral("CIRCONVALLAZIONE DELLA VECCHIA STRADA DEI MULINI DI SAN BARTOLOMEO 1"));
    for (const TestoPreparato* t : {indirizzo, destinatario, unita}) {
        SCOPED_TRACE(t->testo.toStdString());
        // every word printed, none cut, inside the box, smaller than 10 points but readable
        EXPECT_EQ(t->stampato().simplified(), t->testo.simplified());
        EXPECT_LT(r.caratteri[t->carattere].punti, 10);
        EXPECT_GE(r.caratteri[t->carattere].punti, 5);
        for (const TestoPreparato::Riga& riga : t->righe)
            EXPECT_LE(riga.linea, t->riquadro.bottom() + 0.01);
    }
}

TEST(NomeFileLettera, CaratteriNonAmmessi)
{
    const struct {
        QVariant codice;
        const char* nome;
        const char* atteso;
    } casi[] = {
        {12, "ROSSI MARIO", "12-ROSSI MARIO.pdf"},
        {-3, "D'ANGELO ANNA", "-3-D'ANGELO ANNA.pdf"},
        {7, "SOCIETA' A/B S.R.L.", "7-SOCIETA' A_B S.R.L.pdf"},
        {7, "C:\\<TEST>|\"?*", "7-C___TEST_____.pdf"},
        {7, "NICOLÒ ", "7-NICOLÒ.pdf"},
        {QVariant(), "SENZA CODICE", "-SENZA CODICE.pdf"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ReportLettere::nomeFile(c.codice, QString::fromUtf8(c.nome)), QString::fromUtf8(c.atteso)) << c.nome;
}

}  // namespace

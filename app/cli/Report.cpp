#include "Cli.h"

#include "DossierSoggetto.h"
#include "ElencoSoggetti.h"
#include "Errore.h"
#include "FileUscita.h"
#include "Esportatore.h"
#include "EsportatoreXlsx.h"
#include "ReportAssenti.h"
#include "ReportDossier.h"
#include "ReportElencoSoggetti.h"
#include "LettereDivise.h"
#include "ReportLettere.h"
#include "ReportRiepilogo.h"
#include "ReportTabulato.h"
#include "dmTabelle.h"

#include <QFileInfo>
#include <optional>
#include <functional>
#include <map>

namespace Cli {

namespace {

// The --pdf a report needs: the usage line when it is missing or empty.
QString pdfObbligatorio(const Argomenti& a, const char* uso)
{
    const QString v = a.valore(u"--pdf").value_or(QString());
    if (v.isEmpty())
        throw Errore(QString::fromUtf8(uso));
    return v;
}

// The owner number given on the command line.
qint32 numeroSoggetto(const QString& testo)
{
    const auto soggetto = intero32(testo);
    if (!soggetto)
        throw Errore(QStringLiteral("Numero del soggetto non valido: '%1' (%2)").arg(testo, gammaIntero32()));
    return *soggetto;
}

// An owner of the managing municipality, or the error that says there is none.
void richiediSoggetto(TdTabelle& d, qint32 soggetto)
{
    if (!DossierSoggetto::esiste(d, soggetto))
        throw Errore(QStringLiteral("Il soggetto %1 non è tra i soggetti del comune di gestione \"%2\"")
                         .arg(soggetto)
                         .arg(d.codiceGestione()));
}

void pagine(const QString& titolo, int n, const QString& file)
{
    out() << titolo << ": " << n << (n == 1 ? " pagina" : " pagine") << " in " << QFileInfo(file).filePath() << '\n';
}

// A report prepared whole, into its PDF file, whole or not at all.
void scrivi(const ReportPreparato& r, ScrittorePdf& pdf, const QString& file)
{
    for (const PaginaPreparata& p : r.pagine)
        pdf.pagina(r, p);
    pdf.chiudi();
    pagine(r.titolo, r.numeroPagine(), file);
}

int owners(const QStringList& arg)
{
    static const char* uso = "Uso: sorvel-cli report owners --pdf FILE";
    const Argomenti a(arg, {{QStringLiteral("--pdf")}}, 0, 0, QString::fromUtf8(uso));
    const QString pdf = pdfObbligatorio(a, uso);
    TdTabelle d;
    avvia(d);
    ControlloUscite(d.fileProtetti()).file(pdf);
    ScrittorePdf scrittore(pdf);
    Istantanea vista(d.connessione());
    Query elenco(d.ADOConnection1, QStringLiteral("ADOQuery1"));
    // read forward and page by page into the file: neither the rows nor the pages are kept
    ElencoSoggetti::apri(elenco, d, true);
    const int n = ReportElencoSoggetti::prepara(
        elenco, [&](const ReportPreparato& r, const PaginaPreparata& p, int) { scrittore.pagina(r, p); });
    scrittore.chiudi();
    pagine(ReportElencoSoggetti::frxReport1().nome, n, pdf);
    return 0;
}

int dossier(const QStringList& arg)
{
    static const char* uso = "Uso: sorvel-cli report dossier SOGGETTO [--ruolo N] --pdf FILE";
    const Argomenti a(arg, {{QStringLiteral("--pdf")}, {QStringLiteral("--ruolo")}}, 1, 1, QString::fromUtf8(uso));
    const qint32 soggetto = numeroSoggetto(a.posizionali().front());
    const QString pdf = pdfObbligatorio(a, uso);
    std::optional<qint32> ruolo;
    if (const auto valore = a.valore(u"--ruolo")) {
        ruolo = intero32(*valore);
        if (!ruolo)
            throw Errore(QStringLiteral("Superficie a ruolo non valida: '%1' (%2)").arg(*valore, gammaIntero32()));
    }
    TdTabelle d;
    avvia(d);
    ControlloUscite(d.fileProtetti()).file(pdf);
    Istantanea vista(d.connessione());
    richiediSoggetto(d, soggetto);
    ScrittorePdf scrittore(pdf);
    // With --ruolo the report prints as in the hand-off mode.
    if (ruolo) {
        d.ModalitaS = true;
        d.SuperficieRuolo = *ruolo;
    }
    DossierSoggetto ds(d);
    ds.apri(soggetto);
    const Confronto figure = ds.confronta(soggetto, d.SuperficieRuolo);
    ReportDossier report(d);
    scrivi(report.prepara(ds, soggetto, d.ModalitaS ? QStringLiteral("S") : QString(), figure), scrittore, pdf);
    return 0;
}

// A report page by page into its PDF file and, with --xlsx, its
// spreadsheet; both replace their targets only once both are complete.
// `prepara` hands the pages over and returns their number.
int pdfEFoglio(const QStringList& arg, const char* uso, const QString& titolo,
               const std::function<int(TdTabelle&, const ConsegnaPagina&)>& prepara)
{
    const Argomenti a(arg, {{QStringLiteral("--pdf")}, {QStringLiteral("--xlsx")}}, 0, 0, QString::fromUtf8(uso));
    const QString pdf = pdfObbligatorio(a, uso);
    const QString xlsx = a.valore(u"--xlsx").value_or(QString());
    if (a.ha(u"--xlsx") && xlsx.isEmpty())
        throw Errore(QString::fromUtf8(uso));
    TdTabelle d;
    avvia(d);
    ControlloUscite uscite(d.fileProtetti());
    uscite.file(pdf);
    if (!xlsx.isEmpty())
        uscite.file(xlsx);
    ScrittorePdf scrittore(pdf);
    std::unique_ptr<FoglioXlsx> foglio;
    if (!xlsx.isEmpty())
        foglio = std::make_unique<FoglioXlsx>(xlsx);
    Istantanea vista(d.connessione());
    const int n = prepara(d, [&](const ReportPreparato& r, const PaginaPreparata& p, int) {
        scrittore.pagina(r, p);
        if (foglio)
            foglio->pagina(r, p);
    });
    scrittore.termina();
    if (foglio)
        foglio->termina();
    scrittore.conferma();
    if (foglio)
        foglio->conferma();
    pagine(titolo, n, pdf);
    if (foglio) {
        const int righe = foglio->righe();
        out() << titolo << ": " << righe << (righe == 1 ? " riga" : " righe") << " in " << QFileInfo(xlsx).filePath()
              << '\n';
    }
    return 0;
}

// The control listing of the loaded roll, and its spreadsheet.
int listing(const QStringList& arg)
{
    return pdfEFoglio(arg, "Uso: sorvel-cli report listing --pdf FILE [--xlsx FILE]", ReportTabulato::frxReport1().nome,
                      [](TdTabelle& d, const ConsegnaPagina& c) { return ReportTabulato(d).prepara(c); });
}

// The owners not in the roll, and their spreadsheet.
int absent(const QStringList& arg)
{
    return pdfEFoglio(arg, "Uso: sorvel-cli report absent --pdf FILE [--xlsx FILE]", ReportAssenti::modello().nome,
                      [](TdTabelle& d, const ConsegnaPagina& c) { return ReportAssenti(d).prepara(c); });
}

// The outcome of the roll load on one page.
int summary(const QStringList& arg)
{
    static const char* uso = "Uso: sorvel-cli report summary --pdf FILE";
    const Argomenti a(arg, {{QStringLiteral("--pdf")}}, 0, 0, QString::fromUtf8(uso));
    const QString pdf = pdfObbligatorio(a, uso);
    TdTabelle d;
    avvia(d);
    ControlloUscite(d.fileProtetti()).file(pdf);
    ScrittorePdf scrittore(pdf);
    scrivi(ReportRiepilogo::prepara(d), scrittore, pdf);
    return 0;
}

// The batch letters, page by page into the PDF file and, with --split, one
// file per letter. The PDF replaces its target only when every letter was
// written.
int letters(const QStringList& arg)
{
    static const char* uso = "Uso: sorvel-cli report letters --pdf FILE [--split CARTELLA]";
    const Argomenti a(arg, {{QStringLiteral("--pdf")}, {QStringLiteral("--split")}}, 0, 0, QString::fromUtf8(uso));
    const QString pdf = pdfObbligatorio(a, uso);
    const QString cartella = a.valore(u"--split").value_or(QString());
    if (a.ha(u"--split") && cartella.isEmpty())
        throw Errore(QString::fromUtf8(uso));
    TdTabelle d;
    avvia(d);
    const QList<FileProtetto> protetti = d.fileProtetti();
    ControlloUscite uscite(protetti);
    uscite.file(pdf);
    if (!cartella.isEmpty()) {
        uscite.cartella(cartella);
        // the register too is an output: no other may take its place
        uscite.file(RegistroLettere::fileCsv(cartella));
        uscite.file(RegistroLettere::fileXlsx(cartella));
    }
    ScrittorePdf scrittore(pdf);
    ReportLettere lettere(d, ReportLettere::Uso::Tutte);
    std::unique_ptr<LettereDivise> divise;
    if (!cartella.isEmpty()) {
        QStringList evita = uscite.uscite();
        for (const FileProtetto& p : protetti)
            evita << p.file;
        divise = std::make_unique<LettereDivise>(cartella, evita);
        lettere.allaLettera = [&](const ReportLettere::Lettera& l) { divise->lettera(l); };
    } else {
        // counted, not kept: a batch of any size takes the memory of one letter
        lettere.allaLettera = [](const ReportLettere::Lettera&) {};
    }
    Istantanea vista(d.connessione());
    const int n = lettere.prepara([&](const ReportPreparato& r, const PaginaPreparata& p, int numero) {
        scrittore.pagina(r, p);
        if (divise)
            divise->pagina(r, p, numero);
    });
    scrittore.termina();
    if (divise)
        divise->chiudi();
    scrittore.conferma();
    const QString titolo = ReportLettere::frxReport2(ReportLettere::Uso::Tutte).nome;
    pagine(titolo, n, pdf);
    out() << titolo << ": " << lettere.numeroLettere() << (lettere.numeroLettere() == 1 ? " lettera" : " lettere") << '\n';
    if (divise) {
        out() << titolo << ": " << divise->file() << " file" << " in " << QFileInfo(cartella).filePath() << '\n';
        for (const QString& riga : divise->esito().mid(1))
            out() << riga << '\n';
    }
    return 0;
}

// The single letter of one owner, as the dossier's "Lettera" prints it.
int letter(const QStringList& arg)
{
    static const char* uso = "Uso: sorvel-cli report letter SOGGETTO --pdf FILE";
    const Argomenti a(arg, {{QStringLiteral("--pdf")}}, 1, 1, QString::fromUtf8(uso));
    const qint32 soggetto = numeroSoggetto(a.posizionali().front());
    const QString pdf = pdfObbligatorio(a, uso);
    TdTabelle d;
    avvia(d);
    ControlloUscite(d.fileProtetti()).file(pdf);
    Istantanea vista(d.connessione());
    richiediSoggetto(d, soggetto);
    ScrittorePdf scrittore(pdf);
    ReportLettere lettera(d, ReportLettere::Uso::Singola);
    scrivi(lettera.preparaSingola(soggetto), scrittore, pdf);
    return 0;
}

}  // namespace

int report(const QStringList& arg)
{
    static const std::map<QString, std::function<int(const QStringList&)>> report{
        {QStringLiteral("owners"), owners},
        {QStringLiteral("dossier"), dossier},
        {QStringLiteral("listing"), listing},
        {QStringLiteral("absent"), absent},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("letters"), letters},
        {QStringLiteral("letter"), letter},
    };
    const auto it = arg.isEmpty() ? report.end() : report.find(arg[0]);
    if (it == report.end())
        throw Errore(QStringLiteral("Uso: sorvel-cli report owners|dossier|listing|absent|summary|letters|letter ... (report sconosciuto: '%1')")
                         .arg(arg.value(0)));
    return it->second(arg.mid(1));
}

}  // namespace Cli

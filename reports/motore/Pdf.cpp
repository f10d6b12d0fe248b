/*
 * Writes prepared pages to PDF with Qt's PDF writer and parses a typed page selection.
 * ScrittorePdf sets up the writer and painter on the first page, taking size, title and PDF/A from
 * that page's report. It opens a new page for each later one and draws each page with Pittore;
 * termina ends painting, and conferma commits the file when the writer owns one. EsportatorePdf
 * drives it over a list of page numbers counted from 1, reporting progress. Overloads taking a
 * ReportPreparato wrap it in a PagineInMemoria that does not own it.
 */
#include "Errore.h"
#include "Esportatore.h"
#include "FileUscita.h"
#include "Pittore.h"

#include <QDir>
#include <QFileDevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

QList<int> TutteLePagine(const ReportPreparato& r) { return TutteLePagine(PagineDi(r)); }

QList<int> TutteLePagine(const PagineReport& r)
{
    QList<int> p;
    p.reserve(r.numero());
    // Numbers run from 1, the form the export functions take.
    for (int n = 1; n <= r.numero(); ++n)
        p.append(n);
    return p;
}

PagineInMemoria PagineDi(const ReportPreparato& r)
{
    // a view, without ownership: the report outlives it
    return PagineInMemoria(std::shared_ptr<const ReportPreparato>(std::shared_ptr<void>(), &r));
}

void Esportatore::esporta(const ReportPreparato& r, const QString& file, const QList<int>& pagine,
                          const AvanzamentoEsportazione& avanzamento, int disposizione)
{
    esporta(PagineDi(r), file, pagine, avanzamento, disposizione);
}

std::optional<QList<int>> PagineScelte(const QString& testo, int totale)
{
    // Each comma-separated part is one page or a range of pages; at most nine digits keeps toInt
    // within int.
    static const QRegularExpression voce(QStringLiteral("^(\\d{1,9})(?:-(\\d{1,9}))?$"));
    QString t = testo;
    // Only ordinary spaces are removed, so "1, 3-5" is accepted.
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    // One flag per page, with index 0 unused. Repeated or overlapping parts just set flags again,
    // so "3-5,4,1" with totale 5 yields 1, 3, 4, 5 in order.
    std::vector<bool> scelte(size_t(std::max(0, totale)) + 1, false);
    for (const QString& parte : t.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = voce.match(parte);
        if (!m.hasMatch())
            return std::nullopt;
        const int da = m.captured(1).toInt();
        const int a = m.captured(2).isEmpty() ? da : m.captured(2).toInt();
        // Page 0, a reversed range or a page past the total rejects the whole text; with totale 0
        // every part fails.
        if (da < 1 || a < da || a > totale)
            return std::nullopt;
        for (int n = da; n <= a; ++n)
            scelte[size_t(n)] = true;
    }
    QList<int> p;
    for (int n = 1; n <= totale; ++n)
        if (scelte[size_t(n)])
            p.append(n);
    return p;
}

ScrittorePdf::ScrittorePdf(const QString& file)
    : uscita_(std::make_unique<FileUscita>(file)), dispositivo_(&uscita_->dispositivo())
{
}

ScrittorePdf::ScrittorePdf(QIODevice& dispositivo) : dispositivo_(&dispositivo) {}

QString ScrittorePdf::nomeFile() const
{
    if (uscita_)
        return uscita_->nome();
    // Without an owned output, the name comes from the device only when that device is a file.
    const auto* f = qobject_cast<const QFileDevice*>(dispositivo_);
    return f ? f->fileName() : QString();
}

ScrittorePdf::~ScrittorePdf()
{
    if (pittore_ && pittore_->isActive())
        pittore_->end();
}

void ScrittorePdf::pagina(const ReportPreparato& r, const PaginaPreparata& p)
{
    if (!pdf_) {
        pdf_ = std::make_unique<QPdfWriter>(dispositivo_);
        // Painter coordinates are in dots per inch at this resolution.
        pdf_->setResolution(1200);
        if (r.pdfA)
            pdf_->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        pdf_->setCreator(QStringLiteral("Sorvel"));
        pdf_->setTitle(r.titolo);
        pdf_->setPageSize(
            QPageSize(QSizeF(r.larghezza, r.altezza), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        // With zero margins the paint area covers the whole page size.
        pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
        pittore_ = std::make_unique<QPainter>();
        if (!pittore_->begin(pdf_.get()))
            throw Errore(QStringLiteral("Impossibile scrivere il file \"%1\": il documento PDF non si avvia")
                             .arg(QDir::toNativeSeparators(nomeFile())));
    } else {
        // Every later page reuses the settings fixed by the first page's report.
        pdf_->newPage();
    }
    Pittore::disegnaPagina(*pittore_, r, p);
    ++pagine_;
}

void ScrittorePdf::termina()
{
    // When no page was written, a writer with default settings is opened and closed, so the output
    // is still a PDF document.
    if (!pittore_) {
        // no page: an empty document
        pdf_ = std::make_unique<QPdfWriter>(dispositivo_);
        pittore_ = std::make_unique<QPainter>();
        pittore_->begin(pdf_.get());
    }
    if (pittore_->isActive())
        pittore_->end();
    // the device's own write errors come out when the file is confirmed
}

void ScrittorePdf::conferma()
{
    if (uscita_)
        uscita_->conferma();
}

void EsportatorePdf::esporta(const PagineReport& r, const QString& file, const QList<int>& pagine,
                             const AvanzamentoEsportazione& avanzamento, int)
{
    ScrittorePdf pdf(file);
    const int totale = int(pagine.size());
    int fatte = 0;
    for (int n : pagine) {
        // Numbers outside 1 to numero are skipped without notice, though the progress total still
        // counts them.
        if (n < 1 || n > r.numero())
            continue;
        // The store counts pages from 0 and the list from 1.
        pdf.pagina(r.report(), *r.pagina(n - 1));
        if (avanzamento && !avanzamento(++fatte, totale))
            return;  // cancelled: the previous file stays
    }
    pdf.chiudi();
}

void ScriviPdf(const ReportPreparato& r, const QString& file) { ScriviPdf(PagineDi(r), file); }

void ScriviPdf(const PagineReport& r, const QString& file)
{
    EsportatorePdf().esporta(r, file, TutteLePagine(r));
}

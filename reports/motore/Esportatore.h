#pragma once
// What writes a prepared report to a file: PDF here; the spreadsheet export
// implements the same interface from the text boxes' values, kinds, fonts,
// backgrounds and boxes.

#include "PagineReport.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FileUscita;
class QPdfWriter;
class QPainter;

// Told of each page done (how many, out of how many); false stops the export.
using AvanzamentoEsportazione = std::function<bool(int fatte, int totale)>;

class Esportatore {
public:
    virtual ~Esportatore() = default;
    // Its name in the preview's export menu, and the file dialog's filter.
    virtual QString nome() const = 0;
    virtual QString filtroFile() const = 0;
    // The layouts it can write, in the clerk's words, the first the default;
    // empty when it has one only.
    virtual QStringList disposizioni() const { return {}; }
    // Writes the pages numbered in `pagine` (from 1, ascending; numbers
    // beyond the report are skipped) to `file` in layout `disposizione`
    // (an index of disposizioni()), whole or not at all: raises Errore when
    // it cannot be written, and a cancelled export leaves the previous file
    // as it was.
    virtual void esporta(const PagineReport& r, const QString& file, const QList<int>& pagine,
                         const AvanzamentoEsportazione& avanzamento = {}, int disposizione = 0) = 0;
    // The same for a report prepared whole.
    void esporta(const ReportPreparato& r, const QString& file, const QList<int>& pagine,
                 const AvanzamentoEsportazione& avanzamento = {}, int disposizione = 0);
};

// Every page of `r`: 1 to its number of pages.
QList<int> TutteLePagine(const ReportPreparato& r);
QList<int> TutteLePagine(const PagineReport& r);
// A report prepared whole seen as its pages, for as long as it lives.
PagineInMemoria PagineDi(const ReportPreparato& r);
// A choice of pages as a clerk writes it, "1-3,5": numbers and ranges
// separated by commas, blanks ignored, each from 1 to `totale`; ascending,
// each page once. Nothing when the text is empty or not of that form.
std::optional<QList<int>> PagineScelte(const QString& testo, int totale);

// Writes PDF files: each page at its size, fonts embedded, texts selectable.
class EsportatorePdf : public Esportatore {
public:
    QString nome() const override { return QStringLiteral("Documento PDF"); }
    QString filtroFile() const override { return QStringLiteral("Documento PDF (*.pdf)"); }
    using Esportatore::esporta;
    void esporta(const PagineReport& r, const QString& file, const QList<int>& pagine,
                 const AvanzamentoEsportazione& avanzamento = {}, int disposizione = 0) override;
};

// A PDF file written page by page, as a preparation hands its pages over.
// The bytes go to a temporary file beside the target (FileUscita), which
// replaces the target only when the document is complete: a failure leaves
// the previous file as it was. The temporary file is made at once, so a
// folder that cannot be written is an error before a long preparation.
class ScrittorePdf {
public:
    explicit ScrittorePdf(const QString& file);
    // Into a device the caller owns and keeps open (a temporary file); conferma() does nothing.
    explicit ScrittorePdf(QIODevice& dispositivo);
    ~ScrittorePdf();
    ScrittorePdf(const ScrittorePdf&) = delete;
    ScrittorePdf& operator=(const ScrittorePdf&) = delete;

    void pagina(const ReportPreparato& r, const PaginaPreparata& p);
    // Ends the document, still in its temporary file; raises Errore when it
    // could not be written.
    void termina();
    // Puts the ended document in place of the target; raises Errore when it
    // cannot (the target is then as it was).
    void conferma();
    // Both.
    void chiudi()
    {
        termina();
        conferma();
    }
    int pagine() const { return pagine_; }

private:
    QString nomeFile() const;

    std::unique_ptr<FileUscita> uscita_;
    QIODevice* dispositivo_ = nullptr;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> pittore_;
    int pagine_ = 0;
};

// The whole report as a PDF file.
void ScriviPdf(const ReportPreparato& r, const QString& file);
void ScriviPdf(const PagineReport& r, const QString& file);

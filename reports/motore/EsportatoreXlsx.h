#pragma once
// The spreadsheet export of a prepared report: one XLSX worksheet, laid out
// as one continuous table (the default) or as the pages are printed
// (DisposizioniXlsx.h). Every printed value keeps its kind (a whole number
// or a date is a number), its font, alignment and background colour. Written
// row after row in constant memory, into a temporary file that replaces the
// target only when complete.

#include "Esportatore.h"

#include <memory>

class DisposizioneXlsx;
class LibroXlsx;

enum class FormaXlsx { Tabella, ComeLePagine };

// A worksheet written page by page, as a preparation hands its pages over.
class FoglioXlsx {
public:
    // Raises Errore when the file cannot be created (checked at once, before
    // a long preparation).
    explicit FoglioXlsx(const QString& file, FormaXlsx forma = FormaXlsx::Tabella);
    ~FoglioXlsx();
    FoglioXlsx(const FoglioXlsx&) = delete;
    FoglioXlsx& operator=(const FoglioXlsx&) = delete;

    // Raises Errore when the page would take the sheet beyond its last row.
    void pagina(const ReportPreparato& r, const PaginaPreparata& p);
    // Ends the workbook, still in a temporary file; raises Errore when it
    // could not be written.
    void termina();
    // Puts the ended workbook in place of the target; raises Errore when it
    // cannot (the target is then as it was).
    void conferma();
    void chiudi()
    {
        termina();
        conferma();
    }
    // The rows written so far.
    int righe() const;

private:
    std::unique_ptr<LibroXlsx> libro_;
    FormaXlsx forma_;
    std::unique_ptr<DisposizioneXlsx> disposizione_;  // made at the first page, from its report's grid
};

class EsportatoreXlsx : public Esportatore {
public:
    QString nome() const override { return QStringLiteral("Foglio di calcolo Excel"); }
    QString filtroFile() const override { return QStringLiteral("Foglio di calcolo Excel (*.xlsx)"); }
    // In the order of FormaXlsx.
    QStringList disposizioni() const override
    {
        return {QStringLiteral("Una tabella continua (titolo e intestazioni una volta, righe senza interruzioni)"),
                QStringLiteral("Come le pagine (ogni pagina com'è stampata)")};
    }
    using Esportatore::esporta;
    void esporta(const PagineReport& r, const QString& file, const QList<int>& pagine,
                 const AvanzamentoEsportazione& avanzamento = {}, int disposizione = 0) override;
};

#pragma once
// A workbook of one worksheet, written row after row in libxlsxwriter's
// constant-memory mode (a report of any length takes the memory of one row)
// into a temporary file beside the target, which replaces the target only
// when complete (FileUscita): a failure leaves the previous file as it was.
// Its cells hold the values of a report's text boxes with their fonts,
// alignments and backgrounds: a whole number or a date as a number (dates
// shown dd/mm/yyyy), anything else as text.

#include "Misuratore.h"
#include "ReportPreparato.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <tuple>

class FileUscita;
class QTemporaryFile;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class LibroXlsx {
public:
    static constexpr int righeMassime = 1048576;  // rows of a worksheet

    // Raises Errore when the file cannot be created (checked at once, before
    // a long preparation).
    explicit LibroXlsx(const QString& file);
    // Not ended: nothing is written, the target stays as it was.
    ~LibroXlsx();
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;

    // How a text box's cell looks: its font, colour, background and
    // alignment; `aCapo` wraps its text (from the top, or centred with
    // `centrato`); `conValore` formats its number or date.
    lxw_format* formato(const ReportPreparato& r, const TestoPreparato& t, bool aCapo, bool conValore = true,
                        bool centrato = false);

    // A cell in the sheet's own font, for a table of plain values: bold for
    // a heading; whole numbers shown without decimals.
    lxw_format* formatoSemplice(bool grassetto, bool intero);

    // `t`'s value in a cell; a text.
    void scrivi(int riga, int colonna, const TestoPreparato& t, lxw_format* f);
    void scriviTesto(int riga, int colonna, const QString& testo, lxw_format* f);
    void scriviNumero(int riga, int colonna, double numero, lxw_format* f);
    // The columns `da` to `a` of one row as one cell, whose value is then
    // written in its first column.
    void unisci(int riga, int da, int a, lxw_format* f);
    void vuota(int riga, int colonna, lxw_format* f);

    // Before the row's first cell.
    void altezzaRiga(int riga, double punti);
    // At any time before termina().
    void larghezzaColonna(int colonna, double caratteri);
    void bloccaSopra(int riga);  // the rows above `riga` stay in view
    // Printed from the spreadsheet: A4, as wide as one page, the rows up to
    // `ultimaRipetuta` (when not negative) again at the top of every page.
    void impagina(int ultimaRipetuta, bool orizzontale = false);
    // While `ultimaRiga` is the last row written (the rows already gone are
    // the writer's no longer).
    void filtro(int primaRiga, int ultimaRiga, int ultimaColonna);

    // Raises Errore when `righe` more rows from `riga` would pass the last.
    static void controllaRighe(qint64 riga, qint64 righe);

    // The width in characters of the sheet's default font (Calibri 11, 7
    // pixels a character at 96 per inch) of a column `mm` wide, and the width
    // a text needs to show whole, with a little room on both sides.
    static double caratteriPerMm(double mm);
    double caratteriPerTesto(const Carattere& c, QStringView testo);

    // Ends the workbook, still in its temporary file; raises Errore when it
    // could not be written.
    void termina();
    // Puts the ended workbook in place of the target; raises Errore when it
    // cannot (the target is then as it was).
    void conferma();

private:
    QString file_;
    std::unique_ptr<FileUscita> uscita_;
    std::unique_ptr<QTemporaryFile> temporaneo_;  // what libxlsxwriter writes
    QByteArray cartellaTemporanea_;               // where it keeps its rows meanwhile
    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* foglio_ = nullptr;
    using Chiave = std::tuple<QString, double, bool, bool, bool, QRgb, QRgb, int, bool, int, bool>;
    std::map<Chiave, lxw_format*> formati_;
    std::map<std::pair<bool, bool>, lxw_format*> formatiSemplici_;
    Misuratore misura_;
};

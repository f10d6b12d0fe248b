/*
 * Writes a one-sheet workbook with libxlsxwriter in constant-memory mode. The constructor creates
 * a temporary file beside the target and opens the workbook on it. formato and formatoSemplice
 * create each distinct cell format once and cache it. The writing methods put cells and row
 * settings into the sheet. termina closes the workbook and copies its temporary file into the
 * FileUscita, and conferma then puts that file in place of the target. Failures raise Errore
 * naming the target file.
 */
#include "LibroXlsx.h"

#include "Errore.h"
#include "FileUscita.h"
#include "Piattaforma.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

constexpr double altezzaMassima = 409;  // points, the tallest row a worksheet allows
constexpr double pixelPerMm = 96.0 / 25.4;
constexpr double pixelPerCarattere = 7;  // Calibri 11, the sheet's default font
// The first day Excel counts right: before 1 March 1900 its day numbers are
// off by one (it takes 1900 for a leap year), so earlier dates go as text.
const qint64 giornoPrimoMarzo1900 = QDate(1900, 3, 1).toJulianDay();
// Serial day numbers count from this day: 1 March 1900 gives 61.
const qint64 giornoZeroExcel = QDate(1899, 12, 30).toJulianDay();

bool dataInExcel(const TestoPreparato& t)
{
    // For a date, `t.numero` holds a Julian day number, and only days from 1 March 1900 on are
    // written as numbers.
    return t.tipo == TestoPreparato::Tipo::Data && qint64(t.numero) >= giornoPrimoMarzo1900;
}

}  // namespace

LibroXlsx::LibroXlsx(const QString& file) : file_(file), uscita_(std::make_unique<FileUscita>(file))
{
    // beside the target, on its disk; removed however the export ends
    const QFileInfo fi(file);
    // QTemporaryFile fills the XXXXXX with a unique part. Opening it creates the file; closing it
    // releases it so libxlsxwriter can write to it by name, while the object still removes the
    // file when destroyed.
    temporaneo_ = std::make_unique<QTemporaryFile>(fi.absoluteDir().filePath(fi.fileName() + QStringLiteral(".XXXXXX.tmp")));
    if (!temporaneo_->open())
        throw Errore(MessaggioScrittura(file, *temporaneo_, true));
    temporaneo_->close();
    lxw_workbook_options opzioni{};
    // In constant-memory mode a row is written out once a later row begins, so cells must come row
    // after row.
    opzioni.constant_memory = LXW_TRUE;
    // the rows it keeps until the end (files unlinked at once) also on the
    // target's disk: a full disk is the target's, and said so
    cartellaTemporanea_ = QFile::encodeName(QDir::toNativeSeparators(fi.absolutePath()));
    // `cartellaTemporanea_` is a member so that the pointer kept in `opzioni` stays valid while
    // the workbook lives.
    opzioni.tmpdir = cartellaTemporanea_.data();
    {
        Piattaforma::ErroreStandardMuto muto;
        libro_ = workbook_new_opt(QFile::encodeName(temporaneo_->fileName()).constData(), &opzioni);
        foglio_ = libro_ ? workbook_add_worksheet(libro_, nullptr) : nullptr;
    }
    if (!foglio_) {
        // errno is read at once, before lxw_workbook_free can change it.
        const int e = errno;
        if (libro_)
            lxw_workbook_free(libro_);
        // Cleared so that the destructor does not free the workbook a second time.
        libro_ = nullptr;
        throw Errore(MessaggioScritturaErrno(file, e, QStringLiteral("libxlsxwriter non crea il foglio di calcolo")));
    }
}

LibroXlsx::~LibroXlsx()
{
    // not ended: nothing is written; the temporary file goes with its object
    if (libro_)
        lxw_workbook_free(libro_);
}

lxw_format* LibroXlsx::formato(const ReportPreparato& r, const TestoPreparato& t, bool aCapo, bool conValore,
                               bool centrato)
{
    const Carattere& c = r.caratteri[t.carattere];
    uint8_t allineamento = LXW_ALIGN_LEFT;
    switch (t.orizzontale) {
    case Orizzontale::Sinistra: allineamento = LXW_ALIGN_LEFT; break;
    case Orizzontale::Centro: allineamento = LXW_ALIGN_CENTER; break;
    case Orizzontale::Destra: allineamento = LXW_ALIGN_RIGHT; break;
    case Orizzontale::Giustificato: allineamento = aCapo ? LXW_ALIGN_JUSTIFY : LXW_ALIGN_LEFT; break;
    }
    // The number format depends on the value, so it is part of the key: the same font may need
    // "0", "General" or a date format.
    enum { Nessuno, Intero, Decimale, Data } numero = Nessuno;
    if (conValore && t.tipo == TestoPreparato::Tipo::Numero)
        numero = t.numero == std::floor(t.numero) ? Intero : Decimale;
    else if (conValore && dataInExcel(t))
        numero = Data;
    // A text that does not wrap is always centred vertically in its row.
    centrato = centrato || !aCapo;
    // Every attribute that changes the format's look is in the key, so texts that look alike share
    // one lxw_format; the workbook owns the formats it adds.
    const Chiave k{c.famiglia, c.punti,           c.grassetto, c.corsivo,   c.sottolineato, t.colore,
                   t.sfondo,   int(allineamento), aCapo,       int(numero), centrato};
    if (const auto it = formati_.find(k); it != formati_.end())
        return it->second;
    lxw_format* f = workbook_add_format(libro_);
    format_set_font_name(f, c.famiglia.toUtf8().constData());
    format_set_font_size(f, c.punti);
    if (c.grassetto)
        format_set_bold(f);
    if (c.corsivo)
        format_set_italic(f);
    if (c.sottolineato)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    // The alpha is masked off, and a colour of 0 in RGB sets no font colour, leaving the sheet's
    // default.
    if ((t.colore & 0xFFFFFF) != 0)
        format_set_font_color(f, t.colore & 0xFFFFFF);
    // A background is painted only when it is not fully transparent, and its alpha is dropped.
    if (qAlpha(t.sfondo)) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, t.sfondo & 0xFFFFFF);
    }
    format_set_align(f, allineamento);
    // A second format_set_align call sets the vertical alignment, kept apart from the horizontal
    // one.
    format_set_align(f, centrato ? LXW_ALIGN_VERTICAL_CENTER : LXW_ALIGN_VERTICAL_TOP);
    if (aCapo)
        format_set_text_wrap(f);
    switch (numero) {
    case Nessuno: break;
    case Intero: format_set_num_format(f, "0"); break;
    case Decimale: format_set_num_format(f, "General"); break;
    case Data: format_set_num_format(f, "dd/mm/yyyy"); break;
    }
    formati_.emplace(k, f);
    return f;
}

void LibroXlsx::scrivi(int riga, int colonna, const TestoPreparato& t, lxw_format* f)
{
    const auto r = lxw_row_t(riga);
    const auto c = lxw_col_t(colonna);
    // A text with no lines gets a blank cell that still carries its format, such as its
    // background.
    if (t.righe.isEmpty())
        worksheet_write_blank(foglio_, r, c, f);
    else if (t.tipo == TestoPreparato::Tipo::Numero)
        worksheet_write_number(foglio_, r, c, t.numero, f);
    else if (dataInExcel(t))
        worksheet_write_number(foglio_, r, c, double(qint64(t.numero) - giornoZeroExcel), f);
    else
        worksheet_write_string(foglio_, r, c, t.testo.toUtf8().constData(), f);
}

void LibroXlsx::unisci(int riga, int da, int a, lxw_format* f)
{
    // an empty range: its value, written after it, keeps its kind (a number stays a number)
    if (a > da)
        worksheet_merge_range(foglio_, lxw_row_t(riga), lxw_col_t(da), lxw_row_t(riga), lxw_col_t(a), "", f);
}

lxw_format* LibroXlsx::formatoSemplice(bool grassetto, bool intero)
{
    // The reference inserts a null pointer for a new key, and that slot is filled on first use.
    lxw_format*& f = formatiSemplici_[{grassetto, intero}];
    if (!f) {
        f = workbook_add_format(libro_);
        if (grassetto)
            format_set_bold(f);
        if (intero)
            format_set_num_format(f, "0");
    }
    return f;
}

void LibroXlsx::scriviNumero(int riga, int colonna, double numero, lxw_format* f)
{
    worksheet_write_number(foglio_, lxw_row_t(riga), lxw_col_t(colonna), numero, f);
}

void LibroXlsx::scriviTesto(int riga, int colonna, const QString& testo, lxw_format* f)
{
    worksheet_write_string(foglio_, lxw_row_t(riga), lxw_col_t(colonna), testo.toUtf8().constData(), f);
}

void LibroXlsx::vuota(int riga, int colonna, lxw_format* f)
{
    worksheet_write_blank(foglio_, lxw_row_t(riga), lxw_col_t(colonna), f);
}

void LibroXlsx::altezzaRiga(int riga, double punti)
{
    // Clamped to 1–409 points: 0.4 becomes 1 and 500 becomes 409.
    worksheet_set_row(foglio_, lxw_row_t(riga), std::clamp(punti, 1.0, altezzaMassima), nullptr);
}

void LibroXlsx::larghezzaColonna(int colonna, double caratteri)
{
    worksheet_set_column(foglio_, lxw_col_t(colonna), lxw_col_t(colonna), caratteri, nullptr);
}

void LibroXlsx::bloccaSopra(int riga) { worksheet_freeze_panes(foglio_, lxw_row_t(riga), 0); }

void LibroXlsx::impagina(int ultimaRipetuta, bool orizzontale)
{
    worksheet_set_paper(foglio_, 9);  // A4
    if (orizzontale)
        worksheet_set_landscape(foglio_);
    // One page wide, and with 0 for the height, as many pages tall as the rows need.
    worksheet_fit_to_pages(foglio_, 1, 0);
    if (ultimaRipetuta >= 0)
        worksheet_repeat_rows(foglio_, 0, lxw_row_t(ultimaRipetuta));
}

void LibroXlsx::filtro(int primaRiga, int ultimaRiga, int ultimaColonna)
{
    const lxw_error e =
        worksheet_autofilter(foglio_, lxw_row_t(primaRiga), 0, lxw_row_t(ultimaRiga), lxw_col_t(ultimaColonna));
    if (e != LXW_NO_ERROR)
        throw Errore(QStringLiteral("Filtro del foglio di calcolo \"%1\" non impostato: %2")
                         .arg(QDir::toNativeSeparators(file_), QString::fromUtf8(lxw_strerror(e))));
}

void LibroXlsx::controllaRighe(qint64 riga, qint64 righe)
{
    // For example, row 1048570 plus 10 rows gives 1048580, past 1048576, and raises an error.
    if (riga + righe > righeMassime)
        throw Errore(QStringLiteral("Il foglio di calcolo non può contenere più di %1 righe: esportare meno pagine")
                         .arg(righeMassime));
}

// For example, 25.4 mm is 96 pixels, about 13.7 characters.
double LibroXlsx::caratteriPerMm(double mm) { return mm * pixelPerMm / pixelPerCarattere; }

double LibroXlsx::caratteriPerTesto(const Carattere& c, QStringView testo)
{
    // the cell's own margins and a little room, so that no value shows "###"
    return (misura_.larghezza(c, testo) * pixelPerMm + 10) / pixelPerCarattere;
}

void LibroXlsx::termina()
{
    // `libro_` is null after a first call, so a second call raises an error.
    if (!libro_)
        throw Errore(QStringLiteral("Foglio di calcolo \"%1\" già chiuso").arg(file_));
    // libxlsxwriter writes the rows to a temporary file of its own without
    // looking at the result: a write that failed there is caught here, or
    // the workbook would come out short of rows
    if (FILE* righe = foglio_->optimize_tmpfile) {
        // errno is cleared so that any code read comes from this flush.
        errno = 0;
        if (std::fflush(righe) != 0 || std::ferror(righe)) {
            const int numeroErrore = errno;
            throw Errore(MessaggioScritturaErrno(file_, numeroErrore, QStringLiteral("righe del foglio di calcolo")));
        }
    }
    lxw_workbook* libro = libro_;
    // Cleared before the close because workbook_close frees the workbook, so the destructor must
    // not free it again.
    libro_ = nullptr;
    lxw_error e;
    int numeroErrore;
    {
        Piattaforma::ErroreStandardMuto muto;
        errno = 0;
        e = workbook_close(libro);
        numeroErrore = errno;
    }
    if (e != LXW_NO_ERROR)
        throw Errore(MessaggioScritturaErrno(file_, numeroErrore, QString::fromUtf8(lxw_strerror(e))));
    // the complete workbook into the target's own temporary file
    QFile letto(temporaneo_->fileName());
    const auto illeggibile = [&] {
        return Errore(QStringLiteral("Impossibile scrivere il file \"%1\": il foglio di calcolo temporaneo non si "
                                     "rilegge. Dettaglio tecnico: %2")
                          .arg(QDir::toNativeSeparators(file_), letto.errorString()));
    };
    if (!letto.open(QIODevice::ReadOnly))
        throw illeggibile();
    // The finished workbook is copied into the target's output in 1 MiB blocks.
    QByteArray blocco(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = letto.read(blocco.data(), blocco.size());
        if (n < 0)
            throw illeggibile();
        if (n == 0)
            break;
        if (uscita_->dispositivo().write(blocco.constData(), n) != n)
            break;  // the error comes out when the file is confirmed
    }
    // Destroying the temporary file's object removes the file.
    temporaneo_.reset();
}

// Meant to follow a termina that returned without an error.
void LibroXlsx::conferma() { uscita_->conferma(); }

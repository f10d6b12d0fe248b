/*
 * Writes the letter register to two outputs at once: a semicolon-separated CSV through FileUscita
 * and a workbook through LibroXlsx, both created in the constructor. The constructor writes the
 * heading row into both. Each riga call turns one Lettera into ten values and appends them as the
 * next row of each output; a value is a number where the field converts to an integer, and text
 * otherwise. conferma finishes the workbook and then confirms both files, so it comes after the
 * last riga.
 */
#include "RegistroLettere.h"

#include "FileUscita.h"
#include "LibroXlsx.h"

#include <QDir>

namespace {

// The ten headings in the order riga builds its values; larghezze and the Valore array in riga
// must keep the same order and count.
const char* const intestazioni[] = {"File",          "Contribuente", "Soggetto",  "Denominazione",
                                    "Codice fiscale", "Indirizzo",    "Città",     "Superficie dichiarata",
                                    "Superficie di riferimento",      "Superficie accertabile"};
constexpr int colonne = int(std::size(intestazioni));
// widths in characters, for a register read on screen
const double larghezze[colonne] = {34, 12, 10, 32, 18, 32, 20, 21, 25, 23};

// A field of the CSV file: quoted when it holds the separator, a quote or a
// line break. A text a spreadsheet would take for a formula (=, +, -, @ at
// its start) is kept as text by a leading apostrophe.
QString campoCsv(QString t, bool testo)
{
    // A text such as =1+1 is written as '=1+1. Numbers are passed with testo false, so a numeric
    // -5 stays -5 while the text -5 becomes '-5.
    if (testo && !t.isEmpty() && QStringView(u"=+-@\t\r").contains(t.front()))
        t.prepend(QLatin1Char('\''));
    // A field Rossi; Mario becomes "Rossi; Mario". Inner quotes are doubled first, so a"b is
    // written as "a""b".
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
        t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1Char('"'), QLatin1String("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

// One cell of a row: numero tells whether n goes to the workbook as a number; testo is the CSV
// form in either case.
struct Valore {
    QString testo;
    bool numero = false;
    double n = 0;
};

// A null value gives empty text. A value that toLongLong cannot convert keeps its trimmed text and
// is not a number. Otherwise the integer serves both as the CSV text and as the cell value.
Valore numero(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (v.isNull() || !ok)
        return {v.isNull() ? QString() : v.toString().trimmed(), false, 0};
    return {QString::number(n), true, double(n)};
}

}  // namespace

QString RegistroLettere::fileCsv(const QString& cartella) { return QDir(cartella).filePath(QStringLiteral("elenco.csv")); }

QString RegistroLettere::fileXlsx(const QString& cartella)
{
    return QDir(cartella).filePath(QStringLiteral("elenco.xlsx"));
}

RegistroLettere::RegistroLettere(const QString& cartella)
    : csv_(std::make_unique<FileUscita>(fileCsv(cartella))), xlsx_(std::make_unique<LibroXlsx>(fileXlsx(cartella)))
{
    QStringList riga;
    for (int c = 0; c < colonne; ++c) {
        const QString t = QString::fromUtf8(intestazioni[c]);
        riga << campoCsv(t, true);
        xlsx_->scriviTesto(0, c, t, xlsx_->formatoSemplice(true, false));
        xlsx_->larghezzaColonna(c, larghezze[c]);
    }
    csv_->dispositivo().write("\xEF\xBB\xBF");  // the byte order mark: UTF-8 to a spreadsheet
    csv_->dispositivo().write((riga.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8());
    xlsx_->bloccaSopra(1);
    xlsx_->impagina(0, true);  // printed across, the headings on every page
}

RegistroLettere::~RegistroLettere() = default;

void RegistroLettere::riga(const QString& file, const ReportLettere::Lettera& l)
{
    const Valore valori[colonne] = {{file},
                                    numero(l.contribuente),
                                    numero(l.soggetto),
                                    {l.denominazione.trimmed()},
                                    {l.codFisc},
                                    {l.indirizzo},
                                    {l.citta},
                                    numero(l.ruolo),
                                    numero(l.dichiarabile),
                                    numero(l.accertabile)};
    // righe_ counts the data rows and is also the sheet row index: row 0 holds the headings, so
    // the first letter lands on row 1.
    ++righe_;
    LibroXlsx::controllaRighe(righe_, 1);
    QStringList csv;
    for (int c = 0; c < colonne; ++c) {
        const Valore& v = valori[c];
        csv << campoCsv(v.testo, !v.numero);
        // An empty text leaves the workbook cell unwritten, while the CSV still gets an empty
        // field, so its columns stay aligned.
        if (v.numero)
            xlsx_->scriviNumero(righe_, c, v.n, xlsx_->formatoSemplice(false, true));
        else if (!v.testo.isEmpty())
            xlsx_->scriviTesto(righe_, c, v.testo, xlsx_->formatoSemplice(false, false));
    }
    csv_->dispositivo().write((csv.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8());
}

void RegistroLettere::conferma()
{
    // The workbook is finished before either file is confirmed, and the CSV is confirmed before
    // the workbook.
    xlsx_->termina();
    csv_->conferma();
    xlsx_->conferma();
}

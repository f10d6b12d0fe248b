#pragma once
// The register of a folder of letters for certified mail (PEC): one row per
// file, in the batch's order, with the file's name, the roll's taxpayer code,
// the owner's number and name, the tax code, the roll's address and town and
// the declared, reference and greater assessable surfaces. Written beside the
// files twice: elenco.csv (semicolons, UTF-8 with a byte order mark, as
// Italian spreadsheets open it) and elenco.xlsx; each whole or not at all,
// replacing the register of an earlier run only when complete.

#include "ReportLettere.h"

#include <QString>
#include <memory>

class FileUscita;
class LibroXlsx;

class RegistroLettere {
public:
    static QString fileCsv(const QString& cartella);
    static QString fileXlsx(const QString& cartella);

    // Raises Errore when either file cannot be created.
    explicit RegistroLettere(const QString& cartella);
    // Not confirmed: the earlier register, if any, stays.
    ~RegistroLettere();
    RegistroLettere(const RegistroLettere&) = delete;
    RegistroLettere& operator=(const RegistroLettere&) = delete;

    // The row of the letter written into `file` (its name, without the folder).
    void riga(const QString& file, const ReportLettere::Lettera& l);
    // Both files in place; raises Errore when either could not be written.
    void conferma();
    int righe() const { return righe_; }

private:
    std::unique_ptr<FileUscita> csv_;
    std::unique_ptr<LibroXlsx> xlsx_;
    int righe_ = 0;
};

#pragma once
// Pages of a finished PDF file copied into files of their own (one letter
// each, for certified mail): the fonts, pictures, document information and
// identification (XMP metadata, output intent) of the source go along, so
// that each file is a complete document of the same kind as the source.
// Copying what the source already holds is much cheaper than painting the
// pages again and embedding their fonts once more for every file.
//
// The embedded fonts of the source are subsets. A font's name takes the tag
// the PDF standard asks of a subset ("ABCDEF+LiberationSans") where the
// source gave it only to the font's descriptor (as Qt does), so that readers
// (and poppler's pdffonts) know the font for a subset.

#include <QString>
#include <memory>

class PdfDiviso {
public:
    // Opens the source; raises Errore when it cannot be read as a PDF file.
    explicit PdfDiviso(const QString& sorgente);
    ~PdfDiviso();
    PdfDiviso(const PdfDiviso&) = delete;
    PdfDiviso& operator=(const PdfDiviso&) = delete;

    int pagine() const;
    // Pages [prima, prima + quante) of the source (counted from 0) into
    // `file`, written whole or not at all (FileUscita); raises Errore.
    void scrivi(int prima, int quante, const QString& file) const;

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

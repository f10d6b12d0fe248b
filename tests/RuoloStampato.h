#pragma once
// The small roll the control listing's and the letters' tests print, loaded
// by the real roll load, and what they read back with.

#include "Ambiente.h"
#include "CaricaRuolo.h"
#include "Dump.h"
#include "ElencoSoggetti.h"
#include "Golden.h"
#include "LineaRuolo.h"
#include "dmTabelle.h"

namespace RuoloStampato {

inline const QDateTime adesso(QDate(2025, 3, 14), QTime(9, 5, 7));

// A roll line of 198 columns.
inline QString riga(int codice, const QString& cognome, const QString& nome, const QString& nData, const QString& codFisc,
             const QString& ruolo, const QString& indirizzo)
{
    return LineaRuolo(QString::number(codice), cognome, nome, nData, codFisc, ruolo, indirizzo, QStringLiteral("61121 PESARO"));
}

// The text of a PDF file as pdftotext reads it, blanks and line breaks folded to one blank.
inline QString testoPdf(const QString& file)
{
    return Letto(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).simplified();
}

// The pages of a prepared report as one text, pages separated by " | ".
inline QString tutto(const ReportPreparato& r)
{
    QStringList p;
    for (int i = 0; i < r.numeroPagine(); ++i)
        p.append(testi(r, i).join(QLatin1Char(' ')));
    return p.join(QStringLiteral(" | "));
}

inline const TestoPreparato* cerca(const ReportPreparato& r, int pagina, const QString& testo)
{
    for (const Primitiva& x : r.pagine[size_t(pagina)].primitive)
        if (const auto* t = std::get_if<TestoPreparato>(&x); t && t->stampato() == testo)
            return t;
    return nullptr;
}

// Pesaro (G479) manages; owners and the roll:
//   7 ROSSI MARIO 01/02/1950: units 1 and 2 of 62 m² (listed twice on unit 1);
//     unit 1 has two identifiers and the house number 0012, unit 2 has 12/A;
//     roll 70 m²: 124, 54, 99, 29
//   8 BIANCHI ANNA 03/04/1960: unit 3 of 30 m²; roll 33: accertabile -9
//   9 VERDI ADA 05/06/1970: unit 4 of 100 m²; the roll names her VERDI ADELE,
//     found by tax code: accertabile 30
//  10 EDILIZIA ADRIATICA S.R.L., no birth date: unit 5 of 200 m²; roll 100: 60
//  11 and 12 NERI LUCA, born 1980 and 1990: units 21, 23 and 22, 24; roll 10 each
//  51 ROSSI MARIO 01/02/1950 of Rome (H501), unit 1 of Rome (the number of
//     ROSSI's unit 1) with its own identifier and address
// and two roll rows found nowhere, one without a birth date.
class ReportRuolo : public ::testing::Test {
protected:
    void SetUp() override
    {
        amb = std::make_unique<Ambiente>();
        amb->codice(QStringLiteral("G479"));
        amb->sql(QStringLiteral("UPDATE tParametri SET Nome = 'PESARO', Provincia = 'PESARO E URBINO', CodFis = "
                                "'00272430414', Indirizzo = 'PIAZZA DEL POPOLO, 1', Telefono = '0721 3871', Fax = "
                                "'0721 3872', Firma = 'Dott. Paolo Bianchi'"));
        const struct {
            const char* codice;
            int immobile, soggetto;
            const char *cognome, *nome, *codFisc, *nData;
        } proprietari[] = {
            {"G479", 1, 7, "ROSSI", "MARIO", "RSSMRA50B01G479X", "1950-02-01"},
            {"G479", 1, 7, "ROSSI", "MARIO", "RSSMRA50B01G479X", "1950-02-01"},
            {"G479", 2, 7, "ROSSI", "MARIO", "RSSMRA50B01G479X", "1950-02-01"},
            {"G479", 3, 8, "BIANCHI", "ANNA", "BNCNNA60D43G479Z", "1960-04-03"},
            {"G479", 4, 9, "VERDI", "ADA", "VRDDAA70H45G479K", "1970-06-05"},
            {"G479", 21, 11, "NERI", "LUCA", "NREL80", "1980-01-01"},
            {"G479", 22, 12, "NERI", "LUCA", "NREL90", "1990-01-01"},
            {"G479", 23, 11, "NERI", "LUCA", "NREL80", "1980-01-01"},
            {"G479", 24, 12, "NERI", "LUCA", "NREL90", "1990-01-01"},
            {"H501", 1, 51, "ROSSI", "MARIO", "RSSMRA50B01H501Q", "1950-02-01"},
        };
        for (const auto& p : proprietari)
            amb->soggetto(QString::fromLatin1(p.codice), p.immobile, p.soggetto, QString::fromLatin1(p.cognome),
                          QString::fromLatin1(p.nome), QString::fromLatin1(p.codFisc), QString::fromLatin1(p.nData));
        amb->sql(QStringLiteral(
            "INSERT INTO tUnImm5_6 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Tipo, Soggetto, Denominazione, CodFisc) "
            "VALUES ('G479', '', 5, 1, 1, 'G', 10, 'EDILIZIA ADRIATICA S.R.L.', '01234567890');"
            "INSERT INTO tUnImm1 (Codice, Sezione, Immobile, Progressivo, Superficie) VALUES "
            "('G479', '', 1, 1, 62), ('G479', '', 2, 1, 62), ('G479', '', 3, 1, 30), ('G479', '', 4, 1, 100), "
            "('G479', '', 5, 1, 200), ('G479', '', 21, 1, 50), ('G479', '', 22, 1, 40), ('G479', '', 23, 1, 45), "
            "('G479', '', 24, 1, 35), ('H501', '', 1, 1, 500);"
            "INSERT INTO tUnImm2 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Foglio, Numero, Subalterno) VALUES "
            "('G479', '', 1, 1, 1, '12', '345', '6'), ('G479', '', 1, 1, 2, '12', '346', '1'), "
            "('G479', '', 2, 1, 1, '12', '400', ''), ('G479', '', 21, 1, 1, '5', '10', '1'), "
            "('G479', '', 22, 1, 1, '5', '10', '2'), ('G479', '', 23, 1, 1, '5', '11', ''), "
            "('G479', '', 24, 1, 1, '5', '12', ''), ('H501', '', 1, 1, 1, '99', '999', '9');"
            "INSERT INTO tUnImm3 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Toponimo, Denominazione, Civico1) VALUES "
            "('G479', '', 1, 1, 1, 'VIA', 'GIOACCHINO ROSSINI', '0012'), ('G479', '', 1, 1, 2, 'PIAZZA', 'DEL POPOLO', '3'), "
            "('G479', '', 2, 1, 1, 'VIA', 'GIOACCHINO ROSSINI', '12/A'), ('G479', '', 21, 1, 1, 'VIA', 'ROMA', '5'), "
            "('G479', '', 22, 1, 1, 'VIA', 'ROMA', '7'), ('G479', '', 23, 1, 1, 'VIA', 'ROMA', ' 9 '), "
            "('G479', '', 24, 1, 1, 'VIA', 'ROMA', ''), ('H501', '', 1, 1, 1, 'VIA', 'APPIA', '1')"));
        apri();
    }

    void apri()
    {
        dati = std::make_unique<TdTabelle>();
        dati->DataModuleCreate();
        elenco = std::make_unique<Query>(dati->ADOConnection1, QStringLiteral("ADOQuery1"));
        ElencoSoggetti::apri(*elenco, *dati);
    }

    void carica(const QStringList& righe)
    {
        ScriviFileTesto(QStringLiteral("rsutot.txt"), righe.isEmpty() ? QString() : righe.join(QStringLiteral("\r\n")) +
                                                                                        QStringLiteral("\r\n"));
        CaricaRuolo(*dati, *elenco, QStringLiteral("rsutot.txt"));
    }

    void ruolo()
    {
        carica({riga(1, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("01/02/1950"),
                     QStringLiteral("RSSMRA50B01G479X"), QStringLiteral("70"), QStringLiteral("VIA GARIBALDI 3")),
                riga(2, QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("03/04/1960"),
                     QStringLiteral("BNCNNA60D43G479Z"), QStringLiteral("33"), QStringLiteral("VIA MAZZINI 8")),
                riga(3, QStringLiteral("VERDI"), QStringLiteral("ADELE"), QStringLiteral("05/06/1970"),
                     QStringLiteral("VRDDAA70H45G479K"), QStringLiteral("50"), QStringLiteral("VIA CAVOUR 1")),
                riga(4, QStringLiteral("EDILIZIA ADRIATICA S.R.L."), QString(), QString(), QStringLiteral("01234567890"),
                     QStringLiteral("100"), QStringLiteral("VIA DEL PORTO 3")),
                riga(5, QStringLiteral("NERI"), QStringLiteral("LUCA"), QStringLiteral("01/01/1980"),
                     QStringLiteral("NREL80"), QStringLiteral("10"), QStringLiteral("VIA LUNGA 1")),
                riga(6, QStringLiteral("NERI"), QStringLiteral("LUCA"), QStringLiteral("01/01/1990"),
                     QStringLiteral("NREL90"), QStringLiteral("10"), QStringLiteral("VIA LUNGA 2")),
                riga(7, QStringLiteral("ZANCHI"), QStringLiteral("ELSA"), QStringLiteral("09/09/1999"),
                     QStringLiteral("ZNCLSE99P49G479A"), QStringLiteral("70"), QStringLiteral("VIA TORINO 2")),
                riga(8, QStringLiteral("DELLA ROVERE"), QStringLiteral("GIULIA"), QString(), QString(),
                     QStringLiteral("40"), QStringLiteral("VIA DEI MILLE 1"))});
    }

    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TdTabelle> dati;
    std::unique_ptr<Query> elenco;
};

}  // namespace RuoloStampato

#pragma once
// Data that both engines must read alike, and the texts that misfired when
// SQL was rewritten by scanning it. Each dataset is a list of statements with
// bound values, run the same way on each database, so that the rows are
// stored in the same order on both: ties on every ORDER BY term, rows
// deleted and stored again, rows updated (which the server moves), names
// with accents, apostrophes, backslashes, % and _, null dates. Managing
// municipality G479; a few rows of H501 beside it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace DatiMotori {

// Runs one statement with its values on the database(s) being filled.
using Carico = std::function<void(const QString& sql, const QVariantList& valori)>;

inline void riga(const Carico& c, const char* tabella, const QStringList& colonne, const QVariantList& valori)
{
    c(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
          .arg(QLatin1String(tabella), colonne.join(QStringLiteral(", ")),
               QStringList(colonne.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
      valori);
}

inline void unita(const Carico& c, const char* codice, int immobile, int progressivo, const char* categoria, int superficie)
{
    riga(c, "tUnImm1", {"Codice", "Sezione", "Immobile", "Progressivo", "Categoria", "Superficie", "EsitoSup"},
         {QString::fromLatin1(codice), QString(), immobile, progressivo, QString::fromLatin1(categoria), superficie,
          QStringLiteral("1")});
}

inline void identificativo(const Carico& c, const char* codice, int immobile, int progrRec, const char* foglio,
                           const char* numero, const char* subalterno)
{
    riga(c, "tUnImm2", {"Codice", "Sezione", "Immobile", "Progressivo", "ProgrRec", "SezUrbana", "Foglio", "Numero", "Subalterno"},
         {QString::fromLatin1(codice), QString(), immobile, 1, progrRec, QString(), QString::fromLatin1(foglio),
          QString::fromLatin1(numero), QString::fromLatin1(subalterno)});
}

inline void indirizzo(const Carico& c, const char* codice, int immobile, int progrRec, const QString& via, const char* civico)
{
    riga(c, "tUnImm3", {"Codice", "Sezione", "Immobile", "Progressivo", "ProgrRec", "Toponimo", "Denominazione", "Civico1", "Fonte"},
         {QString::fromLatin1(codice), QString(), immobile, 1, progrRec, QStringLiteral("VIA"), via,
          QString::fromLatin1(civico), 1});
}

inline void vano(const Carico& c, const char* codice, int immobile, int progrRec, const char* ambiente, int superficie)
{
    riga(c, "tUnImm4", {"Codice", "Sezione", "Immobile", "Progressivo", "ProgrRec", "Ambiente", "SupAmbiente", "Altezza"},
         {QString::fromLatin1(codice), QString(), immobile, 1, progrRec, QString::fromLatin1(ambiente), superficie, 270});
}

// An owner row; `nascita` "YYYY-MM-DD" or null.
inline void soggetto(const Carico& c, const char* codice, int immobile, int progrRec, int numero, const QString& cognome,
                     const QString& nome, const QVariant& nascita, const char* codFisc, const char* luogo = "H501")
{
    const QString denominazione = (cognome + QLatin1Char(' ') + nome).trimmed();
    riga(c, "tUnImm5_6",
         {"Codice", "Sezione", "Immobile", "Progressivo", "ProgrRec", "Tipo", "Soggetto", "Denominazione", "Cognome",
          "Nome", "NData", "NLuogo", "CodFisc"},
         {QString::fromLatin1(codice), QString(), immobile, 1, progrRec,
          nascita.isNull() ? QStringLiteral("G") : QStringLiteral("P"), numero, denominazione, cognome, nome, nascita,
          QString::fromLatin1(luogo), QString::fromLatin1(codFisc)});
}

// A roll row as the roll load stores it, found or not.
inline void ruolo(const Carico& c, int codice, const QString& cognome, const QString& nome, const QVariant& nascita,
                  const char* codFisc, int superficie, int dichiarata, const QString& via)
{
    const int dichiarabile = superficie * 8 / 10;
    riga(c, "tRsuTot",
         {"Codice", "Cognome", "Nome", "NData", "CodFisc", "Superficie", "Ruolo", "Differenza", "Dichiarabile",
          "Accertabile", "Presente", "Indirizzo", "Citta"},
         {codice, cognome, nome, nascita, QString::fromLatin1(codFisc), superficie, dichiarata, superficie - dichiarata,
          dichiarabile, dichiarabile - dichiarata, QString(), via, QStringLiteral("PESARO")});
}

inline void gestione(const Carico& c) { c(QStringLiteral("UPDATE tParametri SET Codice = 'G479', Nome = 'PESARO'"), {}); }

// Rows tied on every term of the program's ORDER BYs: namesakes with one
// birth date, an owner listed twice on a unit, roll rows of one taxpayer
// stored out of the order of their roll codes, detail rows of one number.
inline void pareggi(const Carico& c)
{
    gestione(c);
    for (int u = 1; u <= 4; ++u)
        unita(c, "G479", u, 1, u == 4 ? "C06" : "A02", 60 + u);
    unita(c, "H501", 1, 1, "A02", 500);
    const QVariant nascita = QStringLiteral("1970-01-02");
    soggetto(c, "G479", 1, 1, 10, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), nascita, "RSSMRA70");
    soggetto(c, "G479", 1, 2, 10, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), nascita, "RSSMRA70");
    soggetto(c, "G479", 2, 1, 10, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), nascita, "RSSMRA70");
    soggetto(c, "G479", 3, 1, 11, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), nascita, "RSSMRA71");
    soggetto(c, "G479", 4, 1, 12, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("1981-03-04"), "RSSMRA81");
    soggetto(c, "G479", 4, 2, 13, QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("1975-06-07"), "BNCNNA75");
    soggetto(c, "G479", 4, 3, 14, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QVariant(), "RSSMRA00");  // no birth date
    // one owner twice in the owner list: two birthplaces no municipality
    // bears, two tax codes in the other order
    soggetto(c, "G479", 1, 3, 15, QStringLiteral("VERDI"), QStringLiteral("ADA"), QStringLiteral("1980-01-01"), "VRDZZZ", "X001");
    soggetto(c, "G479", 2, 2, 15, QStringLiteral("VERDI"), QStringLiteral("ADA"), QStringLiteral("1980-01-01"), "VRDAAA", "X002");
    soggetto(c, "H501", 1, 1, 10, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), nascita, "RSSMRA70");
    for (int u = 1; u <= 4; ++u) {
        identificativo(c, "G479", u, 1, "12", "345", "6");
        identificativo(c, "G479", u, 1, "12", "345", "7");  // the same number twice
        indirizzo(c, "G479", u, 1, QStringLiteral("ROMA"), "1");
        indirizzo(c, "G479", u, 1, QStringLiteral("ROMA"), "1");
        vano(c, "G479", u, 1, "A", 40);
        vano(c, "G479", u, 1, "A", 40);
    }
    // the roll file's order: codes 3, 1, 2 for one taxpayer
    for (int codice : {3, 1, 2})
        ruolo(c, codice, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), nascita, "RSSMRA70", 130, 50, QStringLiteral("VIA ROMA 1"));
    ruolo(c, 7, QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("1975-06-07"), "BNCNNA75", 64, 80, QStringLiteral("VIA PO 2"));
    ruolo(c, 5, QStringLiteral("BIANCHI"), QStringLiteral("ANNA"), QStringLiteral("1975-06-07"), "BNCNNA75", 64, 20, QStringLiteral("VIA PO 2"));
    ruolo(c, 8, QStringLiteral("VERDI"), QStringLiteral("ADA"), QStringLiteral("1980-01-01"), "VRDADA80", 0, 10, QString());
    ruolo(c, 9, QStringLiteral("VERDI"), QStringLiteral("ADA"), QVariant(), "", 0, 10, QString());
    ruolo(c, 4, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QVariant(), "RSSMRA00", 61, 10, QStringLiteral("VIA ROMA 1"));
}

// Names that scanners and collations get wrong.
inline void nomi(const Carico& c)
{
    gestione(c);
    for (int u = 1; u <= 8; ++u)
        unita(c, "G479", u, 1, "A02", 10 * u);
    const QVariant nulla;
    const QString luca = QStringLiteral("LUCA");
    const QVariant d71 = QStringLiteral("1971-02-03"), d60 = QStringLiteral("1960-05-01"), d80 = QStringLiteral("1980-01-01");
    soggetto(c, "G479", 1, 1, 21, QStringLiteral("D'AMICO"), QStringLiteral("ANNA"), d60, "DMCNNA60");
    soggetto(c, "G479", 2, 1, 22, QStringLiteral("DAMICO"), QStringLiteral("ANNA"), d60, "DMCNNA61");
    soggetto(c, "G479", 3, 1, 23, QStringLiteral("d'amico"), QStringLiteral("anna"), nulla, "DMCNNA62");
    soggetto(c, "G479", 4, 1, 24, QStringLiteral("CITTÀ NUOVA"), QString(), nulla, "01234567890");
    soggetto(c, "G479", 5, 1, 25, QStringLiteral("BACK\\SLASH"), luca, d71, "BCKLCU71");
    soggetto(c, "G479", 6, 1, 26, QStringLiteral("PER%CENTO"), luca, d71, "PRCLCU71");
    soggetto(c, "G479", 7, 1, 27, QStringLiteral("SOTTO_LINEA"), luca, d71, "STTLCU71");
    soggetto(c, "G479", 8, 1, 28, QStringLiteral("NICOLÒ"), QStringLiteral("PIA"), d80, "NCLPIA80");
    soggetto(c, "G479", 8, 2, 29, QStringLiteral("nicolò"), QStringLiteral("PIA"), d80, "NCLPIA81");
    soggetto(c, "G479", 1, 2, 30, QStringLiteral("PERXCENTO"), luca, nulla, "PRXLCU00");
    soggetto(c, "G479", 2, 2, 31, QStringLiteral("SOTTOXLINEA"), luca, nulla, "STXLCU00");
    for (int u = 1; u <= 8; ++u) {
        identificativo(c, "G479", u, 1, "7", QByteArray::number(u).constData(), "");
        indirizzo(c, "G479", u, 1, u % 2 ? QStringLiteral("DELL'ORSO") : QStringLiteral("DELL’ORSO"), "2");
        vano(c, "G479", u, 1, "B", 5 * u);
    }
    ruolo(c, 1, QStringLiteral("D'AMICO"), QStringLiteral("ANNA"), d60, "DMCNNA60", 10, 5, QStringLiteral("VIA DELL'ORSO 2"));
    ruolo(c, 2, QStringLiteral("BACK\\SLASH"), luca, d71, "BCKLCU71", 50, 20, QStringLiteral("C:\\XFER"));
    ruolo(c, 3, QStringLiteral("PER%CENTO"), luca, d71, "PRCLCU71", 60, 70, QStringLiteral("100% VIA"));
    ruolo(c, 4, QStringLiteral("d'amico"), QStringLiteral("anna"), nulla, "DMCNNA62", 30, 1, QStringLiteral("VIA_1"));
    ruolo(c, 5, QStringLiteral("CITTÀ NUOVA"), QString(), nulla, "01234567890", 40, 0, QString());
    ruolo(c, 6, QStringLiteral("D'AMICO"), QStringLiteral("ANNA"), d60, "DMCNNA60", 10, 2, QStringLiteral("VIA DELL'ORSO 2"));
    // an update moves a row on the server's pages, not in the order stored
    c(QStringLiteral("UPDATE tRsuTot SET Citta = 'PESARO (PU)' WHERE Codice IN (1, 2)"), {});
    c(QStringLiteral("UPDATE tUnImm5_6 SET CodFisc = CodFisc WHERE Soggetto IN (21, 25)"), {});
}

// Rows deleted and stored again: the order stored is no longer the order of
// any key, and an update moves rows on the server's pages.
inline void reinseriti(const Carico& c)
{
    gestione(c);
    for (int u = 1; u <= 5; ++u)
        unita(c, "G479", u, 1, "A02", 50 + u);
    for (int p = 1; p <= 3; ++p)
        identificativo(c, "G479", 1, p, "12", QByteArray::number(p).constData(), "");
    const char* const cognomi[] = {"ALFA", "BETA", "GAMMA", "DELTA", "EPSILON"};
    for (int u = 1; u <= 5; ++u) {
        soggetto(c, "G479", u, 1, 40 + u, QString::fromLatin1(cognomi[u - 1]), QStringLiteral("UNO"),
                 QStringLiteral("1990-01-0%1").arg(u), "X");
        indirizzo(c, "G479", u, 1, QStringLiteral("MARE"), "1");
        ruolo(c, u, QString::fromLatin1(cognomi[u - 1]), QStringLiteral("UNO"), QStringLiteral("1990-01-0%1").arg(u), "X",
              51, 20, QStringLiteral("VIA MARE"));
    }
    // the first identifier, the second owner and the first roll row stored again at the end
    c(QStringLiteral("DELETE FROM tUnImm2 WHERE Numero = '1'"), {});
    identificativo(c, "G479", 1, 1, "12", "1", "");
    c(QStringLiteral("DELETE FROM tUnImm5_6 WHERE Soggetto = 42"), {});
    soggetto(c, "G479", 2, 1, 42, QStringLiteral("BETA"), QStringLiteral("UNO"), QStringLiteral("1990-01-02"), "X");
    c(QStringLiteral("DELETE FROM tRsuTot WHERE Codice = 1"), {});
    ruolo(c, 1, QStringLiteral("ALFA"), QStringLiteral("UNO"), QStringLiteral("1990-01-01"), "X", 51, 20, QStringLiteral("VIA MARE"));
    c(QStringLiteral("UPDATE tUnImm2 SET Subalterno = '9' WHERE Numero = '2'"), {});
    c(QStringLiteral("UPDATE tRsuTot SET Indirizzo = 'VIA MONTE' WHERE Codice = 3"), {});
}

struct Insieme {
    const char* nome;
    void (*carica)(const Carico&);
};

inline const std::vector<Insieme>& insiemi()
{
    static const std::vector<Insieme> i{{"pareggi", pareggi}, {"nomi", nomi}, {"reinseriti", reinseriti}};
    return i;
}

inline const Insieme& insieme(const char* nome)
{
    for (const Insieme& i : insiemi())
        if (QLatin1String(i.nome) == QLatin1String(nome))
            return i;
    return insiemi().front();
}

// The texts that misfired on one engine or the other when SQL was rewritten
// by scanning its text, each with what it must give on the dataset named.
// `campi`: the columns read, ";" between them; `atteso`: the rows, "|"
// between values and "," between rows; the result columns' names when
// `campi` is "*"; the rows changed when it is empty (a command).
struct Avverso {
    const char* caso;
    const char* insieme;
    const char* sql;
    QVariantList valori;
    const char* campi;
    const char* atteso;
};

inline const std::vector<Avverso>& avversi()
{
    static const std::vector<Avverso> a{
        {"SELECT * con ORDER BY: i pari merito nell'ordine del ruolo", "nomi",
         "SELECT * FROM tRsuTot ORDER BY Cognome, Nome, NData", {}, "Codice", "2,5,1,6,4,3"},
        {"SELECT * senza ORDER BY: l'ordine in cui le righe furono registrate", "reinseriti",
         "SELECT *\nFROM tUnImm2\nWHERE Foglio = '12'", {}, "Numero", "2,3,1"},
        {"SELECT * non mostra il rowid, anche se WHERE lo nomina", "nomi",
         "SELECT * FROM tRsuTot WHERE rowid IN (SELECT rowid FROM tRsuTot WHERE Ruolo > 10)", {}, "*",
         "Codice,Cognome,Nome,NData,CodFisc,Superficie,Ruolo,Differenza,Dichiarabile,Accertabile,Presente,Indirizzo,Citta,"
         "Soggetto,Trovato"},
        {"LIKE ? || '%' cerca un prefisso", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome LIKE ? || '%'", {QStringLiteral("per")}, "Soggetto", "26,30"},
        {"LIKE: la barra rovesciata non è un carattere di escape", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome LIKE ? || '%'", {QStringLiteral("back\\")}, "Soggetto", "25"},
        {"LIKE '%' || :t || '%': _ è un carattere qualsiasi", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome LIKE '%' || :t || '%'", {QStringLiteral("o_l")}, "Soggetto", "27,31"},
        {"LIKE UPPER(?) senza escape", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome LIKE UPPER(?)", {QStringLiteral("back\\slash")}, "Soggetto", "25"},
        {"LIKE ignora maiuscole e minuscole delle sole lettere ASCII", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome LIKE 'nicolÒ'", {}, "Soggetto", "28"},
        {"ORDER BY in una sottoquery", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto IN (SELECT Soggetto FROM tUnImm5_6 ORDER BY Soggetto DESC LIMIT 2) "
         "ORDER BY Cognome",
         {}, "Soggetto", "30,31"},
        {"le parole ORDER BY in un letterale", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome <> 'X ORDER BY Nome' ORDER BY Cognome", {}, "Soggetto",
         "25,24,21,22,23,28,29,26,30,31,27"},
        {"un alias che si chiama come una colonna", "nomi",
         "SELECT Codice, Cognome AS Nome FROM tRsuTot ORDER BY Nome", {}, "Codice", "2,5,1,6,4,3"},
        {"DISTINCT in una sottoquery ordinata per nome", "nomi",
         "SELECT Soggetto, Cognome FROM tUnImm5_6 WHERE Cognome IN (SELECT DISTINCT Cognome FROM tUnImm5_6 ORDER BY "
         "Cognome LIMIT 3) ORDER BY Soggetto",
         {}, "Soggetto;Cognome", "21|D'AMICO,24|CITTÀ NUOVA,25|BACK\\SLASH"},
        {"un commento in coda", "nomi", "SELECT Codice FROM tRsuTot -- le righe del ruolo", {}, "Codice", "1,2,3,4,5,6"},
        {"COLLATE NOMI in un confronto del WHERE", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome COLLATE NOMI < 'E' ORDER BY Soggetto", {}, "Soggetto",
         "21,22,23,24,25"},
        {"COLLATE NOMI in un'uguaglianza è il testo esatto", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Cognome COLLATE NOMI = 'DAMICO'", {}, "Soggetto", "22"},
        {"?1 è il primo parametro, anche ripetuto", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Soggetto = ?1 OR Soggetto = ?1 + 1", {21}, "Soggetto", "21,22"},
        {"date nulle prima, in ordine crescente", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Immobile <= 3 ORDER BY NData, Soggetto", {}, "Soggetto", "23,30,31,21,22"},
        {"e dopo, in ordine decrescente", "nomi",
         "SELECT Soggetto FROM tUnImm5_6 WHERE Immobile <= 3 ORDER BY NData DESC, Soggetto", {}, "Soggetto",
         "21,22,23,30,31"},
        {"DISTINCT senza ORDER BY: la prima riga registrata", "reinseriti",
         "SELECT DISTINCT Cognome FROM tUnImm5_6", {}, "Cognome", "ALFA,GAMMA,DELTA,EPSILON,BETA"},
        {"DELETE * FROM: le righe cancellate", "nomi", "DELETE * FROM tRsuTot WHERE Codice > 4", {}, "", "2"},
    };
    return a;
}

}  // namespace DatiMotori

// Searching a data set: Locate on its sorted index or along a list in the
// order of names, that order itself, and a detail data set following its master.

#include "Ambiente.h"
#include "Collazione.h"
#include "Query.h"
#include "dmTabelle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// --- Locate -----------------------------------------------------------------------------

class LocateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        amb = std::make_unique<Ambiente>();
        amb->codice(QStringLiteral("G479"));
        // inserted out of order on purpose
        amb->soggetto(QStringLiteral("G479"), 1, 30, QStringLiteral("ROSSI"), QStringLiteral("MARIO"), QStringLiteral("RSSMRA70"));
        amb->soggetto(QStringLiteral("G479"), 2, 20, QStringLiteral("ROSA"), QStringLiteral("ANNA"), QStringLiteral("RSONNA60"));
        amb->soggetto(QStringLiteral("G479"), 3, 10, QStringLiteral("Rossini"), QStringLiteral("gino"), QString());
        amb->soggetto(QStringLiteral("G479"), 4, 40, QStringLiteral("BIANCHI"), QStringLiteral("LUCA"), QStringLiteral("BNCLCU"),
                      QStringLiteral("1980-05-06"));
        amb->soggetto(QStringLiteral("H501"), 5, 50, QStringLiteral("ROS"), QStringLiteral("ALTRO"), QStringLiteral("AAA"));
        amb->soggetto(QStringLiteral("G479"), 6, 60, QStringLiteral("D'ANGELO"), QStringLiteral("NICOLÒ"), QStringLiteral("DNGNCL"));
        dati = std::make_unique<TdTabelle>();
        dati->DataModuleCreate();
        elenco = std::make_unique<Query>(dati->ADOConnection1, QStringLiteral("elenco"));
        elenco->sql = {QStringLiteral("SELECT Codice, Soggetto, Cognome, Nome, Denominazione, NData, CodFisc FROM tUnImm5_6"),
                       QStringLiteral("ORDER BY Soggetto")};
        elenco->impostaFiltro(QStringLiteral("Codice = 'G479'"));
        elenco->impostaFiltrato(true);
        elenco->apri();
    }
    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TdTabelle> dati;
    std::unique_ptr<Query> elenco;
};

TEST_F(LocateTest, TabellaDeiCasi)
{
    const OpzioniLocate nessuna{}, ci{.ignoraMaiuscole = true}, parz{.chiaveParziale = true},
        entrambe{.ignoraMaiuscole = true, .chiaveParziale = true};
    struct Caso {
        const char* descrizione;
        QString campi;
        QVariantList valori;
        OpzioniLocate opz;
        int soggetto;  // 0: not found, the cursor stays
    } casi[] = {
        {"esatto", QStringLiteral("Cognome"), {QStringLiteral("ROSA")}, nessuna, 20},
        {"esatto distingue le maiuscole", QStringLiteral("Cognome"), {QStringLiteral("rosa")}, nessuna, 0},
        {"senza maiuscole", QStringLiteral("Cognome"), {QStringLiteral("rosa")}, ci, 20},
        {"prefisso senza opzione non basta", QStringLiteral("Cognome"), {QStringLiteral("ROS")}, nessuna, 0},
        {"prefisso: il primo in ordine di chiave", QStringLiteral("Denominazione"), {QStringLiteral("ROS")}, parz, 20},
        {"prefisso distingue le maiuscole", QStringLiteral("Denominazione"), {QStringLiteral("ross")}, parz, 0},
        {"prefisso senza maiuscole", QStringLiteral("Denominazione"), {QStringLiteral("rossi")}, entrambe, 30},
        {"prefisso minuscolo su testo misto", QStringLiteral("Denominazione"), {QStringLiteral("ROSSIN")}, entrambe, 10},
        {"accenti", QStringLiteral("Nome"), {QStringLiteral("nicolò")}, ci, 60},
        {"apostrofo", QStringLiteral("Denominazione"), {QStringLiteral("D'AN")}, parz, 60},
        {"righe nascoste dal filtro non contano", QStringLiteral("Cognome"), {QStringLiteral("ROS")}, nessuna, 0},
        {"nessuna corrispondenza", QStringLiteral("Denominazione"), {QStringLiteral("ROSZ")}, entrambe, 0},
        {"vuoto trova solo il testo vuoto", QStringLiteral("CodFisc"), {QString()}, entrambe, 10},
        {"numero", QStringLiteral("Soggetto"), {40}, nessuna, 40},
        {"numero come testo", QStringLiteral("Soggetto"), {QStringLiteral("40")}, parz, 40},
        {"il prefisso non vale per i numeri", QStringLiteral("Soggetto"), {QStringLiteral("4")}, parz, 0},
        {"testo non numerico su un numero", QStringLiteral("Soggetto"), {QStringLiteral("quaranta")}, nessuna, 0},
        {"data", QStringLiteral("NData"), {QDate(1980, 5, 6)}, nessuna, 40},
        {"data come testo", QStringLiteral("NData"), {QStringLiteral("06/05/1980")}, nessuna, 40},
        {"più campi", QStringLiteral("Cognome;Nome"), {QStringLiteral("ROSSI"), QStringLiteral("MARIO")}, nessuna, 30},
        {"più campi, prefisso sull'ultimo", QStringLiteral("Cognome;Nome"), {QStringLiteral("ROSSI"), QStringLiteral("MA")}, parz, 30},
        {"il prefisso non vale per i primi campi", QStringLiteral("Cognome;Nome"), {QStringLiteral("ROSS"), QStringLiteral("MARIO")}, parz, 0},
        {"campo inesistente", QStringLiteral("Manca"), {QStringLiteral("X")}, nessuna, 0},
        {"valori in numero sbagliato", QStringLiteral("Cognome;Nome"), {QStringLiteral("ROSSI")}, nessuna, 0},
    };
    // each search on the index it builds, then on the one prepared beforehand on another thread
    for (bool preparato : {false, true}) {
        SCOPED_TRACE(preparato);
        if (preparato) {
            elenco->chiudi();
            elenco->apri();
            for (const Caso& c : casi)
                elenco->preparaRicerca(c.campi, c.opz.ignoraMaiuscole);
        }
        for (const Caso& c : casi) {
            elenco->vaiA(1);
            const qint64 prima = elenco->intero(u"Soggetto");
            const bool trovato = elenco->Locate(c.campi, c.valori, c.opz);
            EXPECT_EQ(trovato, c.soggetto != 0) << c.descrizione;
            EXPECT_EQ(elenco->intero(u"Soggetto"), c.soggetto ? c.soggetto : prima) << c.descrizione;
        }
    }
}

TEST_F(LocateTest, IndiceAggiornatoDopoUnaNuovaApertura)
{
    ASSERT_FALSE(elenco->Locate(QStringLiteral("Cognome"), {QStringLiteral("VERDI")}));
    // an index still being prepared on the rows as they were is no answer either
    elenco->preparaRicerca(QStringLiteral("Nome"), false);
    amb->soggetto(QStringLiteral("G479"), 9, 90, QStringLiteral("VERDI"), QStringLiteral("ADA"), QStringLiteral("V"));
    elenco->chiudi();
    elenco->apri();
    EXPECT_TRUE(elenco->Locate(QStringLiteral("Cognome"), {QStringLiteral("VERDI")}));
    EXPECT_EQ(elenco->intero(u"Soggetto"), 90);
    EXPECT_TRUE(elenco->Locate(QStringLiteral("Nome"), {QStringLiteral("ADA")}));
    EXPECT_EQ(elenco->intero(u"Soggetto"), 90);
    // nor after a filter that hides rows
    elenco->preparaRicerca(QStringLiteral("Nome"), true);
    elenco->impostaFiltro(QStringLiteral("Soggetto = 30"));
    EXPECT_FALSE(elenco->Locate(QStringLiteral("Nome"), {QStringLiteral("ada")}, {.ignoraMaiuscole = true}));
}

// Enough rows, sharing their first eight bytes in runs and differing in
// case, that the index sorts them by those bytes and then run by run: every
// prefix of every text finds what a search row by row finds (the first in
// the order of names among the rows whose folded text starts with it),
// whether the index is built by the search or prepared on another thread.
TEST(Locate, IndiceComeLaRicercaRigaPerRiga)
{
    Ambiente a;
    a.codice(QStringLiteral("G479"));
    uint32_t seme = 12345;
    auto caso = [&](int n) {
        seme = seme * 1103515245u + 12345u;
        return int((seme >> 16) % uint32_t(n));
    };
    const QStringList teste{QStringLiteral("RSSMRA50"), QStringLiteral("rssmra50"), QStringLiteral("BNCNNA"),
                            QStringLiteral("RSSMRA5"), QStringLiteral("ZZ"), QString()};
    QStringList testi;
    for (int i = 0; i < 300; ++i) {
        QString t = teste[caso(int(teste.size()))];
        const int coda = caso(4);
        for (int k = 0; k < coda; ++k)
            t += QChar(u"AbÈ1 x"[caso(6)]);
        testi << t;
    }
    for (int i = 0; i < testi.size(); ++i)
        a.soggetto(QStringLiteral("G479"), i, 1000 - i, QStringLiteral("X"), QStringLiteral("Y"), testi[i]);
    TdTabelle d;
    d.DataModuleCreate();
    Query q(d.ADOConnection1, QStringLiteral("q"));
    q.sql = {QStringLiteral("SELECT CodFisc FROM tUnImm5_6 ORDER BY Soggetto")};
    q.apri();
    QStringList letti;
    for (int r = 0; r < q.righe(); ++r)
        letti << q.valoreRiga(r, 0).toString();
    QStringList cercati{QStringLiteral("q"), QStringLiteral("RSSMRA50Q")};
    for (const QString& t : letti)
        for (int k = 1; k <= t.size(); ++k)
            cercati << t.left(k) << t.left(k).toLower();
    for (bool preparato : {false, true}) {
        SCOPED_TRACE(preparato);
        q.chiudi();
        q.apri();
        if (preparato)
            q.preparaRicerca(QStringLiteral("CodFisc"), true);
        for (const QString& c : cercati) {
            int attesa = -1;
            for (int r = 0; r < letti.size(); ++r) {
                if (!letti[r].toCaseFolded().startsWith(c.toCaseFolded()))
                    continue;
                if (attesa < 0 || Collazione::confronta(letti[r].toStdString(), letti[attesa].toStdString()) < 0)
                    attesa = r;
            }
            ASSERT_EQ(q.trova(QStringLiteral("CodFisc"), {c}, {.ignoraMaiuscole = true, .chiaveParziale = true}), attesa)
                << c.toStdString();
        }
    }
}

TEST_F(LocateTest, NavigazioneESegnali)
{
    int spostamenti = 0;
    QObject::connect(elenco.get(), &DataSet::rigaCambiata, [&] { ++spostamenti; });
    EXPECT_EQ(elenco->righe(), 5);
    EXPECT_EQ(elenco->rigaCorrente(), 0);
    elenco->ultimo();
    EXPECT_EQ(elenco->intero(u"Soggetto"), 60);
    elenco->prossimo();  // stays on the last row
    EXPECT_EQ(elenco->rigaCorrente(), 4);
    elenco->primo();
    elenco->precedente();
    EXPECT_EQ(elenco->rigaCorrente(), 0);
    EXPECT_EQ(spostamenti, 2);
}

// --- the order of names -------------------------------------------------------------------

TEST(Collazione, OrdineDeiNomi)
{
    // the order a clerk expects in a register, top to bottom
    const QStringList atteso{
        QStringLiteral("CITTÀ NUOVA"),   // blank before letters, the accent not counting
        QStringLiteral("CITTADELLA"),
        QStringLiteral("CITTZ"),
        QStringLiteral("DAMIANI"),
        QStringLiteral("D'AMICO"),       // the apostrophe does not count...
        QStringLiteral("DAMICO"),        // ...and the exact text breaks the tie
        QStringLiteral("DE' MEDICI"),
        QStringLiteral("DE ROSA"),
        QStringLiteral("DEL MONTE"),
        QStringLiteral("DELLA VALLE"),
        QStringLiteral("NICOLO"),
        QStringLiteral("NICOLÒ"),
        QStringLiteral("nicolò"),
        QStringLiteral("NICOLOSI"),
        QStringLiteral("ROSSI MARIO"),
        QStringLiteral("Rossi Mario"),   // case does not count before the tie
        QStringLiteral("ROSSI MARIO GIUSEPPE"),
        QStringLiteral("ROSSINI"),
        QStringLiteral("ŠKODA"),
        QStringLiteral("ZANELLA"),
    };
    QStringList nomi = atteso;
    std::reverse(nomi.begin(), nomi.end());
    std::sort(nomi.begin(), nomi.end(), [](const QString& a, const QString& b) {
        return Collazione::confronta(a.toStdString(), b.toStdString()) < 0;
    });
    EXPECT_EQ(nomi, atteso);
    EXPECT_EQ(Collazione::confronta("ROSSI", "ROSSI"), 0);
    EXPECT_EQ(Collazione::chiave(QStringLiteral("D'Àlvaro Œ")), QStringLiteral("DALVARO OE"));

    // the database orders by it, and Locate's first match follows it
    Ambiente a;
    a.codice(QStringLiteral("G479"));
    for (int i = 0; i < atteso.size(); ++i)
        a.soggetto(QStringLiteral("G479"), i, 100 + i, atteso[atteso.size() - 1 - i], QString(), QString());
    TdTabelle d;
    d.DataModuleCreate();
    Query q(d.ADOConnection1, QStringLiteral("q"));
    q.sql = {QStringLiteral("SELECT Cognome, Denominazione FROM tUnImm5_6"), QStringLiteral("ORDER BY tUnImm5_6.Cognome")};
    q.apri();
    QStringList ordinati;
    for (int r = 0; r < q.righe(); ++r)
        ordinati << q.testoRiga(r, 0);
    EXPECT_EQ(ordinati, atteso);
    const OpzioniLocate opz{.ignoraMaiuscole = true, .chiaveParziale = true};
    struct Caso {
        const char* cercato;
        const char* trovato;
    } casi[] = {{"CITT", "CITTÀ NUOVA"}, {"ross", "ROSSI MARIO"}, {"rossi mario", "ROSSI MARIO"},
                {"NICOLÒ", "NICOLÒ"}, {"D'A", "D'AMICO"}, {"DE", "DE' MEDICI"}};
    for (const Caso& c : casi) {
        q.ultimo();
        EXPECT_TRUE(q.Locate(QStringLiteral("Cognome"), {QString::fromUtf8(c.cercato)}, opz)) << c.cercato;
        EXPECT_EQ(q.testo(u"Cognome"), QString::fromUtf8(c.trovato)) << c.cercato;
    }
    // the list in another order: the search still takes the first by name
    q.chiudi();
    q.sql = {QStringLiteral("SELECT Cognome FROM tUnImm5_6 ORDER BY Soggetto DESC")};
    q.apri();
    EXPECT_TRUE(q.Locate(QStringLiteral("Cognome"), {QStringLiteral("ross")}, opz));
    EXPECT_EQ(q.testo(u"Cognome"), QStringLiteral("ROSSI MARIO"));
}

// The key read as the text is folded, and the characters whose key is not
// their folding's, against chiave() over every code point.
TEST(Collazione, LaChiaveDelTestoPiegato)
{
    int diversi = 0;
    for (char32_t c = 1; c < 0x110000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString t = QString::fromUcs4(&c, 1);
        const bool uguale = Collazione::chiave(t) == Collazione::chiave(t.toCaseFolded());
        diversi += !uguale;
        ASSERT_EQ(Collazione::chiaveComeIlPiegato(t.toStdString()), uguale) << "U+" << std::hex << unsigned(c);
    }
    EXPECT_GT(diversi, 0);
    EXPECT_TRUE(Collazione::chiaveComeIlPiegato("D'AMICO NICOLÒ, ROSSI ’ ŠKODA Œ"));
    EXPECT_FALSE(Collazione::chiaveComeIlPiegato("ROSSI MARIO ROSSI MARIO \u212A"
                                                 "ELVIN"));  // an ASCII run, then the Kelvin sign

    const char* testi[] = {"", "'", "D'AMICO", "DAMICO", "Damiani", "DAM", "ÀNGELO", "ANGELO", "ß", "SS", "Œ", "OE", "OF"};
    const char* chiavi[] = {"", "D", "DA", "DAM", "DAMICO", "DAMICOX", "A", "ANGELO", "S", "SS", "OE", "O", "Z"};
    for (const char* t : testi)
        for (const char* k : chiavi)
            for (bool prefisso : {false, true}) {
                const std::string kt = Collazione::chiave(std::string_view(t));
                const int atteso = prefisso && std::string_view(kt).starts_with(k) ? 0 : kt.compare(k);
                const int ottenuto = Collazione::confrontaChiave(t, k, prefisso);
                EXPECT_EQ(ottenuto < 0 ? -1 : ottenuto > 0, atteso < 0 ? -1 : atteso > 0)
                    << t << " / " << k << " / " << prefisso;
            }
}

// A list ordered by name finds as typed by walking its rows, no index built:
// the same rows as the index finds in a list in another order, for every
// start of every name in capitals, small letters and as written, and for
// starts that match nothing; also where a name holds a character whose key
// is not its folding's (the index then).
TEST(Locate, LungoINomiComeConLIndice)
{
    const QStringList nomi{
        QStringLiteral("D'AMICO"), QStringLiteral("DAMICO"),     QStringLiteral("DAMIANI"),   QStringLiteral("DE' MEDICI"),
        QStringLiteral("DE ROSA"), QStringLiteral("d'angelo"),   QStringLiteral("ÀLVARO"),    QStringLiteral("ALVARO"),
        QStringLiteral("ALVA"),    QStringLiteral("NICOLÒ"),     QStringLiteral("nicolo"),    QStringLiteral("NICOLOSI"),
        QStringLiteral("STRAUß"),  QStringLiteral("STRAUSS"),    QStringLiteral("ŒUVRE"),     QStringLiteral("OEDIPO"),
        QStringLiteral("Rossi"),   QStringLiteral("ROSSI MARIA"), QStringLiteral("ROSSINI"),  QStringLiteral("’T HOOFT"),
        QStringLiteral("'"),       QString(),                    QStringLiteral("ZANELLA"),   QStringLiteral("ŠKODA")};
    QStringList cercati{QStringLiteral("zq"), QStringLiteral("d'x"), QStringLiteral("'"), QStringLiteral("’"),
                        QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("oe"), QStringLiteral("œ"), QString()};
    const QString strano = QStringLiteral("\u212AELVIN");  // the Kelvin sign: its key is not its folding's
    for (const QString& n : nomi + QStringList{strano})
        for (int k = 1; k <= n.size(); ++k)
            cercati << n.left(k) << n.left(k).toLower() << n.left(k).toUpper();
    for (bool conStrano : {false, true}) {
        SCOPED_TRACE(conStrano);
        Ambiente a;
        a.codice(QStringLiteral("G479"));
        QStringList righe = nomi;
        if (conStrano)
            righe << strano;
        for (int i = 0; i < righe.size(); ++i)
            a.soggetto(QStringLiteral("G479"), i, 100 + i, righe[i], QString(), QString());
        TdTabelle d;
        d.DataModuleCreate();
        Query perNome(d.ADOConnection1, QStringLiteral("perNome")), altro(d.ADOConnection1, QStringLiteral("altro"));
        perNome.sql = {QStringLiteral("SELECT Cognome FROM tUnImm5_6 ORDER BY Cognome")};
        altro.sql = {QStringLiteral("SELECT Cognome FROM tUnImm5_6 ORDER BY Soggetto DESC")};
        perNome.apri();
        altro.apri();
        for (const QString& c : cercati)
            for (bool prefisso : {false, true}) {
                const OpzioniLocate opz{.ignoraMaiuscole = true, .chiaveParziale = prefisso};
                const int x = perNome.trova(QStringLiteral("Cognome"), {c}, opz);
                const int y = altro.trova(QStringLiteral("Cognome"), {c}, opz);
                ASSERT_EQ(x >= 0, y >= 0) << c.toStdString() << " " << prefisso;
                if (x >= 0) {
                    EXPECT_EQ(perNome.valoreRiga(x, 0), altro.valoreRiga(y, 0)) << c.toStdString() << " " << prefisso;
                }
            }
    }
}

// --- master/detail link ----------------------------------------------------------------

TEST_F(LocateTest, IlDettaglioSegueIlMaster)
{
    amb->sql(QStringLiteral("INSERT INTO tUnImm2 (Codice, Sezione, Immobile, Progressivo, ProgrRec, Foglio) VALUES "
                            "('G479', '', 1, 1, 1, 'A'), ('G479', '', 1, 1, 2, 'B'), ('G479', '', 2, 1, 1, 'C'),"
                            "('G479', '', 2, 2, 1, 'X')"));
    Query dettaglio(dati->ADOConnection1, QStringLiteral("dettaglio"));
    dettaglio.sql = {QStringLiteral("SELECT Foglio FROM tUnImm2 WHERE Immobile = :Unita AND Progressivo = :Progressivo"),
                     QStringLiteral("ORDER BY ProgrRec")};
    int aperture = 0;
    dettaglio.primaDellApertura = [&](DataSet&) { ++aperture; };
    auto fogli = [&] {
        QStringList f;
        for (int r = 0; r < dettaglio.righe(); ++r)
            f << dettaglio.testoRiga(r, 0);
        return f.join(QLatin1Char(','));
    };
    elenco->chiudi();
    elenco->sql = {QStringLiteral("SELECT Codice, Soggetto, Immobile, Progressivo FROM tUnImm5_6 ORDER BY Soggetto")};
    elenco->apri();
    // the master stands on owner 30 (unit 1) as the link is made
    ASSERT_TRUE(elenco->Locate(QStringLiteral("Soggetto"), {30}));
    dettaglio.seguiMaster(*elenco, QStringLiteral("Immobile;Progressivo"), QStringLiteral("Unita;Progressivo"));
    EXPECT_EQ(fogli(), QStringLiteral("A,B"));
    EXPECT_EQ(dettaglio.rigaCorrente(), 0);
    elenco->Locate(QStringLiteral("Soggetto"), {20});  // unit 2, progressive 1
    EXPECT_EQ(fogli(), QStringLiteral("C"));
    elenco->Locate(QStringLiteral("Soggetto"), {10});  // unit 3: no identifiers
    EXPECT_TRUE(dettaglio.aperto());
    EXPECT_EQ(dettaglio.righe(), 0);
    EXPECT_EQ(aperture, 3);

    elenco->chiudi();  // closes with its master
    EXPECT_FALSE(dettaglio.aperto());
    elenco->impostaFiltro(QStringLiteral("Codice = 'NONE'"));
    elenco->apri();  // an empty master leaves it closed
    EXPECT_FALSE(dettaglio.aperto());
    elenco->chiudi();
    elenco->impostaFiltro(QStringLiteral("Codice = 'G479'"));
    elenco->apri();  // opens on the first owner (10, unit 3)
    EXPECT_TRUE(dettaglio.aperto());
    elenco->Locate(QStringLiteral("Soggetto"), {30});
    EXPECT_EQ(fogli(), QStringLiteral("A,B"));

    dettaglio.lasciaMaster();
    elenco->Locate(QStringLiteral("Soggetto"), {20});
    EXPECT_EQ(fogli(), QStringLiteral("A,B"));
}

}  // namespace

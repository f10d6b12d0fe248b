/*
 * Sets up the data module and runs its database work. The constructor binds every table and
 * qGeneric to ADOConnection1 and wires three behaviours: the computed Esito field, the ProgrRec
 * numbering hook of the numbered supply tables, and the CAP lookup. DataModuleCreate reads
 * sorvel.ini, opens tParametri, then filters the supply tables on its Codice. New rows are
 * numbered in one of two ways: a MAX query per row, or a Numeratore that lives between
 * iniziaCaricamento and terminaCaricamento. Callers set CodiceRiga, SezioneRiga, ImmobileRiga and
 * ProgressivoRiga before a row is inserted so that TableNewRecord can number it.
 */
#include "dmTabelle.h"

#include "CampiRiga.h"
#include "Errore.h"
#include "FileTesto.h"
#include "Numeratore.h"
#include "Percorsi.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

const QString TdTabelle::iniPredefinito =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Persist Security Info=False; Data Source=sorvel.mdb");

TdTabelle::TdTabelle(QObject* parent)
    : QObject(parent),
      tUnImm1(ADOConnection1, QStringLiteral("tUnImm1")),
      tUnImm2(ADOConnection1, QStringLiteral("tUnImm2")),
      tUnImm4(ADOConnection1, QStringLiteral("tUnImm4")),
      tUnImm3(ADOConnection1, QStringLiteral("tUnImm3")),
      tUnImm5_6(ADOConnection1, QStringLiteral("tUnImm5_6")),
      tUnImm9(ADOConnection1, QStringLiteral("tUnImm9")),
      qGeneric(ADOConnection1, QStringLiteral("qGeneric")),
      tComuni(ADOConnection1, QStringLiteral("tComuni")),
      tParametri(ADOConnection1, QStringLiteral("tParametri")),
      tRsuTot(ADOConnection1, QStringLiteral("tRsuTot"))
{
    // The string is copied when the connection is made, not here, so the value leggiConfigurazione
    // reads later is the one used.
    ADOConnection1.primaDiConnettere = [this](Collegamento& c) { c.stringa = StringaConnessione; };

    tUnImm1.aggiungiCampoCalcolato({QStringLiteral("Esito"), TipoCampo::Testo, 50}, [](const RigaDati& r) {
        return QVariant(tUnImm1CalcFields(r.valore(u"EsitoSup")));
    });
    // numerate picks the tables by their ProgrRec field, so a supply table without that field gets
    // no numbering hook.
    for (Tabella* t : numerate())
        t->nuovoRecord = [this](DataSet& ds) { TableNewRecord(ds); };
    // CAP shows the Cap of the tComuni row whose CodiceCat matches this row's Codice.
    tParametri.aggiungiCampoLookup({QStringLiteral("CAP"), TipoCampo::Testo, 5}, QStringLiteral("Codice"), &tComuni,
                                   QStringLiteral("CodiceCat"), QStringLiteral("Cap"));
}

TdTabelle::~TdTabelle() = default;

QList<Tabella*> TdTabelle::fornitura() { return {&tUnImm1, &tUnImm2, &tUnImm4, &tUnImm3, &tUnImm5_6, &tUnImm9}; }

QList<Tabella*> TdTabelle::numerate()
{
    QList<Tabella*> n;
    for (Tabella* t : fornitura())
        if (t->indiceCampo(u"ProgrRec") >= 0)
            n.append(t);
    return n;
}

void TdTabelle::DataModuleCreate()
{
    leggiConfigurazione();
    ADOConnection1.stringa = StringaConnessione;
    // This must come before filtroGestione: while tParametri is closed, codiceGestione returns an
    // empty code and the supply tables would be filtered on it.
    tParametri.apri();

    const QString filtro = filtroGestione();
    const QList<Tabella*> fornite = fornitura();
    // Only the six supply tables get the municipality filter; tComuni, tParametri and tRsuTot open
    // unfiltered.
    for (Tabella* t : fornite + QList<Tabella*>{&tComuni, &tParametri, &tRsuTot}) {
        if (fornite.contains(t)) {
            t->impostaFiltro(filtro);
            t->impostaFiltrato(true);
        }
        t->apri();
    }
    // The municipality list is read now, as opening a table read its rows: a
    // damaged page stops the start-up here instead of passing later for a
    // municipality that is not in the list.
    tComuni.righe();
}

void TdTabelle::leggiConfigurazione()
{
    Cartella = QStringLiteral(".") + QDir::separator();
    if (!Cartella.endsWith(QDir::separator()))
        Cartella += QDir::separator();

    const QString ini = Cartella + QStringLiteral("sorvel.ini");
    // Only a missing file is replaced by the default one: an existing file
    // that cannot be read holds the office's own connection string, and
    // writing over it would send every later write to another database.
    if (!QFileInfo::exists(ini) && !QFileInfo(ini).isSymLink()) {
        // The default is used as it is, without reading the file back, and is written with a CRLF
        // line end.
        ScriviFileTesto(ini, iniPredefinito + QStringLiteral("\r\n"));
        StringaConnessione = iniPredefinito;
        return;
    }
    // A path that is not a readable plain file yields a reason; a trial open then catches files
    // that exist but cannot be opened.
    QString motivo = MotivoNonFile(ini);
    if (motivo.isEmpty()) {
        QFile prova(ini);
        if (!prova.open(QIODevice::ReadOnly))
            motivo = MotivoErroreFile(prova, false);
    }
    if (!motivo.isEmpty())
        throw Errore(QStringLiteral("Impossibile leggere il file di configurazione \"%1\", lasciato com'è: %2")
                         .arg(QDir::toNativeSeparators(QFileInfo(ini).absoluteFilePath()), motivo));
    LettoreTesto l(ini);
    // Only the first line counts as the connection string.
    StringaConnessione = l.leggiRiga();
}

QList<FileProtetto> TdTabelle::fileProtetti() const
{
    // Cartella is empty until leggiConfigurazione has run, so the current directory stands in for
    // it.
    const QString cartella = Cartella.isEmpty() ? QStringLiteral(".") : Cartella;
    QList<FileProtetto> p{
        {QDir(cartella).filePath(QStringLiteral("sorvel.ini")), QStringLiteral("il file di configurazione del programma")},
        {FileLogo(), QStringLiteral("il logo delle lettere")},
        {FileRuolo(), QStringLiteral("il ruolo lasciato dal programma della TARSU")},
        {FileRichiesta(), QStringLiteral("la richiesta lasciata dal programma della TARSU")},
    };
    try {
        // A string that cannot be parsed raises Errore. Only a file database adds entries, for
        // example "x.db" with "x.db-wal", "x.db-shm" and "x.db-journal".
        const ParametriConnessione c = StringaDiConnessione::analizza(StringaConnessione);
        if (c.tipo == ParametriConnessione::Tipo::File && !c.file.isEmpty()) {
            p.append({c.file, QStringLiteral("il database del programma")});
            for (const char* parte : {"-wal", "-shm", "-journal"})
                p.append({c.file + QLatin1String(parte), QStringLiteral("un file del database del programma")});
        }
    } catch (const Errore&) {
        // no database named: none to keep clear of
    }
    return p;
}

QString TdTabelle::codiceGestione() const
{
    // An empty code while the parameters table is closed.
    if (!tParametri.aperto())
        return QString();
    return tParametri.testo(u"Codice");
}

QString TdTabelle::filtroGestione() const { return QStringLiteral("Codice = ") + LetteraleSql(codiceGestione()); }

void TdTabelle::applicaFiltroGestione()
{
    const QString filtro = filtroGestione();
    for (Tabella* t : fornitura()) {
        t->chiudi();
        t->impostaFiltro(filtro);
        t->impostaFiltrato(true);
        t->apri();
    }
}

int TdTabelle::ProssimoProgrRec(const QString& tabella, const QString& codice, const QString& sezione,
                                const QString& immobile, const QString& progressivo)
{
    // The two numbers go into the text as they stand: anything but a whole
    // number ("7 OR 1") is refused before it can change the statement.
    for (const auto& [campo, valore] : {std::pair{QStringLiteral("Immobile"), immobile},
                                        std::pair{QStringLiteral("Progressivo"), progressivo}})
        if (!Conversione::intero(valore))
            throw Errore(QStringLiteral("Il valore '%1' non è un numero intero valido per il campo %2").arg(valore, campo));
    // qGeneric is shared, so it is closed before its text is replaced and closed again after use.
    qGeneric.chiudi();
    qGeneric.sql = {QStringLiteral("SELECT MAX(ProgrRec) AS Codice FROM ") + tabella,
                    QStringLiteral("WHERE Codice = ") + LetteraleSql(codice),
                    QStringLiteral("AND Sezione = ") + LetteraleSql(sezione),
                    QStringLiteral("AND Immobile = ") + immobile,
                    QStringLiteral("AND Progressivo = ") + progressivo};
    qGeneric.apri();
    // The next number is the highest stored plus one: with a MAX of 3, the row gets 4.
    const qint64 massimo = qGeneric.intero(u"Codice");
    qGeneric.chiudi();
    return int(massimo + 1);
}

qint64 TdTabelle::AzzeraArchivi()
{
    // Every supply table is cleared on the same code, but only the count of tUnImm1, one row per
    // unit, is returned.
    const QString codice = LetteraleSql(codiceGestione());
    qint64 unita = 0;
    for (Tabella* t : fornitura()) {
        qGeneric.chiudi();
        qGeneric.sql = {QStringLiteral("DELETE FROM ") + t->nome(), QStringLiteral("WHERE Codice = ") + codice};
        const int righe = qGeneric.eseguiSql();
        if (t == &tUnImm1)
            unita = righe;
    }
    return unita;
}

QString TdTabelle::EstraiCampo(QStringView riga, int n) { return CampiRiga(riga)(n); }

// A null value or any code other than 1 to 4 gives an empty text.
QString TdTabelle::tUnImm1CalcFields(const QVariant& esitoSup)
{
    if (esitoSup.isNull())
        return QString();
    const QString e = esitoSup.toString();
    if (e == QLatin1String("1"))
        return QStringLiteral("Superficie calcolata");
    if (e == QLatin1String("2"))
        return QStringLiteral("Superficie non calcolata");
    if (e == QLatin1String("3"))
        return QStringLiteral("Superficie in corso di definizione");
    if (e == QLatin1String("4"))
        return QStringLiteral("Planimetria non presente negli atti catastali");
    return QString();
}

void TdTabelle::iniziaCaricamento(qint64 righe)
{
    // The numerator is seeded from the rows already stored for this municipality in the numbered
    // tables, and sized by the expected number of lines.
    numeratore_ = std::make_unique<Numeratore>(connessione(), codiceGestione(), numerate(), righe);
    // Each stored row is reported back, so later numbers take it into account.
    for (Tabella* t : numerate())
        t->dopoInserimento = [this](DataSet& ds) { numeratore_->registrato(ds); };
    for (Tabella* t : fornitura())
        t->accumula(true);
}

void TdTabelle::completaCaricamento()
{
    for (Tabella* t : fornitura())
        t->scriviAccumulate();
}

void TdTabelle::terminaCaricamento()
{
    for (Tabella* t : fornitura()) {
        // The hooks are cleared before the numerator is released, so that no later insert calls
        // into a destroyed object.
        t->scartaAccumulate();
        t->accumula(false);
        t->dopoInserimento = nullptr;
    }
    numeratore_.reset();
}

void TdTabelle::TableNewRecord(DataSet& tabella)
{
    // Outside a bulk load, each new row costs one MAX query.
    if (!numeratore_) {
        tabella.impostaValore(u"ProgrRec", ProssimoProgrRec(tabella.nome(), CodiceRiga, SezioneRiga, ImmobileRiga,
                                                            ProgressivoRiga));
        return;
    }
    // The two keys must be whole numbers, the same check ProssimoProgrRec makes before building
    // its text.
    const auto immobile = Conversione::intero(ImmobileRiga);
    const auto progressivo = Conversione::intero(ProgressivoRiga);
    if (!immobile || !progressivo)
        // what the numbering query would say of a key that is not a number
        throw Errore(QStringLiteral("Chiave dell'unità non numerica: Immobile '%1', Progressivo '%2'")
                         .arg(ImmobileRiga, ProgressivoRiga));
    numeratore_->numera(tabella, CodiceRiga, SezioneRiga, *immobile, *progressivo);
}

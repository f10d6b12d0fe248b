#include "CaricaRuolo.h"

#include "ConfrontoSuperfici.h"
#include "Connessione.h"
#include "FileTesto.h"
#include "Query.h"
#include "RigaRuolo.h"
#include "dmTabelle.h"

#include <QDir>
#include <optional>

namespace {

// However the run ends: the row being filled is dropped, the bar goes, the
// owner list returns to its first row and only then do its views follow it
// again; tRsuTot is reopened, so that nothing read before the run survives it.
struct FineCaricamento {
    TdTabelle& d;
    Query& elenco;
    Avanzamento* avanzamento;
    std::optional<SeguitoSospeso> quieto;

    ~FineCaricamento()
    {
        d.tRsuTot.annulla();
        d.tRsuTot.scartaAccumulate();  // what a failed run still held
        d.tRsuTot.accumula(false);
        if (avanzamento)
            avanzamento->fine();
        try {
            elenco.primo();
        } catch (...) {
        }
        quieto.reset();
        try {
            d.tRsuTot.chiudi();
            d.tRsuTot.apri();
        } catch (...) {
        }
    }
};

// The columns of tRsuTot, resolved once; the added ones -1 when the
// database lacks them.
struct Colonne {
    int codice, cognome, nome, nData, codFisc, superficie, ruolo, differenza, dichiarabile, accertabile, presente,
        indirizzo, citta, soggetto, trovato;
    explicit Colonne(const DataSet& t)
        : codice(t.campo(u"Codice")), cognome(t.campo(u"Cognome")), nome(t.campo(u"Nome")), nData(t.campo(u"NData")),
          codFisc(t.campo(u"CodFisc")), superficie(t.campo(u"Superficie")), ruolo(t.campo(u"Ruolo")),
          differenza(t.campo(u"Differenza")), dichiarabile(t.campo(u"Dichiarabile")),
          accertabile(t.campo(u"Accertabile")), presente(t.campo(u"Presente")), indirizzo(t.campo(u"Indirizzo")),
          citta(t.campo(u"Citta")), soggetto(t.indiceCampo(u"Soggetto")), trovato(t.indiceCampo(u"Trovato"))
    {
    }
};

}  // namespace

Ricerca TrovaContribuente(Query& elenco, const QString& nome, const std::optional<QVariant>& nascita,
                          const QString& codFisc)
{
    // Locate reports any error of its own as "not found".
    const OpzioniLocate opz{.ignoraMaiuscole = true, .chiaveParziale = true};
    const bool perNome = nascita ? elenco.Locate(QStringLiteral("Denominazione;NData"), {nome, *nascita}, opz)
                                 : elenco.Locate(QStringLiteral("Denominazione"), {nome}, opz);
    if (perNome)
        return Ricerca::PerNome;
    if (elenco.Locate(QStringLiteral("CodFisc"), {codFisc}, opz))
        return Ricerca::PerCodiceFiscale;
    return Ricerca::NonTrovato;
}

bool CercaContribuente(Query& elenco, const QString& nome, const std::optional<QVariant>& nascita,
                       const QString& codFisc)
{
    return TrovaContribuente(elenco, nome, nascita, codFisc) != Ricerca::NonTrovato;
}

QString SiglaRicerca(Ricerca r)
{
    switch (r) {
    case Ricerca::PerNome: return QStringLiteral("N");
    case Ricerca::PerCodiceFiscale: return QStringLiteral("C");
    case Ricerca::NonTrovato: break;
    }
    return QString();
}

RisultatoRuolo CaricaRuolo(TdTabelle& d, Query& elenco, const QString& file, Avanzamento* avanzamento)
{
    // The file first: one that cannot be opened leaves the previous load.
    // It is read once: the rows stored are the lines read, even of a file the
    // waste-tax program rewrites meanwhile; the progress is told in bytes.
    LettoreTesto testo(file);
    RisultatoRuolo r;
    QByteArray grezza;

    Tabella& t = d.tRsuTot;
    const int soggetto = elenco.aperto() ? elenco.indiceCampo(u"Soggetto") : -1;

    // Reopened without reading: the rows appended below are not kept in
    // memory, and go to the database many at a time (Tabella::accumula).
    t.chiudi();
    t.apri();
    const Colonne col(t);  // once open: the columns of this database
    r.soggettiRegistrati = col.soggetto >= 0 && col.trovato >= 0;
    r.riepilogo = RiepilogoRuolo::vuoto(r.soggettiRegistrati);
    FineCaricamento fine{d, elenco, avanzamento, std::nullopt};
    Transazione tr(d.connessione());
    // a million rows into a table read only after the load: the memory of a
    // small roll (the old rows' pages too), and its index built once at the end
    RiscritturaTabella riscrittura(d.connessione(), QStringLiteral("tRsuTot"));
    // every owner's cadastral surface at once, in the transaction's view
    TotaliSoggetti totali(d, d.codiceGestione());
    d.qGeneric.chiudi();
    d.qGeneric.sql = {QStringLiteral("DELETE FROM tRsuTot")};
    d.qGeneric.eseguiSql();
    t.accumula(true);

    if (avanzamento)
        avanzamento->inizio(testo.dimensione());
    // the searches move the owner list a million times: its grid must not follow
    fine.quieto.emplace(elenco);

    // The test follows the read, so an empty file yields one (empty) line and
    // a final line break adds none.
    qint64& n = r.righe;
    do {
        testo.leggiRigaByte(grezza);
        ++n;
        if (avanzamento)
            avanzamento->fatti(testo.posizione());
        try {
            const RigaRuolo riga = RigaRuolo::analizza(Cp1252::decodifica(grezza));
            t.aggiungi();
            t.impostaTesto(col.codice, riga.codice);
            t.impostaTesto(col.cognome, riga.cognome);
            t.impostaTesto(col.nome, riga.nome);
            t.impostaTesto(col.nData, riga.nData);
            t.impostaTesto(col.codFisc, riga.codFisc);
            t.impostaTesto(col.ruolo, riga.ruolo);
            t.impostaTesto(col.presente, QStringLiteral("*"));
            const Ricerca trovato = soggetto >= 0
                                        ? TrovaContribuente(elenco, riga.nomeRicerca(), t.valore(col.nData), riga.codFisc)
                                        : Ricerca::NonTrovato;
            if (trovato != Ricerca::NonTrovato) {
                const QVariant ruolo = t.valore(col.ruolo);
                const qint64 chi = elenco.valore(soggetto).toLongLong();
                const Confronto c = totali.confrontaPresente(chi, ruolo.isNull() ? 0 : qint32(ruolo.toLongLong()));
                if (r.soggettiRegistrati) {
                    t.impostaIntero(col.soggetto, chi);
                    t.impostaTesto(col.trovato, SiglaRicerca(trovato));
                }
                t.impostaTesto(col.superficie, c.totaleTesto);
                t.impostaValore(col.differenza, c.differenza);
                t.impostaValore(col.dichiarabile, c.dichiarabile);
                t.impostaValore(col.accertabile, c.accertabile);
                t.impostaTesto(col.presente, QString());
                ++r.trovati;
                r.riepilogo.contaRiga(true, trovato == Ricerca::PerNome, c.accertabile);
            } else {
                r.riepilogo.contaRiga(false, false, 0);
            }
            t.impostaTesto(col.indirizzo, riga.indirizzo);
            t.impostaTesto(col.citta, riga.citta);
            t.registra();
        } catch (...) {
            throw ErroreRiga(n);
        }
    } while (!testo.fine());
    // read once, but perhaps while the waste-tax program rewrote it
    if (!testo.lettoPerIntero())
        throw Errore(QStringLiteral("Il file del ruolo \"%1\" è cambiato mentre veniva caricato (%2 byte all'inizio, %3 "
                                    "letti): il caricamento precedente è rimasto com'era. Ripetere il caricamento quando "
                                    "il programma della TARSU ha finito di scriverlo")
                         .arg(QDir::toNativeSeparators(file))
                         .arg(testo.dimensione())
                         .arg(testo.posizione()));
    try {
        t.scriviAccumulate();  // the rows still gathered
        riscrittura.completa();
        tr.conferma();
    } catch (...) {
        // the transaction is still open: its rollback leaves the previous load
        throw Errore(QStringLiteral("Riga %1, salvataggio finale del ruolo non riuscito, il caricamento precedente è "
                                    "rimasto com'era: %2")
                         .arg(r.righe)
                         .arg(TestoEccezioneCorrente()));
    }
    r.avvisoRegistro = d.connessione().consolidaRegistro();
    if (r.soggettiRegistrati) {
        const TotaliSoggetti::Assenti a = totali.assenti();
        r.riepilogo.contaAssenti(a.soggetti, a.unita, a.superficie);
    } else {
        r.riepilogo.leggiAssenti(d);  // an older database: what it can tell
    }
    return r;
}

#include "Preparazione.h"

#include "DataSet.h"
#include "DisposizioneBanda.h"
#include "Errore.h"
#include "Espressione.h"
#include "Impaginazione.h"
#include "Misuratore.h"
#include "RiportaCursore.h"
#include "ValoriReport.h"

#include <memory>

void DatiReport::aggiungi(const QString& nome, DataSet& ds, const QStringList& campi)
{
    sorgenti.push_back({nome, &ds, campi});
}

namespace {

constexpr double tol = 1e-6;

// The walk over the data: each data band once per row of its data set, its
// detail bands under it, its group headers and footers where a group begins
// and ends, the children after their band; the before-print procedures'
// view of the preparation. The values (ValoriReport), the layout of a band
// (DisposizioneBanda) and the pages (Impaginazione) are parts of their own.
class Preparazione final : public ScriptReport {
public:
    Preparazione(const ModelloReport& m, const DatiReport& d, const ConsegnaPagina& consegna = {})
        : m_(m),
          valori_(m_, d),
          disposizione_(m_, valori_, r_, misura_, *this),
          pagine_(m_, r_, misura_, valori_, consegna, [this](const Banda& b) { return stampa(b); }),
          d_(d)
    {
    }
    ReportPreparato esegui();

    // ScriptReport
    QVariant campo(const QString& dati, const QString& c) override { return valori_.colonna(dati, c); }
    QVariant variabile(const QString& n) override { return valori_.nome(n); }
    void impostaVariabile(const QString& n, const QVariant& v) override { valori_.impostaVariabile(n, v); }
    void mostra(const QString& e, bool v) override { m_.elemento(e).visibile = v; }
    void mostraBanda(const QString& b, bool v) override { m_.banda(b).visibile = v; }
    void impostaTesto(const QString& e, const QString& t) override { m_.elemento(e).testo = t; }
    void caricaImmagine(const QString& e, const QString& file) override
    {
        disposizione_.caricaImmagine(m_.elemento(e), file);
    }
    int pagina() const override { return pagine_.pagina(); }

private:
    // Prints a band where the pagination stands: its procedure, its layout,
    // its sums, its children. False when the procedure hid it.
    bool stampa(const Banda& b);
    void figlie(const Banda& b);
    void eseguiDati(const Banda& dati);

    ModelloReport m_;  // a copy: procedures hide items and change texts for this run only
    ReportPreparato r_;
    Misuratore misura_;
    ValoriReport valori_;
    DisposizioneBanda disposizione_;
    Impaginazione pagine_;
    const DatiReport& d_;
};

bool Preparazione::stampa(const Banda& b)
{
    if (b.primaDellaStampa)
        b.primaDellaStampa(*this);
    if (!b.visibile)
        return false;
    BandaDisposta bd = disposizione_.disponi(b);
    if (b.tipo == TipoBanda::IntestazionePagina || b.tipo == TipoBanda::IntestazioneColonne)
        pagine_.altezzaStampata(b, bd.altezza);
    valori_.ricomincia(b.nome);
    pagine_.colloca(std::move(bd), b);
    valori_.accumula(b.nome);
    figlie(b);
    return true;
}

void Preparazione::figlie(const Banda& b)
{
    for (const Banda* f : m_.bandeDi(TipoBanda::Figlia, b.nome))
        stampa(*f);
}

void Preparazione::eseguiDati(const Banda& dati)
{
    DataSet& ds = *valori_.sorgente(dati.dati).ds;
    RiportaCursore riporta(ds);
    // rigaPresente, not righe(): a data set read forward knows its rows only as it goes
    const bool vuoto = !ds.aperto() || !ds.rigaPresente(0);
    const auto intestazioni = m_.bandeDi(TipoBanda::IntestazioneColonne, dati.nome);
    const auto piedi = m_.bandeDi(TipoBanda::PiedeDati, dati.nome);
    const auto dettagli = m_.bandeDi(TipoBanda::Dettaglio, dati.nome);
    const auto gruppi = m_.bandeDi(TipoBanda::IntestazioneGruppo, dati.nome);
    if (vuoto) {
        for (const Banda* b : intestazioni)
            if (b->ancheSenzaRighe)
                stampa(*b);
        for (const Banda* b : piedi)
            if (b->ancheSenzaRighe)
                stampa(*b);
        return;
    }

    std::vector<Espressione> condizioni;
    for (const Banda* g : gruppi)
        condizioni.push_back(Espressione::compila(g->condizione));
    auto valoriGruppi = [&] {
        QStringList v;
        for (const Espressione& c : condizioni)
            v.append(Valori::testo(c.valuta(valori_)));
        return v;
    };
    std::vector<const Banda*>& ripetute = pagine_.ripetute();
    const size_t ripetutePrima = ripetute.size();
    size_t cambiato = 0;  // the outermost group that starts on this row
    for (int r = 0; ds.rigaPresente(r); ++r) {
        ds.vaiA(r);
        if (r == 0) {
            // the column headers go with the first row onto the page that holds it
            double insieme = dati.altezza;
            for (const Banda* b : intestazioni)
                insieme += b->visibile ? b->altezza : 0;
            if (!intestazioni.empty() && pagine_.nuovaPaginaAiuta() && pagine_.y() + insieme > pagine_.fondo() + tol)
                pagine_.nuovaPagina();
            for (const Banda* b : intestazioni) {
                stampa(*b);
                if (b->ripetiSuOgniPagina)
                    ripetute.push_back(b);
            }
        }
        for (size_t k = cambiato; k < gruppi.size(); ++k) {
            if (gruppi[k]->nuovaPagina && pagine_.datiSullaPagina() && r > 0)
                pagine_.nuovaPagina();
            stampa(*gruppi[k]);
        }
        stampa(dati);
        for (const Banda* d : dettagli)
            eseguiDati(*d);
        // the groups that end here: compare with the next row, read in place
        cambiato = 0;
        if (!gruppi.empty() && ds.rigaPresente(r + 1)) {
            const QStringList ora = valoriGruppi();
            QStringList dopo;
            {
                ValoriReport::RigaSeguente seguente(valori_, &ds, r + 1);
                dopo = valoriGruppi();
            }
            cambiato = gruppi.size();
            for (size_t k = 0; k < gruppi.size(); ++k)
                if (ora[qsizetype(k)] != dopo[qsizetype(k)]) {
                    cambiato = k;
                    break;
                }
        }
        for (size_t k = gruppi.size(); k-- > cambiato;)
            for (const Banda* p : m_.bandeDi(TipoBanda::PiedeGruppo, gruppi[k]->nome))
                stampa(*p);
    }
    for (const Banda* b : piedi)
        stampa(*b);
    ripetute.resize(ripetutePrima);
}

ReportPreparato Preparazione::esegui()
{
    // The grids bound to the data sets stay where they are meanwhile.
    std::vector<std::unique_ptr<SeguitoSospeso>> quieti;
    for (const auto& s : d_.sorgenti)
        if (s.ds)
            quieti.push_back(std::make_unique<SeguitoSospeso>(*s.ds));
    for (DataSet* ds : d_.quieti)
        quieti.push_back(std::make_unique<SeguitoSospeso>(*ds));

    r_.titolo = m_.nome;
    r_.larghezza = m_.pagina.larghezzaStampata();
    r_.altezza = m_.pagina.altezzaStampata();
    r_.griglia = GrigliaXlsx::daModello(m_);
    r_.pdfA = m_.pdfA;
    // Every text is compiled before the first row, so that each sum sees every row.
    valori_.compilaTutto();
    disposizione_.registraCaratteri();

    if (m_.allAvvio)
        m_.allAvvio(*this);
    pagine_.nuovaPagina();
    for (const Banda* b : m_.bandeDi(TipoBanda::Dati))
        eseguiDati(*b);
    for (const Banda* b : m_.bandeDi(TipoBanda::RiepilogoReport))
        stampa(*b);
    pagine_.chiudiPagina();
    return std::move(r_);
}

}  // namespace

ReportPreparato PreparaReport(const ModelloReport& modello, const DatiReport& dati)
{
    Preparazione p(modello, dati);
    return p.esegui();
}

ReportPreparato PreparaReport(const ModelloReport& modello, const DatiReport& dati, const ConsegnaPagina& consegna)
{
    Preparazione p(modello, dati, consegna);
    return p.esegui();
}

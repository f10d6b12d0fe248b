/*
 * Places laid-out bands on the pages of one preparation. `y_` is where the next band goes, and
 * `fondo_` is where the current page's body ends, above the visible page footers. nuovaPagina
 * closes the previous page and then prints the title (first page only), the page headers and the
 * repeated column headers through `stampa`. chiudiPagina prints the footers, then either hands the
 * page to `consegna` and drops it or keeps it. colloca moves or splits body bands; title, header
 * and footer bands go where `y_` stands.
 */
#include "Impaginazione.h"

#include "ValoriReport.h"

#include <algorithm>

namespace {
// Lets a band that fits exactly, give or take rounding in millimetre sums, stay where it is.
constexpr double tol = 1e-6;
}  // namespace

Impaginazione::Impaginazione(const ModelloReport& m, ReportPreparato& r, Misuratore& misura, ValoriReport& valori,
                             ConsegnaPagina consegna, std::function<bool(const Banda&)> stampa)
    : m_(m), r_(r), misura_(misura), valori_(valori), consegna_(std::move(consegna)), stampa_(std::move(stampa))
{
}

// A new page helps only when the current position is already below where a fresh page's body would
// start.
bool Impaginazione::nuovaPaginaAiuta() const { return y_ > corpoPaginaNuova() + tol; }

void Impaginazione::collocaQui(BandaDisposta& bd)
{
    bd.trasla(m_.pagina.sinistro, y_);
    auto& pag = r_.pagine.back().primitive;
    for (Primitiva& p : bd.primitive)
        pag.push_back(std::move(p));
    y_ += bd.altezza;
}

void Impaginazione::colloca(BandaDisposta bd, const Banda& b)
{
    // Title, page-header and page-footer bands are never moved or split, even when they pass
    // `fondo_`.
    const bool corpo = b.tipo != TipoBanda::TitoloReport && b.tipo != TipoBanda::IntestazionePagina &&
                       b.tipo != TipoBanda::PiePagina;
    if (!corpo) {
        collocaQui(bd);
        return;
    }
    const bool entraInUnaPagina = bd.altezza <= fondo_ - corpoPaginaNuova() + tol;
    // The band moves whole only when it does not fit here, is not divisible, fits a fresh page's
    // body, and a new page gains room. In every other case it is split below.
    if (bd.altezza > fondo_ - y_ + tol && !b.divisibile && entraInUnaPagina && nuovaPaginaAiuta())
        nuovaPagina();
    auto ascesa = [this](quint16 c) { return misura_.metriche(r_.caratteri[c]).ascesa; };
    auto discesa = [this](quint16 c) { return misura_.metriche(r_.caratteri[c]).discesa; };
    // what still does not fit is split at the page's end
    while (bd.altezza > fondo_ - y_ + tol) {
        if (bd.primitive.empty()) {
            bd.altezza = std::max(0.0, fondo_ - y_);  // blank space left over ends with the page
            break;
        }
        // `bd` keeps the part above the room left on this page, and `resto` the part below; the
        // fonts' metrics are looked up by index in the prepared report.
        BandaDisposta resto = bd.dividi(fondo_ - y_, ascesa, discesa);
        // Nothing landed above the cut.
        if (bd.altezza <= tol && bd.primitive.empty()) {
            if (nuovaPaginaAiuta()) {
                bd = std::move(resto);
                nuovaPagina();
                continue;
            }
            // not even an empty page holds the first piece: it prints cut by the page's end
            bd = std::move(resto);
            resto = BandaDisposta{};
            bd.altezza = std::max(0.0, fondo_ - y_);
        }
        collocaQui(bd);
        datiSullaPagina_ = true;
        if (resto.primitive.empty()) {
            y_ = std::max(y_, fondo_);  // only blank space below the cut: it ends with the page
            return;
        }
        nuovaPagina();
        bd = std::move(resto);
    }
    collocaQui(bd);
    datiSullaPagina_ = true;
}

double Impaginazione::altezzaStampata(const Banda* b) const
{
    const auto it = altezzeStampate_.find(b);
    return it != altezzeStampate_.end() ? it->second : b->altezza;
}

double Impaginazione::corpoPaginaNuova() const
{
    // The top of a fresh page's body is the top margin plus the visible page headers and repeated
    // headers. Each counts at the height recorded for it when it was last printed, or else at its
    // template height.
    double y = m_.pagina.alto;
    for (const Banda* b : m_.bandeDi(TipoBanda::IntestazionePagina))
        y += b->visibile ? altezzaStampata(b) : 0;
    for (const Banda* b : ripetute_)
        y += b->visibile ? altezzaStampata(b) : 0;
    return y;
}

void Impaginazione::nuovaPagina()
{
    // The first page has no previous page to close.
    if (pagina_ > 0)
        chiudiPagina();
    r_.pagine.emplace_back();
    ++pagina_;
    y_ = m_.pagina.alto;
    fondo_ = m_.pagina.altezzaStampata() - m_.pagina.basso;
    // The visible footers' room is reserved before any band is placed, so body bands stop above
    // it.
    for (const Banda* b : m_.bandeDi(TipoBanda::PiePagina))
        if (b->visibile)
            fondo_ -= b->altezza;
    // The page number is set before the headers print, so a Page# in them reads the new page.
    valori_.impostaPagina(pagina_);
    if (pagina_ == 1)
        for (const Banda* b : m_.bandeDi(TipoBanda::TitoloReport))
            stampa_(*b);
    for (const Banda* b : m_.bandeDi(TipoBanda::IntestazionePagina))
        stampa_(*b);
    datiSullaPagina_ = false;
    for (const Banda* b : ripetute_)
        stampa_(*b);
    // Reset after the headers, so datiSullaPagina tells only of bands printed after them.
    datiSullaPagina_ = false;
}

void Impaginazione::chiudiPagina()
{
    double altezza = 0;
    for (const Banda* b : m_.bandeDi(TipoBanda::PiePagina))
        if (b->visibile)
            altezza += b->altezza;
    // Footers start at the bottom margin minus their total visible height, wherever `y_` had
    // reached.
    y_ = m_.pagina.altezzaStampata() - m_.pagina.basso - altezza;
    for (const Banda* b : m_.bandeDi(TipoBanda::PiePagina))
        stampa_(*b);
    if (consegna_) {
        // handed over and dropped: a report of any length holds one page at a time
        consegna_(r_, r_.pagine.back(), pagina_);
        r_.pagine.pop_back();
        return;
    }
    r_.pagine.back().primitive.shrink_to_fit();  // two thousand pages hold no spare room
}


/*
 * Writes prepared report pages to a worksheet in one of two layouts that share the
 * DisposizioneXlsx interface: pagina is called for each page, then fine once at the end.
 * TabellaXlsx groups each page's texts by band printing and drops page footers. It writes headings
 * once and turns each line of boxes that share height into a row, placing each box in the report
 * column it overlaps most; it tracks the heading row and the last data row for the filter and the
 * frozen panes. PagineXlsx places each box on a grid of edges, with one row per distinct top. Both
 * claim cells through RigaXlsx and record the widths the values need in SpaziXlsx, which fine
 * applies.
 */
#include "DisposizioniXlsx.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

constexpr double tolleranza = 0.05;  // mm: edges closer than this are one
// One inch is 25.4 mm and 72 points, and row heights are set in points.
constexpr double puntiPerMm = 72.0 / 25.4;

// A text shows something when it has lines or a background with nonzero alpha; empty, transparent
// texts take no cell.
bool stampato(const TestoPreparato& t) { return !t.righe.isEmpty() || qAlpha(t.sfondo); }

// Positive when the intervals overlap, negative by the gap when they are apart. For example,
// [0,10] and [8,20] give 2, and [0,10] and [12,20] give -2.
double sovrapposizione(double a1, double a2, double b1, double b2) { return std::min(a2, b2) - std::max(a1, b1); }

// The widest line of a text, or with `parole` its longest word (a wrapped
// cell needs no more).
QStringView piuLunga(const QString& testo, bool parole)
{
    QStringView migliore;
    // With parole the text is split at runs of whitespace. Lengths are counted in characters, and
    // on a tie the first part is kept.
    for (const QStringView parte : QStringView(testo).split(parole ? QRegularExpression(QStringLiteral("\\s+"))
                                                                   : QRegularExpression(QStringLiteral("\n"))))
        if (parte.size() > migliore.size())
            migliore = parte;
    return migliore;
}

}  // namespace

// --- one row's cells -------------------------------------------------------------------------

void RigaXlsx::aggiungi(const TestoPreparato& t, int da, int a)
{
    const int ultima = int(presa_.size()) - 1;
    // Clamping keeps a request past the last column inside the row.
    da = std::clamp(da, 0, ultima);
    a = std::clamp(a, da, ultima);
    const int prima = da;
    // Taken columns are trimmed from both ends, then the range is cut at the first taken column
    // inside it. With columns 0–4 and only column 2 taken, a request for 0–4 gets 0–1.
    while (da <= a && presa_[size_t(da)] >= 0)
        ++da;
    while (a >= da && presa_[size_t(a)] >= 0)
        --a;
    for (int k = da; k <= a; ++k)
        if (presa_[size_t(k)] >= 0)
            a = k - 1;  // a taken column in the middle ends the range
    if (da > a) {
        // no free column: two texts in one cell share it
        Cella& c = celle_[size_t(presa_[size_t(prima)])];
        // The first join copies the holder's text, and each later one is appended after a space.
        if (c.unito.isEmpty())
            c.unito = c.testo->testo;
        c.unito += QLatin1Char(' ') + t.testo;
        return;
    }
    for (int k = da; k <= a; ++k)
        presa_[size_t(k)] = int(celle_.size());
    // The cell keeps a pointer to the text, so the page's primitives must outlive the row.
    celle_.push_back({da, a, &t, QString()});
}

void RigaXlsx::scrivi(LibroXlsx& libro, const ReportPreparato& r, int riga,
                      const std::function<bool(const TestoPreparato&)>& aCapo, bool centrato,
                      SpaziXlsx* spazi) const
{
    for (const Cella& c : celle_) {
        const TestoPreparato& t = *c.testo;
        const bool aCapoQui = aCapo(t);
        // A joined cell is written as the joined string; a single text goes through scrivi with
        // its TestoPreparato, which carries its number or date.
        if (!c.unito.isEmpty()) {
            lxw_format* f = libro.formato(r, t, aCapoQui, false, centrato);
            libro.unisci(riga, c.da, c.a, f);
            libro.scriviTesto(riga, c.da, c.unito, f);
        } else {
            lxw_format* f = libro.formato(r, t, aCapoQui, true, centrato);
            libro.unisci(riga, c.da, c.a, f);
            libro.scrivi(riga, c.da, t, f);
        }
        if (spazi) {
            const QString& testo = c.unito.isEmpty() ? t.testo : c.unito;
            // The width needed comes from the longest line, or from the longest word when the cell
            // wraps.
            spazi->aggiungi(c.da, c.a, libro.caratteriPerTesto(r.caratteri[t.carattere], piuLunga(testo, aCapoQui)));
        }
    }
}

// In the first pass, single-column needs widen their own column. In the second, each range is
// checked against those widths in map order (from, then to) and any shortfall goes to its last
// column. For example, base {5,5} and a range 0–1 needing 14 makes column 1 9.
std::vector<double> SpaziXlsx::larghezze(std::vector<double> base) const
{
    for (const auto& [colonne, caratteri] : spazi_)
        if (colonne.first == colonne.second)
            base[size_t(colonne.first)] = std::max(base[size_t(colonne.first)], caratteri);
    for (const auto& [colonne, caratteri] : spazi_) {
        double c = 0;
        for (int k = colonne.first; k <= colonne.second; ++k)
            c += base[size_t(k)];
        if (c < caratteri)
            base[size_t(colonne.second)] += caratteri - c;
    }
    return base;
}

// --- one continuous table ---------------------------------------------------------------------

TabellaXlsx::TabellaXlsx(LibroXlsx& libro, std::vector<ColonnaXlsx> colonne)
    : libro_(libro), colonne_(std::move(colonne))
{
}

// The largest overlap wins, and ties keep the earlier column. A column that shares nothing is
// ranked by the distance between centres minus 1000, so boxes 30 mm apart score -1030, below any
// overlap.
int TabellaXlsx::colonnaMigliore(const QRectF& q) const
{
    int migliore = 0;
    double meglio = -1e9;
    for (size_t i = 0; i < colonne_.size(); ++i) {
        const ColonnaXlsx& c = colonne_[i];
        double s = sovrapposizione(q.left(), q.right(), c.sinistra, c.destra);
        if (s <= 0)  // none shared: the nearest, by how far apart they are
            s = -std::abs((q.left() + q.right()) / 2 - (c.sinistra + c.destra) / 2) - 1000;
        if (s > meglio) {
            meglio = s;
            migliore = int(i);
        }
    }
    return migliore;
}

void TabellaXlsx::pagina(const ReportPreparato& r, const PaginaPreparata& p)
{
    // the texts of each printing of a band, in the order printed
    std::vector<const TestoPreparato*> stampa;
    auto chiudi = [&] {
        if (!stampa.empty())
            scriviStampa(r, stampa);
        stampa.clear();
    };
    for (const Primitiva& x : p.primitive) {
        const auto* t = std::get_if<TestoPreparato>(&x);
        if (!t)
            continue;
        // A printing is a run of consecutive texts with the same stampaBanda; a change of number
        // flushes the run.
        if (!stampa.empty() && stampa.front()->stampaBanda != t->stampaBanda)
            chiudi();
        stampa.push_back(t);
    }
    chiudi();
}

void TabellaXlsx::scriviStampa(const ReportPreparato& r, std::vector<const TestoPreparato*>& testi)
{
    const TipoBanda banda = testi.front()->banda;
    if (banda == TipoBanda::PiePagina)
        return;
    const bool intestazione = banda == TipoBanda::IntestazionePagina || banda == TipoBanda::IntestazioneColonne;
    // insert fails once the heading type is present, so each heading type is written only from its
    // first printing.
    if (intestazione && !intestazioni_.insert(banda).second)
        return;  // once, at the top
    const bool attraverso = intestazione || banda == TipoBanda::TitoloReport;
    const bool dati = banda == TipoBanda::Dati || banda == TipoBanda::Dettaglio;

    // its lines: texts whose boxes share some height
    std::stable_sort(testi.begin(), testi.end(),
                     [](const TestoPreparato* a, const TestoPreparato* b) { return a->riquadro.top() < b->riquadro.top(); });
    // A text joins the current line while its top lies above the line's lowest bottom. For
    // example, A at 10–15 and B at 12–18 make one line down to 18, and a text whose top is 18
    // starts a new line.
    size_t i = 0;
    while (i < testi.size()) {
        double fondo = testi[i]->riquadro.bottom();
        size_t j = i + 1;
        while (j < testi.size() && testi[j]->riquadro.top() < fondo - tolleranza)
            fondo = std::max(fondo, testi[j++]->riquadro.bottom());
        std::vector<const TestoPreparato*> linea(testi.begin() + qsizetype(i), testi.begin() + qsizetype(j));
        i = j;
        std::stable_sort(linea.begin(), linea.end(), [](const TestoPreparato* a, const TestoPreparato* b) {
            return a->riquadro.left() < b->riquadro.left();
        });
        // A line where nothing shows writes no row.
        if (std::none_of(linea.begin(), linea.end(), [](const TestoPreparato* t) { return stampato(*t); }))
            continue;

        RigaXlsx cella(int(colonne_.size()));
        double alta = 0;
        for (const TestoPreparato* t : linea) {
            if (!stampato(*t))
                continue;
            alta = std::max(alta, t->riquadro.height());
            // Across a 20 mm column, a heading covering at least 10 mm of it claims that column
            // too.
            int da = colonnaMigliore(t->riquadro), a = da;
            if (attraverso) {
                // a heading or a title spans every column it mostly covers
                int primo = -1, ultimo = -1;
                for (size_t k = 0; k < colonne_.size(); ++k) {
                    const ColonnaXlsx& c = colonne_[k];
                    if (sovrapposizione(t->riquadro.left(), t->riquadro.right(), c.sinistra, c.destra) >=
                        0.5 * c.larghezza()) {
                        primo = primo < 0 ? int(k) : primo;
                        ultimo = int(k);
                    }
                }
                if (primo >= 0) {
                    da = std::min(da, primo);
                    a = std::max(a, ultimo);
                }
            }
            cella.aggiungi(*t, da, a);
        }
        LibroXlsx::controllaRighe(riga_, 1);
        if (!dati)
            filtra();  // the totals and whatever follows the data stay out of the filter
        // The row is as tall as its tallest box, converted to points.
        libro_.altezzaRiga(riga_, alta * puntiPerMm);
        // headings wrap in their columns, as on the page; values stay on one line
        cella.scrivi(
            libro_, r, riga_, [&](const TestoPreparato& t) { return intestazione && !t.testo.isEmpty(); }, true, &spazi_);
        // The heading row is recorded only before any data row, so the filter and the frozen panes
        // use the top heading.
        if (intestazione && ultimaRigaDati_ < 0)
            rigaIntestazione_ = riga_;
        if (dati)
            ultimaRigaDati_ = riga_;
        ++riga_;
    }
}

void TabellaXlsx::filtra()
{
    // The filter is set at most once, and only when both a heading and a data row exist.
    if (filtrata_ || rigaIntestazione_ < 0 || ultimaRigaDati_ < 0)
        return;
    libro_.filtro(rigaIntestazione_, ultimaRigaDati_, int(colonne_.size()) - 1);
    filtrata_ = true;
}

void TabellaXlsx::fine()
{
    filtra();
    std::vector<double> base;
    for (const ColonnaXlsx& c : colonne_)
        base.push_back(LibroXlsx::caratteriPerMm(c.larghezza()));
    base = spazi_.larghezze(std::move(base));
    for (size_t k = 0; k < base.size(); ++k)
        libro_.larghezzaColonna(int(k), base[k]);
    // Rows up to and including the heading stay frozen.
    if (rigaIntestazione_ >= 0)
        libro_.bloccaSopra(rigaIntestazione_ + 1);
    libro_.impagina(rigaIntestazione_);
}

// --- every page as printed ------------------------------------------------------------------

PagineXlsx::PagineXlsx(LibroXlsx& libro, const std::vector<double>& bordi) : libro_(libro)
{
    // An edge within the tolerance of the last kept edge is merged into it. With fewer than two
    // edges, a single column from 0 to 210 mm is used.
    for (double x : bordi)
        if (bordi_.empty() || x - bordi_.back() > tolleranza)
            bordi_.push_back(x);
    if (bordi_.size() < 2)
        bordi_ = {0, 210};
}

int PagineXlsx::colonna(double x) const
{
    // With edges {0,50,100}, x = 50 gives column 1, and x = 49.97 also gives column 1 because it
    // is within the tolerance of the edge. Clamping puts positions before the first edge or past
    // the last into the outer columns.
    const auto it = std::upper_bound(bordi_.begin(), bordi_.end(), x + tolleranza);
    const int i = int(it - bordi_.begin()) - 1;
    return std::clamp(i, 0, int(bordi_.size()) - 2);
}

void PagineXlsx::pagina(const ReportPreparato& r, const PaginaPreparata& p)
{
    struct Posto {
        const TestoPreparato* t;
        int riga = 0, prima = 0, ultima = 0;
    };
    std::vector<Posto> posti;
    std::vector<double> cime;
    for (const Primitiva& x : p.primitive) {
        const auto* t = std::get_if<TestoPreparato>(&x);
        if (!t || !stampato(*t))
            continue;
        const int prima = colonna(t->riquadro.left());
        // The right edge is pulled in so that a box ending exactly on an edge, such as 0–50, does
        // not take the next column.
        const int ultima = std::max(prima, colonna(t->riquadro.right() - 2 * tolleranza));
        posti.push_back({t, 0, prima, ultima});
        cime.push_back(t->riquadro.top());
    }
    if (posti.empty())
        return;
    // the rows: one for each distinct top, as tall as the gap to the next
    std::sort(cime.begin(), cime.end());
    std::vector<double> righe;
    // Tops within the tolerance of the last kept top share its row.
    for (double y : cime)
        if (righe.empty() || y - righe.back() > tolleranza)
            righe.push_back(y);
    LibroXlsx::controllaRighe(riga_, qint64(righe.size()));
    std::vector<double> fondo(righe.size(), 0);
    for (Posto& c : posti) {
        // A text's row is the last row start that is not below its top plus the tolerance.
        const auto it = std::upper_bound(righe.begin(), righe.end(), c.t->riquadro.top() + tolleranza);
        c.riga = int(it - righe.begin()) - 1;
        fondo[size_t(c.riga)] = std::max(fondo[size_t(c.riga)], c.t->riquadro.bottom());
    }
    std::stable_sort(posti.begin(), posti.end(),
                     [](const Posto& a, const Posto& b) { return a.riga != b.riga ? a.riga < b.riga : a.prima < b.prima; });
    size_t i = 0;
    for (size_t n = 0; n < righe.size(); ++n) {
        // For example, tops at 10 and 15 give the first row 5 mm, about 14.2 pt. The last row
        // reaches the lowest bottom of its texts.
        const double alta = n + 1 < righe.size() ? righe[n + 1] - righe[n] : fondo[n] - righe[n];
        libro_.altezzaRiga(riga_ + int(n), alta * puntiPerMm);
        RigaXlsx cella(int(bordi_.size()) - 1);
        // The places are sorted by row and then by first column, so one pass fills each row and
        // the leftmost texts claim their columns first.
        for (; i < posti.size() && posti[i].riga == int(n); ++i)
            cella.aggiungi(*posti[i].t, posti[i].prima, posti[i].ultima);
        cella.scrivi(
            libro_, r, riga_ + int(n),
            [](const TestoPreparato& t) { return t.righe.size() > 1 || t.testo.contains(QLatin1Char('\n')); }, false,
            &spazi_);
    }
    riga_ += int(righe.size());
}

void PagineXlsx::fine()
{
    std::vector<double> base;
    // The starting widths are the grid columns' widths in mm, converted to characters.
    for (size_t i = 0; i + 1 < bordi_.size(); ++i)
        base.push_back(LibroXlsx::caratteriPerMm(bordi_[i + 1] - bordi_[i]));
    base = spazi_.larghezze(std::move(base));
    for (size_t k = 0; k < base.size(); ++k)
        libro_.larghezzaColonna(int(k), base[k]);
    libro_.impagina(-1);
}

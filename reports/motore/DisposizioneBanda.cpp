/*
 * Lays out one printing of a band: disponi asks scostamenti how far growing texts push the items
 * under them, then sends each visible item through disponiElemento, which appends its primitives
 * to the band and returns the item's foot. Texts are evaluated through ValoriReport and then
 * measured and broken by Misuratore. A sub-report item calls disponi again for each row of its
 * data bands and stacks the results. Three caches live across calls: font indices by item,
 * pictures by lower-case item name (caricaImmagine can fill this first) and the count of
 * printings, which tags every text.
 */
#include "DisposizioneBanda.h"

#include "DataSet.h"
#include "Errore.h"
#include "Preparazione.h"
#include "RiportaCursore.h"
#include "ValoriReport.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace {

// Absorbs rounding in mm comparisons, so a text that exactly fills its box, or items that meet
// edge to edge, count as fitting or touching.
constexpr double tol = 1e-6;
// The space between a text box's border and its text, as the report designer leaves it.
const double spazioX = Misure::pixel(2);
const double spazioY = Misure::pixel(1);

}  // namespace

DisposizioneBanda::DisposizioneBanda(const ModelloReport& m, ValoriReport& valori, ReportPreparato& r,
                                     Misuratore& misura, ScriptReport& script)
    : m_(m), valori_(valori), r_(r), misura_(misura), script_(script)
{
}

// Keyed by the item's address. A cached index is reused only while the report's font at that index
// still equals the item's font; otherwise indiceCarattere is asked again and the cache is
// overwritten.
quint16 DisposizioneBanda::carattere(const Elemento& e)
{
    const auto it = caratteri_.find(&e);
    if (it != caratteri_.end() && r_.caratteri[it->second] == e.carattere)
        return it->second;
    const quint16 i = r_.indiceCarattere(e.carattere);
    caratteri_[&e] = i;
    return i;
}

void DisposizioneBanda::registraCaratteri()
{
    // Filling the cache here makes each text font take its place in the report's list before any
    // band is laid out.
    auto registra = [this](const std::deque<Banda>& bb) {
        for (const Banda& b : bb)
            for (const Elemento& e : b.elementi)
                if (e.tipo == Elemento::Tipo::Testo)
                    carattere(e);
    };
    registra(m_.bande);
    for (const auto& [nome, bb] : m_.sottoReport)
        registra(bb);
}

void DisposizioneBanda::caricaImmagine(const Elemento& e, const QString& file)
{
    QImageReader lettore(file);
    QImage img = lettore.read();
    if (img.isNull())
        throw Errore(QStringLiteral("Impossibile leggere l'immagine %1: %2").arg(file, lettore.errorString()));
    // Stored under the lower-case name, so immagine finds it whatever the case of the item's name.
    // A later load for the same name replaces the earlier one.
    immagini_.insert(e.nome.toLower(), img);
}

// The cache is checked before the item's own file, so a picture loaded by caricaImmagine wins. An
// item with no file caches a null image, which disponiElemento then skips without reading again.
QImage DisposizioneBanda::immagine(const Elemento& e)
{
    const QString chiave = e.nome.toLower();
    auto it = immagini_.constFind(chiave);
    if (it != immagini_.constEnd())
        return *it;
    QImage img;
    if (!e.file.isEmpty()) {
        QImageReader lettore(e.file);
        img = lettore.read();
        if (img.isNull())
            throw Errore(QStringLiteral("Impossibile leggere l'immagine %1: %2").arg(e.file, lettore.errorString()));
    }
    immagini_.insert(chiave, img);
    return img;
}


// Appends one TestoPreparato to out and returns the foot of its box (e.y plus the final height),
// which disponi compares with the band's height.
double DisposizioneBanda::disponiTesto(const Elemento& e, const Banda& b, BandaDisposta& out)
{
    TestoReport::Risultato v = valori_.testo(e, b).valuta(valori_);
    // Dropping '\r' makes a CRLF break count as the single '\n' that the paragraph split looks
    // for.
    v.testo.remove(QLatin1Char('\r'));
    Carattere f = e.carattere;
    quint16 indiceCarattere = carattere(e);
    // Sizes are tried in 0.5 pt steps. For example, if the designed 10 pt does not fit but 9.5 pt
    // does, 9.5 pt is kept. If nothing fits, the loop stops at the smallest step that is not below
    // puntiMinimi.
    if (e.adatta) {
        // the largest size, from the designed one down, whose wrapped lines fit the box
        while (f.punti - 0.5 >= e.puntiMinimi - tol &&
               double(misura_.spezza(f, v.testo, e.larghezza).size()) * misura_.metriche(f).interlinea >
                   e.altezza - 2 * spazioY + tol)
            f.punti -= 0.5;
        // A shrunk size needs its own entry in the report's font list; an unchanged size keeps the
        // cached index.
        if (!(f == e.carattere))
            indiceCarattere = r_.indiceCarattere(f);
    }
    const Misuratore::Metriche& mt = misura_.metriche(f);

    TestoPreparato t;
    t.carattere = indiceCarattere;
    t.orizzontale = e.orizzontale;
    t.colore = e.coloreTesto;
    t.sfondo = e.sfondo;
    // A date keeps its Julian day number and an integer or double keeps its value as a double
    // beside the text. Any other value leaves tipo and numero as the TestoPreparato was built.
    if (v.valore.isValid() && !v.valore.isNull()) {
        if (Valori::data(v.valore)) {
            t.tipo = TestoPreparato::Tipo::Data;
            t.numero = double(v.valore.toDate().toJulianDay());
        } else if (Valori::intero(v.valore) || v.valore.typeId() == QMetaType::Double) {
            t.tipo = TestoPreparato::Tipo::Numero;
            t.numero = v.valore.toDouble();
        }
    }

    double x = e.x, w = e.larghezza;
    // A line breaks when it no longer fits the box itself: the insets are
    // room the text may take before it is cut (a tax code must print whole
    // in a box designed to the letter's width).
    const double utile = w;
    std::vector<Misuratore::Riga> righe;
    // Text wraps only when it is asked to and the box keeps its designed width; a box sized to its
    // text never wraps.
    if (e.aCapo && !e.larghezzaDalTesto) {
        righe = misura_.spezza(f, v.testo, utile);
    } else {
        // one line per paragraph, cut at the box unless the box takes the text's width
        double massima = 0;
        // Looping while p0 <= size gives a text ending in '\n' a last empty paragraph, and gives
        // an empty text one empty line; both still count towards the height.
        for (qsizetype p0 = 0; p0 <= v.testo.size();) {
            qsizetype p1 = v.testo.indexOf(QLatin1Char('\n'), p0);
            if (p1 < 0)
                p1 = v.testo.size();
            QStringView par = QStringView(v.testo).mid(p0, p1 - p0);
            // Trailing spaces are dropped, so they neither widen a box sized to its text nor count
            // towards the cut.
            while (!par.isEmpty() && par.back() == QLatin1Char(' '))
                par.chop(1);
            int n = int(par.size());
            if (e.larghezzaDalTesto)
                massima = std::max(massima, misura_.larghezza(f, par));
            else
                n = misura_.quantiEntrano(f, par, utile);
            // Every line made here is its paragraph's last, so justified alignment never stretches
            // it.
            righe.push_back({int(p0), n, true});
            p0 = p1 + 1;
        }
        if (e.larghezzaDalTesto) {
            // If the designed box is 50 mm wide and nuova is 30 mm, a right-aligned box moves 20
            // mm right and a centred one moves 10 mm, so the text's aligned edge stays where it
            // was designed.
            const double nuova = massima + 2 * spazioX;
            if (e.orizzontale == Orizzontale::Destra)
                x += w - nuova;
            else if (e.orizzontale == Orizzontale::Centro)
                x += (w - nuova) / 2;
            w = nuova;
        }
    }

    double h = e.altezza;
    const double altezzaTesto = double(righe.size()) * mt.interlinea;
    // A growing box never shrinks below its design. Three lines at a 4 mm line height need 12 mm
    // plus the two vertical insets.
    if (e.estendibile) {
        h = std::max(h, altezzaTesto + 2 * spazioY);
    } else if (!e.adatta) {
        // lines that do not fit the box are not printed; the first one always is
        const auto entrano = std::max<size_t>(1, size_t(std::floor((h - 2 * spazioY + tol) / mt.interlinea)));
        if (righe.size() > entrano)
            righe.resize(entrano);
    }
    const double blocco = double(righe.size()) * mt.interlinea;
    // A centred block splits the leftover height evenly and ignores the insets. For example, h =
    // 20 and blocco = 8 give alto = 6.
    double alto = spazioY;
    if (e.verticale == Verticale::Centro)
        alto = (h - blocco) / 2;
    else if (e.verticale == Verticale::Basso)
        alto = h - spazioY - blocco;

    t.riquadro = QRectF(x, e.y, w, h);
    for (size_t i = 0; i < righe.size(); ++i) {
        const Misuratore::Riga& r = righe[i];
        // An empty line gets no row but keeps its slot, because later baselines are counted from
        // index i.
        if (r.lunghezza == 0)
            continue;
        TestoPreparato::Riga p;
        p.inizio = quint32(r.inizio);
        p.lunghezza = quint32(r.lunghezza);
        const QStringView testoRiga = QStringView(v.testo).mid(p.inizio, p.lunghezza);
        const double lw = misura_.larghezza(f, testoRiga);
        double xr = x + spazioX;
        if (e.orizzontale == Orizzontale::Centro)
            xr = x + (w - lw) / 2;
        else if (e.orizzontale == Orizzontale::Destra)
            xr = x + w - spazioX - lw;
        p.x = float(xr);
        // The baseline is the box top, plus the block's offset, plus i line heights, plus the
        // font's ascent.
        p.linea = float(e.y + alto + double(i) * mt.interlinea + mt.ascesa);
        // The justify width is the inner width of the box. A line with no space has nothing to
        // stretch, so it is left as it is.
        if (e.orizzontale == Orizzontale::Giustificato && !r.ultimaDelParagrafo && testoRiga.contains(QLatin1Char(' ')))
            p.giustifica = float(w - 2 * spazioX);
        t.righe.append(p);
    }
    t.testo = std::move(v.testo);
    out.primitive.emplace_back(std::move(t));
    // The text moves into the primitive only after the last use of testoRiga, which views it.
    return e.y + h;
}


// Stacks the sub-report's data bands from the item's top, one printing per dataset row, and
// returns the final y as the item's foot. Bands of any other type are ignored.
double DisposizioneBanda::disponiSottoReport(const Elemento& e, BandaDisposta& out)
{
    const auto it = m_.sottoReport.find(e.sottoReport);
    if (it == m_.sottoReport.end())
        throw Errore(QStringLiteral("Report %1: sottoreport '%2' inesistente").arg(m_.nome, e.sottoReport));
    double y = e.y;
    auto metti = [&](const Banda& b) {
        // The script hook runs for every row, even when the band then turns out to be hidden for
        // that row.
        if (b.primaDellaStampa)
            b.primaDellaStampa(script_);
        if (!b.visibile)
            return;
        BandaDisposta bd = disponi(b);
        // The band's values are restarted and accumulated only after it has been laid out, so each
        // row's layout sees the values as they stood before that row.
        valori_.ricomincia(b.nome);
        // Moving the rows by the item's x and the running y puts them in the outer band's
        // coordinates.
        bd.trasla(e.x, y);
        y += bd.altezza;
        for (Primitiva& p : bd.primitive)
            out.primitive.push_back(std::move(p));
        valori_.accumula(b.nome);
    };
    for (const Banda& b : it->second) {
        if (b.tipo != TipoBanda::Dati)
            continue;
        DataSet& ds = *valori_.sorgente(b.dati).ds;
        RiportaCursore riporta(ds);
        // The rows are walked by index until the dataset reports no row r or is no longer open.
        for (int r = 0; ds.aperto() && ds.rigaPresente(r); ++r) {
            ds.vaiA(r);
            metti(b);
        }
    }
    return y;
}


// Returns the item's foot for the band's growth. Lines and pictures return 0, so they never
// stretch the band unless disponi treats them as pushed.
double DisposizioneBanda::disponiElemento(const Elemento& e, const Banda& b, BandaDisposta& out)
{
    switch (e.tipo) {
    case Elemento::Tipo::Testo: return disponiTesto(e, b, out);
    case Elemento::Tipo::Linea:
        out.primitive.emplace_back(LineaPreparata{QPointF(e.x, e.y), QPointF(e.x + e.larghezza, e.y + e.altezza),
                                                  float(e.spessore), e.stile, e.colore});
        return 0;
    case Elemento::Tipo::Rettangolo:
        out.primitive.emplace_back(
            RettangoloPreparato{QRectF(e.x, e.y, e.larghezza, e.altezza), e.riempimento, e.colore, float(e.spessore)});
        return e.y + e.altezza;
    case Elemento::Tipo::Immagine: {
        const QImage img = immagine(e);
        if (img.isNull() || img.width() == 0 || img.height() == 0)
            return 0;
        // fitted into its box, keeping its proportions, centred
        const double s = std::min(e.larghezza / img.width(), e.altezza / img.height());
        const double w = img.width() * s, h = img.height() * s;
        out.primitive.emplace_back(
            ImmaginePreparata{QRectF(e.x + (e.larghezza - w) / 2, e.y + (e.altezza - h) / 2, w, h), img});
        return 0;
    }
    case Elemento::Tipo::SottoReport: return disponiSottoReport(e, out);
    }
    return 0;
}


// How far each item moves down because a text above it grew: a growing text
// pushes every item that starts at or below its designed foot and shares
// some of its width, by what it grew plus what pushed it. Empty when no
// item of the band grows.
std::vector<double> DisposizioneBanda::scostamenti(const Banda& b)
{
    const auto cresce = [](const Elemento& e) { return e.visibile && e.tipo == Elemento::Tipo::Testo && e.estendibile; };
    if (std::none_of(b.elementi.begin(), b.elementi.end(), cresce))
        return {};
    struct Estensione {
        double sinistra, destra, alto, basso;
    };
    const auto estensione = [](const Elemento& e) {
        return Estensione{std::min(e.x, e.x + e.larghezza), std::max(e.x, e.x + e.larghezza),
                          std::min(e.y, e.y + e.altezza), std::max(e.y, e.y + e.altezza)};
    };
    // Items are visited by top edge. A pusher's foot lies at or above the top of what it pushes,
    // so each pusher is met first; the stable sort keeps the template's order among equal tops.
    std::vector<size_t> ordine(b.elementi.size());
    for (size_t i = 0; i < ordine.size(); ++i)
        ordine[i] = i;
    std::stable_sort(ordine.begin(), ordine.end(),
                     [&](size_t a, size_t c) { return estensione(b.elementi[a]).alto < estensione(b.elementi[c]).alto; });
    std::vector<double> scosta(b.elementi.size(), 0.0);
    struct Spinta {
        Estensione e;
        double quanto;  // where its foot moved: its own shift plus its growth
    };
    std::vector<Spinta> spinte;
    for (size_t i : ordine) {
        const Elemento& e = b.elementi[i];
        if (!e.visibile)
            continue;
        const Estensione x = estensione(e);
        for (const Spinta& s : spinte)
            if (s.e.basso <= x.alto + tol && s.e.sinistra <= x.destra + tol && x.sinistra <= s.e.destra + tol)
                scosta[i] = std::max(scosta[i], s.quanto);
        if (cresce(e)) {
            BandaDisposta prova;
            // The text is laid out into a scratch band only to measure how far its foot drops
            // below the designed foot.
            const double crescita = std::max(0.0, disponiTesto(e, b, prova) - e.y - e.altezza);
            // Only growing texts push. One that was pushed but did not grow still passes its shift
            // on; other items move but push nothing.
            if (crescita > tol || scosta[i] > tol)
                spinte.push_back({x, scosta[i] + crescita});
        }
    }
    return scosta;
}


BandaDisposta DisposizioneBanda::disponi(const Banda& b)
{
    BandaDisposta out;
    out.altezza = b.altezza;
    // Empty when nothing in the band grows, which the loop checks before indexing.
    const std::vector<double> scosta = scostamenti(b);
    double fondo = 0;
    for (size_t i = 0; i < b.elementi.size(); ++i) {
        const Elemento& e = b.elementi[i];
        if (!e.visibile)
            continue;
        const size_t primo = out.primitive.size();
        double basso = disponiElemento(e, b, out);
        // Shifts every primitive the item produced, since a sub-report can add many.
        if (!scosta.empty() && scosta[i] > 0) {
            for (size_t k = primo; k < out.primitive.size(); ++k)
                ::trasla(out.primitive[k], 0, scosta[i]);
            // a rule pushed down takes the band with it, as a box does
            if (e.tipo == Elemento::Tipo::Linea)
                basso = std::max(e.y, e.y + e.altezza);
            // A foot of 0 means the item does not count towards the band's height, so it gets no
            // shift added.
            if (basso > 0)
                basso += scosta[i];
        }
        fondo = std::max(fondo, basso);
    }
    if (b.estendibile)
        out.altezza = std::max(out.altezza, fondo);
    // This runs after the items, so texts moved in from a sub-report take the outer band's type
    // and this printing's number; the export groups texts by this number.
    ++stampe_;
    for (Primitiva& p : out.primitive)
        if (auto* t = std::get_if<TestoPreparato>(&p)) {
            t->banda = b.tipo;
            t->stampaBanda = stampe_;
        }
    return out;
}


/*
 * Holds a prepared report's pages so they can be read one at a time. PagineInMemoria hands out
 * pointers into a report it co-owns. PagineSuDisco takes pages through aggiungi, serialises each
 * one into a compressed record appended to a temporary file, and keeps that record's offset and
 * length. Its pagina decodes a record when asked and keeps recently read pages in a list bounded
 * by the budget. Pictures stay in memory, each stored once, and records refer to them by index.
 */
#include "PagineReport.h"

#include "Errore.h"

#include <QDataStream>
#include <QDir>

std::shared_ptr<const PaginaPreparata> PagineInMemoria::pagina(int indice) const
{
    if (indice < 0 || indice >= numero())
        return nullptr;
    // shares the report's ownership: the page lives as long as either
    return std::shared_ptr<const PaginaPreparata>(r_, &r_->pagine[size_t(indice)]);
}

namespace {

// The tag written before each primitive and switched on when it is read back; writer and reader
// must agree on it.
enum class Genere : quint8 { Testo, Linea, Rettangolo, Immagine };

// Merges several lambdas into one overloaded callable for std::visit, with one operator() for each
// kind of primitive.
template <class... F>
struct Visita : F... {
    using F::operator()...;
};

}  // namespace

std::shared_ptr<PagineSuDisco> PreparaPagine(const std::function<void(const ConsegnaPagina&)>& prepara)
{
    auto pagine = std::make_shared<PagineSuDisco>();
    // The page number the sink receives is ignored: pages are numbered by their order of arrival.
    prepara([&](const ReportPreparato& r, const PaginaPreparata& p, int) { pagine->aggiungi(r, p); });
    return pagine;
}

// A budget of 0 or less is raised to 1. The file name comes from a pattern in the system temp
// directory, and the file is created only when the first page arrives.
PagineSuDisco::PagineSuDisco(int budget)
    : budget_(std::max(budget, 1)), file_(QDir::temp().filePath(QStringLiteral("sorvel-pagine-XXXXXX")))
{
}

void PagineSuDisco::aggiungi(const ReportPreparato& r, const PaginaPreparata& p)
{
    // The first page fixes the title, page size, grid and PDF/A flag for the whole store and opens
    // the file; later pages with other values do not change them.
    if (posizioni_.empty()) {
        testa_.titolo = r.titolo;
        testa_.larghezza = r.larghezza;
        testa_.altezza = r.altezza;
        testa_.griglia = r.griglia;
        testa_.pdfA = r.pdfA;
        if (!file_.open())
            throw Errore(QStringLiteral("Impossibile creare il file temporaneo delle pagine in \"%1\": %2")
                             .arg(QDir::toNativeSeparators(QDir::tempPath()), file_.errorString()));
    }
    testa_.caratteri = r.caratteri;  // those of this page, and of the pages before

    QByteArray dati;
    {
        QDataStream s(&dati, QIODevice::WriteOnly);
        // The writer and the reader pin the same stream version, so both encode every field the
        // same way.
        s.setVersion(QDataStream::Qt_6_0);
        s << quint32(p.primitive.size());
        for (const Primitiva& x : p.primitive)
            std::visit(Visita{[&](const TestoPreparato& t) {
                                  // The line count is written before the lines so the reader knows
                                  // how many to read back.
                                  s << quint8(Genere::Testo) << t.riquadro << t.testo << quint32(t.righe.size());
                                  for (const TestoPreparato::Riga& g : t.righe)
                                      s << g.inizio << g.lunghezza << g.x << g.linea << g.giustifica;
                                  s << t.carattere << quint8(t.orizzontale) << quint8(t.tipo) << t.colore << t.sfondo
                                    << t.numero << quint8(t.banda) << t.stampaBanda;
                              },
                              [&](const LineaPreparata& l) {
                                  s << quint8(Genere::Linea) << l.da << l.a << l.spessore << quint8(l.stile) << l.colore;
                              },
                              [&](const RettangoloPreparato& q) {
                                  s << quint8(Genere::Rettangolo) << q.riquadro << q.riempimento << q.bordo << q.spessore;
                              },
                              [&](const ImmaginePreparata& i) {
                                  // Pictures are keyed by QImage::cacheKey, which copies of one
                                  // image share: a logo that repeats on later pages costs only an
                                  // index.
                                  auto it = chiaviImmagini_.constFind(i.immagine.cacheKey());
                                  if (it == chiaviImmagini_.constEnd()) {
                                      it = chiaviImmagini_.insert(i.immagine.cacheKey(), int(immagini_.size()));
                                      immagini_.push_back(i.immagine);
                                  }
                                  s << quint8(Genere::Immagine) << i.riquadro << qint32(*it);
                              }},
                       x);
    }
    // Level 1 is zlib's fastest compression.
    const QByteArray compressa = qCompress(dati, 1);
    // Records always go at the end of the file; the seek is needed because reads in pagina move
    // the file position.
    const qint64 dove = file_.size();
    if (!file_.seek(dove) || file_.write(compressa) != compressa.size())
        throw Errore(QStringLiteral("Impossibile scrivere il file temporaneo delle pagine \"%1\": %2")
                         .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
    // This offset and length are the only index to the record, and numero counts them.
    posizioni_.emplace_back(dove, compressa.size());
}

void PagineSuDisco::ricorda(int indice, std::shared_ptr<const PaginaPreparata> p) const
{
    // New entries go to the front and the oldest fall off the back once the list exceeds the
    // budget: with a budget of 2, reading pages 0, 1 and 2 leaves 2 and 1. Callers still holding a
    // pointer keep an evicted page alive.
    cache_.emplace_front(indice, std::move(p));
    while (int(cache_.size()) > budget_)
        cache_.pop_back();
}

std::shared_ptr<const PaginaPreparata> PagineSuDisco::pagina(int indice) const
{
    if (indice < 0 || indice >= numero())
        return nullptr;
    // A linear scan, kept short because the list never exceeds the budget; a hit is moved to the
    // front without copying.
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->first == indice) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    const auto [dove, quanto] = posizioni_[size_t(indice)];
    QByteArray compressa;
    if (file_.seek(dove))
        compressa = file_.read(quanto);
    // A failed seek leaves the array empty, so it also ends here, as a short read does.
    if (compressa.size() != quanto)
        throw Errore(QStringLiteral("Impossibile rileggere la pagina %1 dal file temporaneo \"%2\": %3")
                         .arg(indice + 1)
                         .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
    const QByteArray dati = qUncompress(compressa);
    QDataStream s(dati);
    s.setVersion(QDataStream::Qt_6_0);
    auto p = std::make_shared<PaginaPreparata>();
    quint32 n = 0;
    s >> n;
    p->primitive.reserve(n);
    // These loops stop as soon as the stream reports an error, so a corrupt record ends the
    // reading early and is reported below.
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        quint8 genere = 0;
        s >> genere;
        switch (Genere(genere)) {
        case Genere::Testo: {
            TestoPreparato t;
            quint32 righe = 0;
            s >> t.riquadro >> t.testo >> righe;
            for (quint32 j = 0; j < righe && s.status() == QDataStream::Ok; ++j) {
                TestoPreparato::Riga g;
                s >> g.inizio >> g.lunghezza >> g.x >> g.linea >> g.giustifica;
                t.righe.append(g);
            }
            quint8 orizzontale = 0, tipo = 0, banda = 0;
            s >> t.carattere >> orizzontale >> tipo >> t.colore >> t.sfondo >> t.numero >> banda >> t.stampaBanda;
            t.orizzontale = Orizzontale(orizzontale);
            t.tipo = TestoPreparato::Tipo(tipo);
            t.banda = TipoBanda(banda);
            p->primitive.emplace_back(std::move(t));
            break;
        }
        case Genere::Linea: {
            LineaPreparata l;
            quint8 stile = 0;
            s >> l.da >> l.a >> l.spessore >> stile >> l.colore;
            l.stile = StileLinea(stile);
            p->primitive.emplace_back(l);
            break;
        }
        case Genere::Rettangolo: {
            RettangoloPreparato q;
            s >> q.riquadro >> q.riempimento >> q.bordo >> q.spessore;
            p->primitive.emplace_back(q);
            break;
        }
        case Genere::Immagine: {
            ImmaginePreparata i;
            qint32 quale = 0;
            s >> i.riquadro >> quale;
            // An index outside the picture list leaves the picture empty instead of failing.
            if (quale >= 0 && size_t(quale) < immagini_.size())
                i.immagine = immagini_[size_t(quale)];
            p->primitive.emplace_back(std::move(i));
            break;
        }
        // An unknown tag marks the stream as corrupt, which ends the loop and raises the error
        // below.
        default: s.setStatus(QDataStream::ReadCorruptData);
        }
    }
    if (s.status() != QDataStream::Ok)
        throw Errore(QStringLiteral("La pagina %1 del file temporaneo \"%2\" è illeggibile")
                         .arg(indice + 1)
                         .arg(QDir::toNativeSeparators(file_.fileName())));
    // Only pages read back from the file enter the cache; aggiungi does not keep the pages it
    // writes.
    ricorda(indice, p);
    return p;
}

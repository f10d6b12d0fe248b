/*
 * Builds the items and bands of a report template and finds them again by name. The static
 * constructors of Elemento fill in the kind and the box, and each setter returns the same item, so
 * one expression can build and configure it. ModelloReport appends bands to its deque. Its lookups
 * search the main bands before those of the sub-reports, compare names without regard to case, and
 * raise Errore when nothing matches.
 */
#include "Modello.h"

#include "Errore.h"

Elemento Elemento::Testo(const QString& nome, double x, double y, double larghezza, double altezza, const QString& testo)
{
    Elemento e;
    e.tipo = Tipo::Testo;
    e.nome = nome;
    e.x = x;
    e.y = y;
    e.larghezza = larghezza;
    e.altezza = altezza;
    e.testo = testo;
    return e;
}

Elemento Elemento::Linea(const QString& nome, double x1, double y1, double x2, double y2)
{
    Elemento e;
    e.tipo = Tipo::Linea;
    e.nome = nome;
    e.x = x1;
    e.y = y1;
    // The end point is kept as an offset: a line from (10, 5) to (30, 5) gets larghezza 20 and
    // altezza 0, and a line running left or up gets negative values.
    e.larghezza = x2 - x1;
    e.altezza = y2 - y1;
    return e;
}

Elemento Elemento::Rettangolo(const QString& nome, double x, double y, double larghezza, double altezza)
{
    // Rettangolo, Immagine and SottoReport reuse Testo with an empty text to fill the box, then
    // change only the kind.
    Elemento e = Testo(nome, x, y, larghezza, altezza, QString());
    e.tipo = Tipo::Rettangolo;
    return e;
}

Elemento Elemento::Immagine(const QString& nome, double x, double y, double larghezza, double altezza)
{
    Elemento e = Testo(nome, x, y, larghezza, altezza, QString());
    e.tipo = Tipo::Immagine;
    return e;
}

Elemento Elemento::SottoReport(const QString& nome, double x, double y, double larghezza, const QString& bande)
{
    // A sub-report is given only its position and width; its height starts at 0.
    Elemento e = Testo(nome, x, y, larghezza, 0, QString());
    e.tipo = Tipo::SottoReport;
    e.sottoReport = bande;
    return e;
}

Elemento& Elemento::conCarattere(double punti, bool grassetto, bool corsivo, bool sottolineato)
{
    carattere.punti = punti;
    carattere.grassetto = grassetto;
    carattere.corsivo = corsivo;
    carattere.sottolineato = sottolineato;
    return *this;
}

Elemento& Elemento::allinea(Orizzontale o, Verticale v)
{
    orizzontale = o;
    verticale = v;
    return *this;
}

Elemento& Elemento::unaRiga()
{
    aCapo = false;
    return *this;
}

Elemento& Elemento::adattaAlRiquadro(double minimi)
{
    // Fitting to the box needs word wrap, so this undoes an earlier unaRiga.
    aCapo = true;
    adatta = true;
    puntiMinimi = minimi;
    return *this;
}

Elemento& Elemento::dalTesto()
{
    // A width taken from the text means a single line, so word wrap is turned off.
    larghezzaDalTesto = true;
    aCapo = false;
    return *this;
}

Elemento& Elemento::cresce()
{
    estendibile = true;
    return *this;
}

Elemento& Elemento::conSfondo(QRgb c)
{
    sfondo = c;
    return *this;
}

Elemento& Elemento::conSpessore(double mm, StileLinea s)
{
    spessore = mm;
    stile = s;
    return *this;
}

Elemento& Elemento::conRiempimento(QRgb c)
{
    riempimento = c;
    return *this;
}

Banda& ModelloReport::aggiungi(TipoBanda tipo, const QString& nomeBanda, double altezza)
{
    Banda b;
    b.tipo = tipo;
    b.nome = nomeBanda;
    b.altezza = altezza;
    // The returned reference stays valid when more bands are added, because push_back on a deque
    // keeps existing elements in place; the band's items can be filled through it.
    bande.push_back(std::move(b));
    return bande.back();
}

std::vector<const Banda*> ModelloReport::bandeDi(TipoBanda tipo, const QString& padre) const
{
    std::vector<const Banda*> r;
    for (const Banda& b : bande)
        if (b.tipo == tipo && (padre.isNull() || b.padre.compare(padre, Qt::CaseInsensitive) == 0))
            r.push_back(&b);
    return r;
}

Banda& ModelloReport::banda(const QString& n)
{
    // A main band wins over a sub-report band with the same name; within each group, the first
    // match in order wins.
    for (Banda& b : bande)
        if (b.nome.compare(n, Qt::CaseInsensitive) == 0)
            return b;
    for (auto& voce : sottoReport)
        for (Banda& b : voce.second)
            if (b.nome.compare(n, Qt::CaseInsensitive) == 0)
                return b;
    throw Errore(QStringLiteral("%1: banda '%2' inesistente").arg(nome, n));
}

Elemento& ModelloReport::elemento(const QString& n)
{
    // The same search runs over the main bands, then over each sub-report's bands in the map's key
    // order; the first item with that name is returned.
    auto cerca = [&](std::deque<Banda>& bb) -> Elemento* {
        for (Banda& b : bb)
            for (Elemento& e : b.elementi)
                if (e.nome.compare(n, Qt::CaseInsensitive) == 0)
                    return &e;
        return nullptr;
    };
    if (Elemento* e = cerca(bande))
        return *e;
    for (auto& voce : sottoReport)
        if (Elemento* e = cerca(voce.second))
            return *e;
    throw Errore(QStringLiteral("%1: oggetto '%2' inesistente").arg(nome, n));
}

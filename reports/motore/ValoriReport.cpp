/*
 * Answers the values that compiled report expressions ask for during one preparation: a data set's
 * column on the current row, or on a look-ahead row while a RigaSeguente lives, a variable or
 * system name, or a running sum. Texts are compiled through testo, which appends each sum they
 * contain to somme_ together with the band that prints it. accumula adds the current row to the
 * sums over a data band, and ricomincia zeroes the sums a band prints. accumula only touches sums
 * already registered, so a text compiled late misses the rows walked before it.
 */
#include "ValoriReport.h"

#include "DataSet.h"
#include "Errore.h"

namespace {
bool stesso(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
}  // namespace

// Template variables start as null and the data's values then override them; keys are lowercased
// so that nome finds them whatever their case.
ValoriReport::ValoriReport(const ModelloReport& m, const DatiReport& d) : m_(m), d_(d)
{
    for (const QString& v : m_.variabili)
        variabili_.insert(v.toLower(), QVariant());
    for (auto it = d_.variabili.constBegin(); it != d_.variabili.constEnd(); ++it)
        variabili_.insert(it.key().toLower(), it.value());
}

const DatiReport::Sorgente& ValoriReport::sorgente(const QString& nome) const
{
    for (const auto& s : d_.sorgenti)
        if (stesso(s.nome, nome))
            return s;
    throw Errore(QStringLiteral("Report %1: archivio '%2' sconosciuto").arg(m_.nome, nome));
}

QVariant ValoriReport::colonna(const QString& dati, const QString& campo)
{
    const DatiReport::Sorgente& s = sorgente(dati);
    // An empty field list means the source offers every field; otherwise the field must be listed,
    // compared without case.
    if (!s.campi.isEmpty() && !s.campi.contains(campo, Qt::CaseInsensitive))
        throw Errore(QStringLiteral("Report %1: il campo '%2' non è offerto da %3").arg(m_.nome, campo, dati));
    const DataSet& ds = *s.ds;
    // A data set that is not open gives null instead of an error.
    if (!ds.aperto())
        return QVariant();
    const int c = ds.indiceCampo(campo);
    if (c < 0)
        throw Errore(QStringLiteral("Report %1: campo '%2' non trovato in %3").arg(m_.nome, campo, dati));
    // While a RigaSeguente points at this very data set, the look-ahead row is read in place of
    // the cursor's.
    QVariant v = &ds == avanti_ ? ds.valoreRiga(rigaAvanti_, c) : ds.valore(c);
    // a fixed-width text prints without its padding
    if (ds.campi()[c].tipo == TipoCampo::Fisso && !v.isNull()) {
        QString t = v.toString();
        qsizetype n = t.size();
        // Only trailing spaces go: "AB  " becomes "AB", and a value of spaces alone becomes an
        // empty text.
        while (n > 0 && t[n - 1] == QLatin1Char(' '))
            --n;
        if (n < t.size()) {
            t.truncate(n);
            v = t;
        }
    }
    return v;
}

QVariant ValoriReport::nome(const QString& n)
{
    // Lookup order is the external callback, then the variables, then Date, Time and Page#, so a
    // variable named Date hides the system one.
    if (d_.valoreEsterno)
        if (std::optional<QVariant> v = d_.valoreEsterno(n))
            return *v;
    const auto it = variabili_.constFind(n.toLower());
    if (it != variabili_.constEnd())
        return *it;
    if (stesso(n, QStringLiteral("Date")))
        return d_.adesso.date();
    if (stesso(n, QStringLiteral("Time")))
        return d_.adesso.time();
    if (stesso(n, QStringLiteral("Page#")) || stesso(n, QStringLiteral("Page")))
        return qint64(pagina_);
    throw Errore(QStringLiteral("Report %1: nome sconosciuto '%2'").arg(m_.nome, n));
}

const TestoReport& ValoriReport::testo(const Elemento& e, const Banda& b)
{
    auto it = compilati_.find(&e);
    // Entries are keyed by the element's address, and an element is compiled again when its text
    // no longer equals the text compiled.
    if (it != compilati_.end() && it->second.sorgente == e.testo)
        return it->second.testo;
    const QString proprietaria = b.nome;
    // Each sum found while compiling gets its index in somme_, which somma(indice) reads back
    // later; the owning band's name is captured by value.
    RegistraSomma registra = [this, proprietaria](const Espressione& arg, const QString& banda) {
        somme_.push_back({arg, banda, proprietaria});
        return int(somme_.size() - 1);
    };
    Compilato c{e.testo, TestoReport::compila(e.testo, registra)};
    return compilati_.insert_or_assign(&e, std::move(c)).first->second.testo;
}

void ValoriReport::compilaTutto()
{
    auto compila = [this](const std::deque<Banda>& bb) {
        for (const Banda& b : bb)
            for (const Elemento& e : b.elementi)
                if (e.tipo == Elemento::Tipo::Testo)
                    testo(e, b);
    };
    compila(m_.bande);
    for (const auto& [nome, bb] : m_.sottoReport)
        compila(bb);
}

void ValoriReport::accumula(const QString& banda)
{
    for (Somma& s : somme_) {
        if (!stesso(s.banda, banda))
            continue;
        const QVariant v = s.argomento.valuta(*this);
        // The sum stays an integer only while the sum so far is one and the added value is an
        // integer or null; otherwise the total is stored as a double.
        const bool interi = Valori::intero(s.valore) && (Valori::intero(v) || v.isNull());
        const double n = Valori::numero(s.valore) + Valori::numero(v);
        s.valore = interi ? QVariant(qint64(n)) : QVariant(n);
    }
}

void ValoriReport::ricomincia(const QString& proprietaria)
{
    // Reset to the same integer zero that a new sum starts with.
    for (Somma& s : somme_)
        if (stesso(s.proprietaria, proprietaria))
            s.valore = QVariant(qint64(0));
}

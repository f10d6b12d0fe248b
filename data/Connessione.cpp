/*
 * Connessione forwards each call to the engine its constructor opened: the server engine when the
 * parameters name a server, the embedded file engine otherwise. Comando wraps one engine
 * statement; it turns QVariant values and QString text into the engine's integer, real, UTF-8 and
 * null bindings and, when the SQL registry has an annotation for the statement, records each
 * binding, run and reset before passing it on. RiscritturaTabella shrinks the file cache for its
 * lifetime and keeps the index statements until completa() runs them.
 */
#include "Connessione.h"

#include <utility>

#include "Errore.h"
#include "Motore.h"
#include "RegistroSql.h"


// Linear search with an exact, case-sensitive match of the keyword; the first matching pair wins,
// and a keyword that is absent gives an empty text.
QString ParametriConnessione::valoreServer(const QString& parola) const
{
    for (const auto& [k, v] : server)
        if (k == parola)
            return v;
    return {};
}

QString ParametriConnessione::descrizione() const
{
    return tipo == Tipo::Server ? MotorePostgres::descrizione(*this) : file;
}

// file_ is filled from the parameters before the engine opens; the embedded engine gets the file,
// the opening mode and the wait in seconds.
Connessione::Connessione(const ParametriConnessione& p, Apertura modo) : file_(p.descrizione())
{
    d_ = p.tipo == ParametriConnessione::Tipo::Server ? MotorePostgres::apri(p) : MotoreSqlite::apri(p.file, modo, p.attesa);
}

Connessione::Connessione(const QString& file, Apertura modo, int attesaSecondi)
    : file_(file), d_(MotoreSqlite::apri(file, modo, attesaSecondi))
{
}

Connessione::~Connessione() = default;

void Connessione::esegui(const QString& sql) { d_->esegui(sql); }
int Connessione::righeModificate() const { return d_->righeModificate(); }
qint64 Connessione::ultimoRowid() { return d_->ultimoRowid(); }
Comando Connessione::prepara(const QString& sql) { return Comando(d_->prepara(sql), sql); }
bool Connessione::esisteTabella(const QString& nome) { return d_->esisteTabella(nome); }
QList<Connessione::InfoColonna> Connessione::colonne(const QString& tabella) { return d_->colonne(tabella); }
QString Connessione::consolidaRegistro() { return d_->consolidaRegistro(); }
void Connessione::memoriaContenuta(bool attiva) { d_->memoriaContenuta(attiva); }
QStringList Connessione::sospendiIndici(const QString& tabella) { return d_->sospendiIndici(tabella); }

RiscritturaTabella::RiscritturaTabella(Connessione& c, const QString& tabella) : c_(c)
{
    // Cache shrunk first; if suspending the indexes throws, it is restored before rethrowing,
    // because a constructor that throws never runs the destructor and the calls must stay in
    // pairs.
    c_.memoriaContenuta(true);
    try {
        indici_ = c_.sospendiIndici(tabella);
    } catch (...) {
        c_.memoriaContenuta(false);
        throw;
    }
}

// Only the cache is restored, with errors swallowed; the dropped indexes are built again only by
// completa().
RiscritturaTabella::~RiscritturaTabella()
{
    try {
        c_.memoriaContenuta(false);
    } catch (...) {
    }
}

void RiscritturaTabella::completa()
{
    // std::exchange empties the list before running it, so a second call runs nothing.
    for (const QString& sql : std::exchange(indici_, {}))
        c_.esegui(sql);
}
void Connessione::iniziaTransazione() { d_->iniziaTransazione(); }
void Connessione::confermaTransazione() { d_->confermaTransazione(); }
void Connessione::annullaTransazione() { d_->annullaTransazione(); }
bool Connessione::inTransazione() const { return d_->inTransazione(); }
void Connessione::iniziaLettura() { d_->iniziaLettura(); }
void Connessione::terminaLettura() { d_->terminaLettura(); }
std::unique_ptr<ScritturaMassiva> Connessione::scritturaMassiva(const DefTabella& t) { return d_->scritturaMassiva(t); }

// --- statements ---------------------------------------------------------------

Comando::Comando(std::unique_ptr<ComandoMotore> d, const QString& testo)
    : d_(std::move(d)), testi_(size_t(d_->numeroParametri())),
      annota_(RegistroSql::Annotazione::per(testo, d_->numeroParametri()))
{
}
Comando::Comando(Comando&&) noexcept = default;
Comando& Comando::operator=(Comando&&) noexcept = default;
Comando::~Comando() = default;

void Comando::lega(int indice, const QVariant& v)
{
    // A null or invalid variant binds SQL NULL.
    if (v.isNull() || !v.isValid()) {
        legaNull(indice);
        return;
    }
    switch (v.typeId()) {
    // Integer-like types, Bool included, go through the qint64 overload, so true binds as 1.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::Bool:
        lega(indice, v.toLongLong());
        return;
    case QMetaType::Double:
        if (annota_)
            annota_->lega(indice, v.toDouble());
        d_->legaReale(indice, v.toDouble());
        return;
    case QMetaType::QDate:
        // Dates bind as ISO text, yyyy-MM-dd.
        legaTesto(indice, v.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QString:
        // The QString is read in place rather than through toString.
        legaTesto(indice, *static_cast<const QString*>(v.constData()));
        return;
    default:
        legaTesto(indice, v.toString());
    }
}

void Comando::legaTesto(int indice, QStringView testo)
{
    // An out-of-range index is neither bound nor annotated.
    if (indice < 1 || size_t(indice) > testi_.size())
        return;  // no such parameter: ignored, as every binding out of range
    // clear() keeps the buffer's capacity, so rebinding a text of similar length allocates
    // nothing; the buffer lives as long as the Comando, which is why the engine may keep a view of
    // it.
    std::string& u = testi_[size_t(indice - 1)];
    u.clear();
    Utf8::aggiungi(testo, u);
    if (annota_)
        annota_->lega(indice, testo.toString());
    d_->legaUtf8(indice, u, false);
}

namespace {
QString daUtf8(std::string_view u) { return QString::fromUtf8(u.data(), qsizetype(u.size())); }
}  // namespace

void Comando::lega(int indice, qint64 valore)
{
    if (annota_)
        annota_->lega(indice, valore);
    d_->legaIntero(indice, valore);
}
void Comando::lega(int indice, std::string_view u)
{
    if (annota_)
        annota_->lega(indice, daUtf8(u));
    // Passes true where legaUtf8 passes false: that flag marks text the statement cannot count on
    // staying alive.
    d_->legaUtf8(indice, u, true);
}
void Comando::legaUtf8(int indice, std::string_view u)
{
    if (annota_)
        annota_->lega(indice, daUtf8(u));
    d_->legaUtf8(indice, u, false);
}
void Comando::legaNull(int indice)
{
    if (annota_)
        annota_->lega(indice, QVariant());
    d_->legaNull(indice);
}

void Comando::lega(const QString& nome, const QVariant& valore)
{
    // Binds only the first parameter whose name matches exactly, for example ":Nome"; a name no
    // parameter has raises Errore.
    for (int i = 1; i <= d_->numeroParametri(); ++i)
        if (d_->nomeParametro(i) == nome) {
            lega(i, valore);
            return;
        }
    throw Errore(QStringLiteral("Parametro %1 non trovato").arg(nome));
}

int Comando::numeroParametri() const { return d_->numeroParametri(); }
QString Comando::nomeParametro(int indice) const { return d_->nomeParametro(indice); }
bool Comando::valido() const { return d_ && d_->valido(); }
const TraduzioneSql::Completamento& Comando::completamento() const { return d_->completamento(); }
bool Comando::passo()
{
    // The run is annotated before the engine steps, so it is recorded even when the step throws.
    if (annota_)
        annota_->esecuzione();
    return d_->passo();
}
void Comando::azzera()
{
    if (annota_)
        annota_->fine();
    d_->azzera();
}
void Comando::leggiABlocchi(bool attivo) { d_->leggiABlocchi(attivo); }
int Comando::colonne() const { return d_->colonne(); }
QString Comando::nomeColonna(int i) const { return d_->nomeColonna(i); }
QString Comando::tabellaOrigine(int i) const { return d_->tabellaOrigine(i); }
QString Comando::colonnaOrigine(int i) const { return d_->colonnaOrigine(i); }
Comando::Tipo Comando::tipo(int i) const { return d_->tipo(i); }
qint64 Comando::intero(int i) const { return d_->intero(i); }
double Comando::reale(int i) const { return d_->reale(i); }
std::string_view Comando::utf8(int i) const { return d_->utf8(i); }
QString Comando::testo(int i) const
{
    // A NULL column reads as an empty view and so as an empty QString.
    return daUtf8(utf8(i));
}

/*
 * Keeps the rows of a table or query in a column archive and serves them through a cursor, a row
 * filter and an edit buffer. Rows load on first need through assicuraCaricato, which calls the
 * subclass's carica; a load failure is kept and raised again by every read until reopening. With
 * the filter on, visibili_ maps visible rows to physical ones. Reading forward keeps only a window
 * of physical rows starting at visible row base_, which leggiAltre slides by dropping rows behind
 * the cursor. Edits go into buffer_ and registra hands them to the subclass's scrivi, then updates
 * the archive and drops the indexes.
 */
#include "DataSet.h"
#include "DataSetIndice.h"

#include "Collazione.h"
#include "Errore.h"

#include <QRegularExpression>
#include <algorithm>
#include <new>

// --- derived fields ---------------------------------------------------------

struct DataSet::CampoDerivato {
    // Called on every read of the field; nothing is cached, so it sees the row's values as they
    // are at that moment.
    std::function<QVariant(const RigaDati&)> calcola;
};

QVariant RigaDati::valore(QStringView campo) const
{
    const int c = ds_.campo(campo);
    // Row -1 goes through valore(), which reads the edit buffer while a row is being edited and
    // the current row otherwise.
    return riga_ < 0 ? ds_.valore(c) : ds_.valoreRiga(riga_, c);
}

// --- the data set ---------------------------------------------------------------

DataSet::DataSet(const QString& nome, QObject* parent) : QObject(parent), nome_(nome) {}
DataSet::~DataSet() = default;

void DataSet::definisciCampi(const QList<DefCampo>& memorizzati)
{
    // Stored fields are replaced and derived ones kept after them. The order matters because
    // derivati_ is indexed by field minus campiMemorizzati_: with 3 stored fields and 1 derived,
    // redefining 5 stored fields puts the derived one at 5, still derivati_[0].
    campi_ = memorizzati + campi_.mid(campiMemorizzati_);
    campiMemorizzati_ = int(memorizzati.size());
    // The claim made by ordinatoPerNomi no longer holds for new fields.
    perNomi_ = -1;
    // Columns are rebuilt empty, one per stored field, so any rows held are gone.
    archivio_.colonne.clear();
    for (const DefCampo& c : memorizzati)
        archivio_.colonne.emplace_back(c.tipo);
}

void DataSet::cambiaTipoCampo(int campo, TipoCampo tipo, int larghezza)
{
    campi_[campo].tipo = tipo;
    campi_[campo].larghezza = larghezza;
    archivio_.colonne[size_t(campo)].cambiaTipo(tipo);
}

int DataSet::indiceCampo(QStringView nome) const
{
    // Case-insensitive, and the first match wins.
    for (int i = 0; i < campi_.size(); ++i)
        if (campi_[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::campo(QStringView nome) const
{
    const int i = indiceCampo(nome);
    if (i < 0)
        throw Errore(QStringLiteral("%1: campo '%2' non trovato").arg(nome_, nome.toString()));
    return i;
}

void DataSet::aggiungiCampoCalcolato(const DefCampo& c, std::function<QVariant(const RigaDati&)> calcola)
{
    // Appended after every field, so its place minus campiMemorizzati_ equals its place in
    // derivati_.
    campi_.append(c);
    derivati_.push_back(std::make_unique<CampoDerivato>(CampoDerivato{std::move(calcola)}));
}

void DataSet::aggiungiCampoLookup(const DefCampo& c, const QString& chiave, DataSet* sorgente,
                                  const QString& chiaveSorgente, const QString& risultato)
{
    // sorgente is captured as a raw pointer: it must outlive this data set. trova does not move
    // its cursor.
    aggiungiCampoCalcolato(c, [=](const RigaDati& riga) -> QVariant {
        // A closed source, or a key that is not found, reads as empty text rather than null.
        if (!sorgente->aperto())
            return QString();
        const int r = sorgente->trova(chiaveSorgente, {riga.valore(chiave)});
        if (r < 0)
            return QString();
        return sorgente->testoRiga(r, sorgente->campo(risultato));
    });
}

// --- reading forward ---------------------------------------------------------------

size_t DataSet::caricaAltre(Archivio&, bool&)
{
    // Reached only by a subclass that claims leggeInAvanti without overriding this.
    throw Errore(QStringLiteral("%1: lettura in avanti non possibile").arg(nome_));
}

void DataSet::impostaInAvanti(bool attivo)
{
    // The choice must come before loading, because assicuraCaricato and every read branch on
    // inAvanti_.
    if (aperto())
        throw Errore(QStringLiteral("%1: la lettura in avanti si sceglie prima di aprire").arg(nome_));
    if (attivo && !leggeInAvanti())
        throw Errore(QStringLiteral("%1: lettura in avanti non possibile").arg(nome_));
    inAvanti_ = attivo;
}

// One more block: the rows behind the current one go (the one before it stays,
// for a look back at a group's end), the new ready rows outside the filter too.
void DataSet::leggiAltre() const
{
    // Called from const reads (rigaPresente, assicuraCaricato), which must still be able to load
    // more.
    auto* self = const_cast<DataSet*>(this);
    const size_t n = archivio_.righe();
    if (n >= righeBlocco && corrente_ >= 0) {  // not worth it for a few rows
        // Physical index 0 is visible row base_. With base_ 1000 and corrente_ 1300, tieni is 299:
        // rows 1000 to 1298 go, row 1299 (the one before the cursor) becomes index 0 and base_
        // becomes 1299.
        const size_t tieni = size_t(corrente_) > base_ ? size_t(corrente_) - base_ - 1 : 0;
        if (tieni > 0) {
            std::vector<size_t> resto(n - tieni);
            for (size_t i = 0; i < resto.size(); ++i)
                resto[i] = tieni + i;
            archivio_.tieni(resto);
            base_ += tieni;
            // pronte_ counts archive rows, so it drops with them.
            pronte_ -= tieni;
            self->righeScartate(tieni);
        }
    }
    const size_t prima = pronte_;
    bool fine = false;
    // Returns how many rows of the whole archive are now ready, counted after the drop above.
    size_t pronte = self->caricaAltre(archivio_, fine);
    // Only the rows that just became ready are filtered: those before prima were filtered by an
    // earlier block, and those from pronte on may still change order. Reading forward therefore
    // filters by dropping rows, and visibili_ stays null.
    if (filtrato_ && filtroAn_.campo >= 0 && pronte > prima) {
        std::vector<size_t> restano;
        restano.reserve(archivio_.righe());
        for (size_t r = 0; r < archivio_.righe(); ++r)
            if (r < prima || r >= pronte || visibile(r))
                restano.push_back(r);
        const size_t via = archivio_.righe() - restano.size();
        if (via > 0) {
            archivio_.tieni(restano);
            // Every dropped row lay below pronte.
            pronte -= via;
            self->righeScartate(via);
        }
    }
    pronte_ = pronte;
    finite_ = fine;
}

bool DataSet::rigaPresente(int riga) const
{
    if (riga < 0)
        return false;
    if (!inAvanti_)
        return riga < righe();
    assicuraCaricato();
    if (size_t(riga) < base_)
        throw Errore(QStringLiteral("%1: la riga %2 è già stata letta e lasciata (lettura in avanti)").arg(nome_).arg(riga + 1));
    // One block per pass until the row falls in the window or the source ends.
    while (size_t(riga) >= base_ + pronte_ && !finite_)
        leggiAltre();
    return size_t(riga) < base_ + pronte_;
}

void DataSet::invalida()
{
    // Columns are kept until the next load empties them.
    caricato_ = false;
    azzeraIndici();
}

void DataSet::assicuraCaricato() const
{
    // A closed data set loads nothing, so its reads see an empty archive.
    if (stato_ == Stato::Chiuso)
        return;
    if (caricato_) {
        // A load that failed is not retried on every read (a grid would repeat
        // it without end), nor does it pass for an empty or partial table:
        // every read raises it again until the data set is reopened.
        if (guasto_)
            std::rethrow_exception(guasto_);
        return;
    }
    auto* self = const_cast<DataSet*>(this);
    for (auto& col : archivio_.colonne)
        col = ColonnaValori(col.tipo());
    caricato_ = true;
    guasto_ = nullptr;
    base_ = 0;
    pronte_ = 0;
    finite_ = false;
    // Resolved before carica for tables, whose fields are known, and again after it for queries,
    // which learn their fields while loading.
    auto risolviFiltro = [&] {
        if (!filtroAn_.nomeCampo.isEmpty())
            self->filtroAn_.campo = indiceCampo(filtroAn_.nomeCampo);
    };
    try {
        risolviFiltro();
        self->carica(archivio_);
        risolviFiltro();
        // An unknown field named by the filter fails only while filtering is on.
        if (filtrato_ && !filtroAn_.nomeCampo.isEmpty() && filtroAn_.campo < 0)
            throw Errore(QStringLiteral("%1: campo '%2' del filtro non trovato").arg(nome_, filtroAn_.nomeCampo));
        // No visibili_ is computed here: leggiAltre filters while reading.
        if (inAvanti_) {
            leggiAltre();  // the first block: the cursor stands on the first row
            corrente_ = pronte_ > 0 ? 0 : -1;
            return;
        }
    } catch (...) {
        for (auto& col : archivio_.colonne)
            col = ColonnaValori(col.tipo());
        visibili_.reset();
        corrente_ = -1;
        // caricato_ stays true, so the next read rethrows this instead of loading again; apri and
        // filtroCambiato clear it.
        guasto_ = std::current_exception();
        throw;
    }
    ricalcolaVisibili();
    corrente_ = righe() > 0 ? 0 : -1;
}

void DataSet::apri()
{
    if (aperto())
        return;
    // The hook runs before primaDiAprire, so a window's filter or parameters are in place for that
    // check and for the load.
    if (primaDellApertura)
        primaDellApertura(*this);
    primaDiAprire();
    caricato_ = false;
    azzeraIndici();
    // Set before loading, because assicuraCaricato does nothing while closed.
    stato_ = Stato::Consultazione;
    corrente_ = -1;
    try {
        // A lazy data set (a table) loads at its first read instead.
        if (!caricaPigro())
            assicuraCaricato();
    } catch (...) {
        // A failed opening leaves the data set closed.
        stato_ = Stato::Chiuso;
        caricato_ = false;
        throw;
    }
    Q_EMIT datiCambiati();
    Q_EMIT rigaCambiata();
}

void DataSet::chiudi()
{
    if (!aperto())
        return;
    stato_ = Stato::Chiuso;
    caricato_ = false;
    for (auto& col : archivio_.colonne)
        col = ColonnaValori(col.tipo());
    visibili_.reset();
    corrente_ = -1;
    buffer_.clear();
    azzeraIndici();
    // After the archive is emptied, the subclass releases what reading forward held; reading
    // forward is then off until asked again.
    rilascia();
    inAvanti_ = false;
    base_ = pronte_ = 0;
    finite_ = false;
    Q_EMIT datiCambiati();
    Q_EMIT rigaCambiata();
}

// --- filter -----------------------------------------------------------------------

void DataSet::impostaFiltro(const QString& filtro)
{
    // An invalid text still replaces filtro_ and clears the previous analysis before the throw
    // below.
    filtro_ = filtro;
    filtroAn_ = {};
    if (!filtro.trimmed().isEmpty()) {
        // The only filter the program uses: a field equal to a literal.
        static const QRegularExpression re(
            QStringLiteral(R"(^\s*\[?(\w+)\]?\s*=\s*(?:'((?:[^']|'')*)'|(-?\d+))\s*$)"));
        const auto m = re.match(filtro);
        if (!m.hasMatch())
            throw Errore(QStringLiteral("%1: filtro non valido: %2").arg(nome_, filtro));
        filtroAn_.nomeCampo = m.captured(1);
        // May be -1 for a query; the load resolves it again.
        filtroAn_.campo = indiceCampo(filtroAn_.nomeCampo);
        // A quoted literal, even '' (empty), sets group 2; only an unquoted number leaves it
        // unset.
        filtroAn_.valore = m.capturedStart(2) >= 0 ? QVariant(m.captured(2).replace(QLatin1String("''"), QLatin1String("'")))
                                                   : QVariant(m.captured(3).toLongLong());
    }
    // With filtering off, the new text takes effect when it is turned on.
    if (filtrato_)
        filtroCambiato();
}

void DataSet::impostaFiltrato(bool attivo)
{
    if (filtrato_ == attivo)
        return;
    filtrato_ = attivo;
    filtroCambiato();
}

void DataSet::filtroCambiato()
{
    // A closed data set shows the new filter at its next opening.
    if (!aperto())
        return;
    invalida();
    if (!caricaPigro())
        assicuraCaricato();
    Q_EMIT datiCambiati();
    Q_EMIT rigaCambiata();
}

bool DataSet::visibile(size_t r) const
{
    if (!filtrato_ || filtroAn_.campo < 0)
        return true;
    const QVariant v = valoreFisico(r, filtroAn_.campo);
    const DefCampo& c = campi_[filtroAn_.campo];
    // A null never matches, whatever the literal.
    if (v.isNull())
        return false;
    // Text compares exactly, case included; dates compare with the literal read as a date; other
    // fields compare as whole numbers.
    if (c.testuale())
        return v.toString() == filtroAn_.valore.toString();
    if (c.tipo == TipoCampo::Data)
        return v.toDate() == Conversione::data(filtroAn_.valore.toString());
    return v.toLongLong() == filtroAn_.valore.toLongLong();
}

void DataSet::ricalcolaVisibili() const
{
    visibili_.reset();
    if (!filtrato_ || filtroAn_.campo < 0)
        return;
    auto v = std::make_unique<std::vector<uint32_t>>();
    const size_t n = archivio_.righe();
    const int c = filtroAn_.campo;
    // Fast path for a stored text field: UTF-8 bytes are compared straight from the column, with
    // no QVariant per row.
    if (c < campiMemorizzati_ && campi_[c].testuale()) {
        const std::string atteso = filtroAn_.valore.toString().toStdString();
        const ColonnaValori& col = archivio_.colonne[size_t(c)];
        for (size_t r = 0; r < n; ++r)
            if (!col.nullo(r) && col.utf8(r) == atteso)
                v->push_back(uint32_t(r));
    } else {
        for (size_t r = 0; r < n; ++r)
            if (visibile(r))
                v->push_back(uint32_t(r));
    }
    // Physical indexes of the visible rows, in ascending order.
    visibili_ = std::move(v);
}

// --- navigation ---------------------------------------------------------------------

int DataSet::righe() const
{
    assicuraCaricato();
    // Reading forward, the count grows as blocks are read.
    if (inAvanti_)
        return int(base_ + pronte_);  // read so far
    return visibili_ ? int(visibili_->size()) : int(archivio_.righe());
}

void DataSet::cambiaCorrente(int riga)
{
    if (inAvanti_ && riga >= 0) {
        if (riga < corrente_)
            throw Errore(QStringLiteral("%1: la lettura in avanti non torna indietro (riga %2)").arg(nome_).arg(riga + 1));
        // Reads blocks until the row is held or the source ends; the clamp below then caps it at
        // the last row read.
        rigaPresente(riga);  // reads on as far as it
    }
    const int n = righe();
    if (n == 0)
        riga = -1;
    else
        riga = std::clamp(riga, 0, n - 1);
    // No move: no post and no signal.
    if (riga == corrente_)
        return;
    // A pending edit is posted before leaving the row; if posting throws, the cursor stays.
    if (inModifica())
        registra();
    corrente_ = riga;
    Q_EMIT rigaCambiata();
}

void DataSet::primo() { cambiaCorrente(0); }
void DataSet::ultimo() { cambiaCorrente(righe() - 1); }
void DataSet::prossimo() { cambiaCorrente(corrente_ + 1); }
void DataSet::precedente() { cambiaCorrente(corrente_ - 1); }
void DataSet::vaiA(int riga) { cambiaCorrente(riga); }

// --- values -------------------------------------------------------------------------

QVariant DataSet::valoreFisico(size_t r, int campo) const
{
    return archivio_.colonne[size_t(campo)].valore(r);
}

QVariant DataSet::valoreDerivato(int campo, const RigaDati& riga) const
{
    // Derived fields follow the stored ones, so the offset gives their place in derivati_.
    return derivati_[size_t(campo - campiMemorizzati_)]->calcola(riga);
}

QVariant DataSet::valore(int campo) const
{
    if (campo < 0 || campo >= campi_.size())
        throw Errore(QStringLiteral("%1: campo inesistente").arg(nome_));
    if (inModifica()) {
        if (campo < campiMemorizzati_)
            return Conversione::comeVariant(campi_[campo], buffer_[size_t(campo)]);
        // The derived field is computed on the row being edited, since RigaDati with row -1 reads
        // the buffer.
        return valoreDerivato(campo, RigaDati(*this, -1));
    }
    assicuraCaricato();
    // With no current row, the value is a null of the field's type.
    if (corrente_ < 0)
        return Conversione::nullo(campi_[campo].tipo);
    return valoreRiga(corrente_, campo);
}

QVariant DataSet::valoreRiga(int riga, int campo) const
{
    assicuraCaricato();
    if (inAvanti_ && riga >= 0 && size_t(riga) < base_)
        throw Errore(QStringLiteral("%1: la riga %2 è già stata letta e lasciata (lettura in avanti)").arg(nome_).arg(riga + 1));
    // Out of range gives an invalid QVariant, not a typed null.
    if (riga < 0 || riga >= righe())
        return QVariant();
    if (campo >= campiMemorizzati_)
        return valoreDerivato(campo, RigaDati(*this, riga));
    // fisica maps the visible row through visibili_ when filtered, or by subtracting base_ when
    // reading forward.
    return valoreFisico(fisica(riga), campo);
}

QString DataSet::testo(QStringView nome) const
{
    const int c = campo(nome);
    return Conversione::testoVisualizzato(campi_[c], valore(c));
}

QString DataSet::testoRiga(int riga, int campo) const
{
    return Conversione::testoVisualizzato(campi_[campo], valoreRiga(riga, campo));
}

qint64 DataSet::intero(QStringView nome) const
{
    const QVariant v = valore(nome);
    return v.isNull() ? 0 : v.toLongLong();
}

// --- editing ----------------------------------------------------------------------------

void DataSet::richiedeModifica(const char* operazione) const
{
    if (!aperto())
        throw Errore(QStringLiteral("%1: impossibile eseguire %2 su un archivio chiuso")
                         .arg(nome_, QString::fromLatin1(operazione)));
}

void DataSet::aggiungi()
{
    if (inAvanti_)
        throw Errore(QStringLiteral("%1: i dati letti in avanti non si modificano").arg(nome_));
    richiedeModifica("l'inserimento");
    // If posting the pending row throws, no new row is begun.
    if (inModifica())
        registra();
    // A new row starts with every field null.
    svuotaBuffer();
    stato_ = Stato::Inserimento;
    rigaInModifica_ = -1;
    try {
        if (nuovoRecord)
            nuovoRecord(*this);
    } catch (...) {
        // A failing hook leaves no half-begun row behind.
        annulla();
        throw;
    }
}

void DataSet::modifica()
{
    if (inAvanti_)
        throw Errore(QStringLiteral("%1: i dati letti in avanti non si modificano").arg(nome_));
    richiedeModifica("la modifica");
    // Already editing: the buffer keeps the values set so far.
    if (inModifica())
        return;
    if (righe() == 0)
        throw Errore(QStringLiteral("%1: nessuna riga da modificare").arg(nome_));
    svuotaBuffer();
    // The buffer starts from the current row's stored values; rigaInModifica_ is a visible row,
    // mapped to a physical one at posting.
    for (int c = 0; c < campiMemorizzati_; ++c)
        Conversione::daMemorizzato(campi_[c], valoreRiga(corrente_, c), buffer_[size_t(c)]);
    rigaInModifica_ = corrente_;
    stato_ = Stato::Modifica;
}

void DataSet::impostaTesto(QStringView nome, QStringView testo) { impostaTesto(campo(nome), testo); }
void DataSet::impostaValore(QStringView nome, const QVariant& v) { impostaValore(campo(nome), v); }

int DataSet::campoModificabile(int c)
{
    // Setting a field silently begins editing the current row.
    if (!inModifica())
        modifica();
    if (c < 0 || c >= campiMemorizzati_)
        throw Errore(QStringLiteral("%1: il campo %2 non si può modificare").arg(nome_, c < 0 || c >= campi_.size() ? QString::number(c) : campi_[c].nome));
    return c;
}

void DataSet::impostaTesto(int c, QStringView testo)
{
    campoModificabile(c);
    Conversione::daTesto(campi_[c], testo, buffer_[size_t(c)]);
}

void DataSet::impostaValore(int c, const QVariant& v)
{
    campoModificabile(c);
    Conversione::normalizza(campi_[c], v, buffer_[size_t(c)]);
}

void DataSet::impostaIntero(int c, qint64 v)
{
    campoModificabile(c);
    Conversione::daNumero(campi_[c], v, buffer_[size_t(c)]);
}

void DataSet::registra()
{
    if (!inModifica())
        return;
    const bool nuovo = stato_ == Stato::Inserimento;
    // Mapped before scrivi, while rigaInModifica_ still names the row.
    const qint64 fisicaRiga = nuovo ? -1 : qint64(fisica(rigaInModifica_));
    scrivi(buffer_, fisicaRiga);  // on failure the row stays in edit, as the clerk left it
    stato_ = Stato::Consultazione;
    // A data set not yet loaded (a lazy table) leaves its archive alone: the next load reads the
    // stored row.
    if (caricato_) {
        if (nuovo) {
            for (int c = 0; c < campiMemorizzati_; ++c)
                archivio_.colonne[size_t(c)].aggiungi(buffer_[c]);
            const size_t r = archivio_.righe() - 1;
            // Under a filter the new row is listed only if it passes. With the filter Tipo = 'A'
            // and a new row of type B, it is not listed, back() is not r and the cursor stays
            // where it was.
            if (visibili_ && visibile(r))
                visibili_->push_back(uint32_t(r));
            if (!visibili_ || (!visibili_->empty() && visibili_->back() == r))
                corrente_ = righe() - 1;
        } else {
            for (int c = 0; c < campiMemorizzati_; ++c)
                archivio_.colonne[size_t(c)].imposta(size_t(fisicaRiga), buffer_[c]);
        }
        // Every index was built on the old rows.
        azzeraIndici();
        Q_EMIT datiCambiati();
    }
    // The hook runs with the row already in the archive and the buffer still holding its values.
    if (nuovo && dopoInserimento)
        dopoInserimento(*this);
    svuotaBuffer();
    rigaInModifica_ = -1;
    Q_EMIT rigaCambiata();
}

void DataSet::annulla()
{
    if (!inModifica())
        return;
    stato_ = Stato::Consultazione;
    // The archive is untouched, so the row reads as it was before editing.
    svuotaBuffer();
    rigaInModifica_ = -1;
    Q_EMIT rigaCambiata();
}

void DataSet::svuotaBuffer()
{
    // Values go, storage stays: the next row must not allocate.
    buffer_.resize(size_t(campiMemorizzati_));
    for (ValoreCampo& v : buffer_)
        v.nullo = true;
}

// --- quiet cursor moves -------------------------------------------------------------------

SeguitoSospeso::SeguitoSospeso(DataSet& ds) : ds_(&ds) { ++ds.sospensioni_; }

SeguitoSospeso::~SeguitoSospeso()
{
    // A destroyed data set makes ds_ null and nothing is emitted; only the last of nested
    // suspensions emits.
    if (ds_ && --ds_->sospensioni_ == 0)
        Q_EMIT ds_->seguitoRipreso();
}

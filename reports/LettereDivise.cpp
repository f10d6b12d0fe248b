/*
 * Turns a stream of letter pages into one PDF per letter. lettera() queues a letter's description,
 * and pagina() adds pages to the current block in corrente_. accoda() moves a finished block into
 * the bounded queue coda_, shared under mutex_ with the writer threads. Each writer in lavora()
 * paints its block into a temporary PDF and PdfDiviso splits it into one file per letter. The
 * first failure goes into errore_ and is rethrown on the caller's thread by rilanciaErrore();
 * chiudi() must follow the last page, or the last block is never written.
 */
#include "LettereDivise.h"

#include "Errore.h"
#include "Esportatore.h"
#include "FileUscita.h"
#include "PdfDiviso.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
QString nativo(const QString& p) { return QDir::toNativeSeparators(p); }
}  // namespace

LettereDivise::LettereDivise(const QString& cartella, const QStringList& evita, int scrittori, int lettereInBlocco)
    : cartella_(cartella), evita_(evita)
{
    // Zero or a negative count keeps the default of lettereInBlocco_.
    if (lettereInBlocco > 0)
        lettereInBlocco_ = size_t(lettereInBlocco);
    const QFileInfo fi(cartella);
    if (fi.exists() && !fi.isDir())
        throw Errore(QStringLiteral("\"%1\" non è una cartella: indicare la cartella in cui scrivere le lettere")
                         .arg(nativo(cartella)));
    if (!QDir().mkpath(cartella))
        throw Errore(QStringLiteral("Impossibile creare la cartella \"%1\": non si ha il permesso di scrivere nella "
                                    "cartella che la contiene, o è di sola lettura")
                         .arg(nativo(cartella)));
    // written into? asked before the first letter, not at it
    {
        // The probe file is removed as soon as `prova` leaves this scope.
        QTemporaryFile prova(QDir(cartella).filePath(QStringLiteral("sorvel-XXXXXX.tmp")));
        if (!prova.open())
            throw Errore(QStringLiteral("Impossibile scrivere nella cartella \"%1\": non si ha il permesso, o è di sola "
                                        "lettura. Dettaglio tecnico: %2")
                             .arg(nativo(cartella), prova.errorString()));
    }
    registro_ = std::make_unique<RegistroLettere>(cartella);
    // For example, 8 hardware threads give 4 writers; a reported 0 (unknown) gives 1.
    if (scrittori <= 0)
        scrittori = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // The queue holds at most one waiting block per writer, so accoda() makes the caller wait
    // rather than let prepared pages pile up in memory.
    massimoInCoda_ = size_t(scrittori);
    for (int i = 0; i < scrittori; ++i)
        scrittori_.emplace_back([this] { lavora(); });
}

// Emptying the queue first means the writers finish only the blocks they already hold; the block
// still in corrente_ is dropped too.
LettereDivise::~LettereDivise()
{
    {
        std::lock_guard<std::mutex> l(mutex_);
        coda_.clear();
    }
    fermaScrittori();
}

// Called again after a previous stop, it only re-joins: threads already joined are not joinable
// and are skipped.
void LettereDivise::fermaScrittori()
{
    {
        std::lock_guard<std::mutex> l(mutex_);
        fine_ = true;
    }
    daFare_.notify_all();
    for (std::thread& t : scrittori_)
        if (t.joinable())
            t.join();
}

void LettereDivise::lavora()
{
    for (;;) {
        Lavoro lavoro;
        {
            std::unique_lock<std::mutex> l(mutex_);
            // Once fine_ is set, writers still drain the queue and leave only when it is empty.
            daFare_.wait(l, [this] { return fine_ || !coda_.empty(); });
            if (coda_.empty())
                return;  // fine_ and nothing left
            lavoro = std::move(coda_.front());
            coda_.pop_front();
        }
        // A queue slot has been freed, which is what accoda() may be waiting for.
        fatto_.notify_all();
        try {
            scriviBlocco(lavoro);
        } catch (...) {
            const QString perche = TestoEccezioneCorrente();
            {
                std::lock_guard<std::mutex> l(mutex_);
                if (errore_.isEmpty())
                    errore_ = perche;
                coda_.clear();  // the run fails: what is left is not written
            }
            fatto_.notify_all();
        }
    }
}

void LettereDivise::scriviBlocco(const Lavoro& lavoro)
{
    auto nonScritta = [](const QString& file, const QString& perche) {
        return QStringLiteral("la lettera \"%1\" non è stata scritta: %2").arg(QFileInfo(file).fileName(), perche);
    };
    if (lavoro.lettere.empty())
        return;
    // The block lives in the system temporary folder and is deleted when `blocco` leaves scope,
    // after every letter has been copied out of it.
    QTemporaryFile blocco(QDir(QDir::tempPath()).filePath(QStringLiteral("sorvel-lettere-XXXXXX.pdf")));
    try {
        if (!blocco.open())
            throw Errore(QStringLiteral("Impossibile creare un file temporaneo in \"%1\". Dettaglio tecnico: %2")
                             .arg(nativo(QDir::tempPath()), blocco.errorString()));
        ScrittorePdf pdf(blocco);
        for (const PaginaPreparata& p : lavoro.pagine.pagine)
            pdf.pagina(lavoro.pagine, p);
        pdf.termina();
        // The painted block must be complete on disk before PdfDiviso opens it again by name.
        if (!blocco.flush() || blocco.error() != QFileDevice::NoError)
            throw Errore(MessaggioScrittura(blocco.fileName(), blocco, false));
    } catch (...) {
        // A failure while painting is reported against the block's first letter.
        throw Errore(nonScritta(lavoro.lettere.front().file, TestoEccezioneCorrente()));
    }
    std::unique_ptr<PdfDiviso> diviso;
    // The block page where the next letter begins: letters of 2, 3 and 1 pages start at 0, 2 and
    // 5.
    int prima = 0;
    for (const FileLettera& l : lavoro.lettere) {
        try {
            // Opened once per block, inside the try, so a failure to read the block is charged to
            // the letter being written.
            if (!diviso)
                diviso = std::make_unique<PdfDiviso>(blocco.fileName());
            diviso->scrivi(prima, l.pagine, l.file);
        } catch (...) {
            throw Errore(nonScritta(l.file, TestoEccezioneCorrente()));
        }
        prima += l.pagine;
        // Atomic, because several writers count at once.
        ++scritti_;
    }
}

void LettereDivise::rilanciaErrore()
{
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (errore_.isEmpty())
            return;
        coda_.clear();
    }
    // the letters other writers were on are finished first, so that the count is right
    fermaScrittori();
    // Read after the join, so no writer can still add to it.
    const int n = scritti_;
    throw Errore(QStringLiteral("Lettere in \"%1\": %2; %3")
                     .arg(nativo(cartella_),
                          n == 1 ? QStringLiteral("scritta 1 lettera") : QStringLiteral("scritte %1 lettere").arg(n),
                          errore_));
}

void LettereDivise::accoda()
{
    if (!corrente_)
        return;
    // An error already recorded stops the caller before it waits for a slot.
    rilanciaErrore();
    std::unique_lock<std::mutex> l(mutex_);
    // When an error arrives during the wait, the block is not queued but is still discarded below.
    fatto_.wait(l, [this] { return coda_.size() < massimoInCoda_ || !errore_.isEmpty(); });
    if (errore_.isEmpty())
        coda_.push_back(std::move(*corrente_));
    l.unlock();
    corrente_.reset();
    daFare_.notify_one();
    rilanciaErrore();
}

bool LettereDivise::nomePreso(const QString& nome) const
{
    // Names are compared lowercased, so two letters whose names differ only in case get distinct
    // files.
    if (nomi_.contains(nome.toLower()))
        return true;
    const QString percorso = QDir(cartella_).filePath(nome);
    for (const QString& e : evita_)
        if (ControlloUscite::stessoFile(percorso, e))
            return true;
    return false;
}

void LettereDivise::lettera(const ReportLettere::Lettera& l) { inAttesa_.push_back(l); }

void LettereDivise::pagina(const ReportPreparato& r, const PaginaPreparata& p, int numero)
{
    // a letter whose page never came (none should) is not waited for
    while (!inAttesa_.empty() && inAttesa_.front().pagina < numero)
        inAttesa_.pop_front();
    if (!inAttesa_.empty() && inAttesa_.front().pagina == numero) {
        const ReportLettere::Lettera l = std::move(inAttesa_.front());
        inAttesa_.pop_front();
        // a block ends between letters
        if (corrente_ && (corrente_->lettere.size() >= lettereInBlocco_ || corrente_->pagine.pagine.size() >= pagineInBlocco))
            accoda();
        QString nome = ReportLettere::nomeFile(l.contribuente, l.denominazione);
        // Drops the four-character extension: "ABC-Name.pdf" then becomes "ABC-Name (2).pdf",
        // "ABC-Name (3).pdf" and so on.
        const QString base = nome.chopped(4);
        for (int n = 2; nomePreso(nome); ++n)
            nome = QStringLiteral("%1 (%2).pdf").arg(base).arg(n);
        nomi_.insert(nome.toLower());
        // The register gets the final, de-duplicated name.
        registro_->riga(nome, l);
        if (!corrente_) {
            corrente_ = std::make_unique<Lavoro>();
            corrente_->pagine.titolo = r.titolo;
            corrente_->pagine.larghezza = r.larghezza;
            corrente_->pagine.altezza = r.altezza;
            corrente_->pagine.pdfA = r.pdfA;
        }
        corrente_->lettere.push_back({QDir(cartella_).filePath(nome), 0});
    }
    // Pages before the first letter belong to no file and are dropped.
    if (!corrente_)
        return;
    // Each block holds its report's whole font list, so the font indexes its pages use stay valid.
    corrente_->pagine.caratteri = r.caratteri;  // those of its pages, and perhaps some more
    corrente_->pagine.pagine.push_back(p);
    ++corrente_->lettere.back().pagine;
}

// The order matters: the register is confirmed only when every writer has finished without error,
// and earlier files are moved only after that.
void LettereDivise::chiudi()
{
    accoda();
    fermaScrittori();
    rilanciaErrore();
    registro_->conferma();
    spostaPrecedenti();
}

void LettereDivise::spostaPrecedenti()
{
    const QDir cartella(cartella_);
    QStringList vecchi;
    // walked, not listed: a list of the folder sorted by name holds a file's
    // details for each of tens of thousands of letters at once
    QDirIterator it(cartella_, {QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString f = it.fileName();
        // This run's own letters stay, whatever the case of their extension.
        if (nomi_.contains(f.toLower()))
            continue;
        bool evitato = false;
        for (const QString& e : evita_)
            evitato = evitato || ControlloUscite::stessoFile(cartella.filePath(f), e);
        if (!evitato)
            vecchi << f;
    }
    // Both patterns can match the same file on a case-insensitive file system.
    vecchi.removeDuplicates();
    if (vecchi.isEmpty())
        return;
    // A folder of the same second that already exists gets " (2)", " (3)"...
    const QString sotto = QStringLiteral("precedenti/") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString meta = cartella.filePath(sotto);
    for (int n = 2; QFileInfo::exists(meta); ++n)
        meta = cartella.filePath(sotto + QStringLiteral(" (%1)").arg(n));
    if (!QDir().mkpath(meta))
        throw Errore(QStringLiteral("Lettere e registro scritti in \"%1\", ma non si può creare la cartella \"%2\" in cui "
                                    "spostare i %3 file di un'esecuzione precedente: restano nella cartella, fuori dal "
                                    "registro")
                         .arg(nativo(cartella_), nativo(meta))
                         .arg(vecchi.size()));
    precedenti_ = meta;
    for (const QString& f : vecchi) {
        // A failed move stops here; spostati_ counts the files already moved.
        if (!QFile::rename(cartella.filePath(f), QDir(meta).filePath(f)))
            throw Errore(QStringLiteral("Lettere e registro scritti in \"%1\", ma il file \"%2\" di un'esecuzione "
                                        "precedente non si può spostare in \"%3\": resta nella cartella, fuori dal registro")
                             .arg(nativo(cartella_), f, nativo(meta)));
        ++spostati_;
    }
}

QStringList LettereDivise::esito() const
{
    const int n = scritti_;
    QStringList r{
        QStringLiteral("%1 in \"%2\"").arg(n == 1 ? QStringLiteral("1 lettera") : QStringLiteral("%1 lettere").arg(n),
                                           nativo(cartella_)),
        QStringLiteral("Registro delle lettere: %1 e %2")
            .arg(QFileInfo(RegistroLettere::fileCsv(cartella_)).fileName(), QFileInfo(RegistroLettere::fileXlsx(cartella_)).fileName())};
    if (spostati_ > 0)
        r << QStringLiteral("%1 di un'esecuzione precedente %2 in \"%3\"")
                 .arg(spostati_ == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 file").arg(spostati_),
                      spostati_ == 1 ? QStringLiteral("spostato") : QStringLiteral("spostati"), nativo(precedenti_));
    return r;
}

// Every letter is given before any page, because pagina() matches letters to pages by ascending
// page number.
void LettereDivise::salva(LettereDivise& d, const PagineReport& pagine, const std::vector<ReportLettere::Lettera>& lettere)
{
    for (const ReportLettere::Lettera& l : lettere)
        d.lettera(l);
    for (int n = 1; n <= pagine.numero(); ++n)
        d.pagina(pagine.report(), *pagine.pagina(n - 1), n);
    d.chiudi();
}

#include "LettereDivise.h"

#include "Errore.h"
#include "Esportatore.h"
#include "FileUscita.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
QString nativo(const QString& p) { return QDir::toNativeSeparators(p); }
}  // namespace

LettereDivise::LettereDivise(const QString& cartella, const std::vector<ReportLettere::Lettera>& lettere,
                             const QStringList& evita, int scrittori)
    : cartella_(cartella), lettere_(lettere), evita_(evita)
{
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
        QTemporaryFile prova(QDir(cartella).filePath(QStringLiteral("sorvel-XXXXXX.tmp")));
        if (!prova.open())
            throw Errore(QStringLiteral("Impossibile scrivere nella cartella \"%1\": non si ha il permesso, o è di sola "
                                        "lettura. Dettaglio tecnico: %2")
                             .arg(nativo(cartella), prova.errorString()));
    }
    if (scrittori <= 0)
        scrittori = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    massimoInCoda_ = size_t(2 * scrittori);
    for (int i = 0; i < scrittori; ++i)
        scrittori_.emplace_back([this] { lavora(); });
}

LettereDivise::~LettereDivise()
{
    {
        std::lock_guard<std::mutex> l(mutex_);
        coda_.clear();
    }
    fermaScrittori();
}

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
            daFare_.wait(l, [this] { return fine_ || !coda_.empty(); });
            if (coda_.empty())
                return;  // fine_ and nothing left
            lavoro = std::move(coda_.front());
            coda_.pop_front();
        }
        fatto_.notify_all();
        try {
            ScrittorePdf pdf(lavoro.file);
            for (const PaginaPreparata& p : lavoro.pagine.pagine)
                pdf.pagina(lavoro.pagine, p);
            pdf.chiudi();
            ++scritti_;
        } catch (...) {
            const QString perche = TestoEccezioneCorrente();
            {
                std::lock_guard<std::mutex> l(mutex_);
                if (errore_.isEmpty())
                    errore_ = QStringLiteral("la lettera \"%1\" non è stata scritta: %2")
                                  .arg(QFileInfo(lavoro.file).fileName(), perche);
                coda_.clear();  // the run fails: what is left is not written
            }
            fatto_.notify_all();
        }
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
    rilanciaErrore();
    std::unique_lock<std::mutex> l(mutex_);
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
    if (nomi_.contains(nome.toLower()))
        return true;
    const QString percorso = QDir(cartella_).filePath(nome);
    for (const QString& e : evita_)
        if (ControlloUscite::stessoFile(percorso, e))
            return true;
    return false;
}

void LettereDivise::pagina(const ReportPreparato& r, const PaginaPreparata& p, int numero)
{
    if (prossima_ < lettere_.size() && lettere_[prossima_].pagina == numero) {
        const ReportLettere::Lettera& l = lettere_[prossima_++];
        accoda();
        QString nome = ReportLettere::nomeFile(l.contribuente, l.denominazione);
        const QString base = nome.chopped(4);
        for (int n = 2; nomePreso(nome); ++n)
            nome = QStringLiteral("%1 (%2).pdf").arg(base).arg(n);
        nomi_.insert(nome.toLower());
        corrente_ = std::make_unique<Lavoro>();
        corrente_->file = QDir(cartella_).filePath(nome);
        corrente_->pagine.titolo = r.titolo;
        corrente_->pagine.larghezza = r.larghezza;
        corrente_->pagine.altezza = r.altezza;
    }
    if (!corrente_)
        return;
    corrente_->pagine.caratteri = r.caratteri;  // those of its pages, and perhaps some more
    corrente_->pagine.pagine.push_back(p);
}

void LettereDivise::chiudi()
{
    accoda();
    fermaScrittori();
    rilanciaErrore();
}

int LettereDivise::salva(const PagineReport& pagine, const std::vector<ReportLettere::Lettera>& lettere,
                         const QString& cartella, const QStringList& evita)
{
    LettereDivise d(cartella, lettere, evita);
    for (int n = 1; n <= pagine.numero(); ++n)
        d.pagina(pagine.report(), *pagine.pagina(n - 1), n);
    d.chiudi();
    return d.file();
}

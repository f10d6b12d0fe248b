#pragma once
// One PDF file per letter, for digital notification (PEC): the pages of the
// batch letters, as they arrive from a preparation page by page or from a
// prepared report, go into a file of their own for each letter, named
// "<taxpayer code>-<name>.pdf" (ReportLettere::nomeFile); two letters of the
// same name get " (2)", " (3)"...
//
// The letters go in blocks of a hundred or so to a few writer threads, while
// the caller goes on preparing: each block is painted into a temporary PDF
// file, whose fonts are embedded once, and its pages are then copied into
// one file per letter (PdfDiviso); painting and embedding the fonts for every
// letter again cost several times more. Each file is written whole or not at
// all (FileUscita); chiudi() waits for them all. When one cannot be written,
// the run stops: the error says how many letters were written and which one
// was not.
//
// Beside the files goes their register (RegistroLettere: elenco.csv and
// elenco.xlsx), confirmed when every letter is written. The folder then
// holds this run's letters and their register only: PDF files an earlier run
// left there and this one did not write again are moved into
// "precedenti/<date and time>" beneath it, never deleted, so that no letter
// lies in the folder unlisted.

#include "PagineReport.h"
#include "RegistroLettere.h"
#include "ReportLettere.h"

#include <QSet>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class LettereDivise {
public:
    // Makes the folder when missing; raises Errore when it cannot be made or
    // written into. `evita`: files no letter may take the name of (the
    // other outputs of the command, the database...): a letter named like
    // one gets " (2)"; they are never moved either. `scrittori`: the writer
    // threads; 0 for one per processor, four at most. `lettereInBlocco`: the
    // letters painted into one temporary file; 0 for a hundred.
    explicit LettereDivise(const QString& cartella, const QStringList& evita = {}, int scrittori = 0,
                           int lettereInBlocco = 0);
    // Without chiudi(): the files not yet written are given up.
    ~LettereDivise();
    LettereDivise(const LettereDivise&) = delete;
    LettereDivise& operator=(const LettereDivise&) = delete;

    // A letter, given before its first page (ReportLettere::allaLettera).
    void lettera(const ReportLettere::Lettera& l);
    // A page: one that begins a letter starts its file. Pages before the
    // first letter (an empty batch) belong to none. Raises the error of a
    // file that could not be written.
    void pagina(const ReportPreparato& r, const PaginaPreparata& p, int numero);
    // Waits until every file is written, confirms the register and moves
    // the files of an earlier run away; raises Errore for the first file that
    // could not be written (the register is then not written either).
    void chiudi();
    // The files written whole so far.
    int file() const { return scritti_; }
    // After chiudi(): the files of an earlier run moved away, and where to.
    int spostati() const { return spostati_; }
    const QString& cartellaPrecedenti() const { return precedenti_; }

    // What was done, in the clerk's words: the files, the register, the
    // files of an earlier run moved away (one line each).
    QStringList esito() const;

    // Every letter of a prepared report (`lettere` as its preparation kept them).
    static void salva(LettereDivise& d, const PagineReport& pagine, const std::vector<ReportLettere::Lettera>& lettere);

private:
    struct FileLettera {
        QString file;
        int pagine = 0;
    };
    struct Lavoro {
        ReportPreparato pagine;  // the block's pages, their fonts and page size
        std::vector<FileLettera> lettere;  // in the order of the pages
    };
    void scriviBlocco(const Lavoro& lavoro);
    void spostaPrecedenti();
    void accoda();
    void lavora();
    void fermaScrittori();
    void rilanciaErrore();
    bool nomePreso(const QString& nome) const;

    QString cartella_;
    std::deque<ReportLettere::Lettera> inAttesa_;  // given, their first page not yet come
    std::unique_ptr<RegistroLettere> registro_;
    std::unique_ptr<Lavoro> corrente_;
    QSet<QString> nomi_;
    QStringList evita_;
    std::atomic<int> scritti_{0};

    std::vector<std::thread> scrittori_;
    std::mutex mutex_;
    std::condition_variable daFare_, fatto_;
    std::deque<Lavoro> coda_;
    size_t massimoInCoda_ = 8;
    // A block: enough letters that its fonts are embedded seldom, few enough
    // that the pages waiting in memory stay a few megabytes.
    size_t lettereInBlocco_ = 100;
    static constexpr size_t pagineInBlocco = 300;
    bool fine_ = false;
    QString errore_;  // the first failure: the file and why
    int spostati_ = 0;
    QString precedenti_;
};

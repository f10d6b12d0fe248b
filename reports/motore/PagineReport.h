#pragma once
// The pages a preview shows, prints, searches and exports, one at a time:
// those of a report prepared whole (PagineInMemoria), or those a preparation
// hands over page by page (PagineSuDisco), kept in memory up to a budget and
// written to a temporary file beyond it, so that a report of any length takes
// the memory of a few pages.

#include "Preparazione.h"
#include "ReportPreparato.h"

#include <QHash>
#include <QTemporaryFile>
#include <list>
#include <memory>

class PagineReport {
public:
    virtual ~PagineReport() = default;
    // Title, page size, fonts and grid (its own pages, if any, are not these).
    virtual const ReportPreparato& report() const = 0;
    virtual int numero() const = 0;
    // Page `indice` (from 0), held as long as the pointer is.
    virtual std::shared_ptr<const PaginaPreparata> pagina(int indice) const = 0;
};

class PagineInMemoria : public PagineReport {
public:
    explicit PagineInMemoria(std::shared_ptr<const ReportPreparato> r) : r_(std::move(r)) {}
    const ReportPreparato& report() const override { return *r_; }
    int numero() const override { return r_->numeroPagine(); }
    std::shared_ptr<const PaginaPreparata> pagina(int indice) const override;

private:
    std::shared_ptr<const ReportPreparato> r_;
};

class PagineSuDisco;
// A preparation run page by page (`prepara` is given the sink to hand its
// pages to) into a store that keeps them within its budget: what a preview
// shows.
std::shared_ptr<PagineSuDisco> PreparaPagine(const std::function<void(const ConsegnaPagina&)>& prepara);

class PagineSuDisco : public PagineReport {
public:
    // `budget`: the pages kept in memory at most, counted with those read back.
    explicit PagineSuDisco(int budget = 48);

    // The sink of a preparation (ConsegnaPagina): the page goes into the
    // store; raises Errore when the temporary file cannot be written.
    void aggiungi(const ReportPreparato& r, const PaginaPreparata& p);

    const ReportPreparato& report() const override { return testa_; }
    int numero() const override { return int(posizioni_.size()); }
    // Raises Errore when the temporary file cannot be read back.
    std::shared_ptr<const PaginaPreparata> pagina(int indice) const override;

    // Pages in memory now (for the tests of the budget).
    int inMemoria() const { return int(cache_.size()); }

private:
    void ricorda(int indice, std::shared_ptr<const PaginaPreparata> p) const;

    int budget_;
    ReportPreparato testa_;  // title, size, fonts, grid; no pages
    mutable QTemporaryFile file_;
    std::vector<std::pair<qint64, qint64>> posizioni_;  // each page's offset and length in the file
    // Pictures by their Qt key: the logo on every page is written once.
    QHash<qint64, int> chiaviImmagini_;
    std::vector<QImage> immagini_;
    // The most recently used pages, the newest first.
    mutable std::list<std::pair<int, std::shared_ptr<const PaginaPreparata>>> cache_;
};

/*
 * Presents a DataSet as a read-only table model. Columns map ColonnaGriglia entries to field
 * indices resolved at each reset, cells are read from the data set on demand, and the vertical
 * header marks the data set's current row. Data changes reset the model and row changes repaint
 * only the indicator. While the data set's tracking is suspended, both are deferred until
 * seguitoRipreso. collega sets up a QTableView and keeps its current row and the data set's cursor
 * in step in both directions.
 */
#include "ModelloDati.h"

#include "DataSet.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

ModelloDati::ModelloDati(DataSet& ds, QList<ColonnaGriglia> colonne, QObject* parent)
    : QAbstractTableModel(parent), ds_(&ds), colonne_(std::move(colonne))
{
    connect(ds_, &DataSet::datiCambiati, this, &ModelloDati::ricarica);
    connect(ds_, &DataSet::rigaCambiata, this, &ModelloDati::spostaIndicatore);
    // Quiet moves end: one reset when the rows changed meanwhile, else the
    // row indicator moves once.
    connect(ds_, &DataSet::seguitoRipreso, this, [this] {
        if (ricaricaRinviata_)
            ricarica();
        else
            spostaIndicatore();
    });
    // Loads at construction, so the model is usable before any signal arrives.
    ricarica();
}

void ModelloDati::spostaIndicatore()
{
    // While tracking is suspended nothing is repainted. The seguitoRipreso handler moves the
    // indicator once afterwards.
    if (!ds_ || ds_->seguitoSospeso())
        return;
    const int r = ds_->aperto() ? ds_->rigaCorrente() : -1;
    // Both rows are bounds-checked against the cached count. For example, with the old indicator
    // at 5 and righe_ now 3, only the new row is repainted.
    if (indicatore_ >= 0 && indicatore_ < righe_)
        Q_EMIT headerDataChanged(Qt::Vertical, indicatore_, indicatore_);
    indicatore_ = r;
    if (r >= 0 && r < righe_)
        Q_EMIT headerDataChanged(Qt::Vertical, r, r);
}

void ModelloDati::ricarica()
{
    if (!ds_)
        return;
    // Only a flag is set here, so any number of changes during suspension end in a single reset.
    if (ds_->seguitoSospeso()) {
        ricaricaRinviata_ = true;
        return;
    }
    ricaricaRinviata_ = false;
    beginResetModel();
    campi_.clear();
    // campi_ holds one entry per column, in column order. A field the data set does not know
    // yields a negative index, shown as empty text in data.
    for (const ColonnaGriglia& c : colonne_)
        campi_.append(ds_->indiceCampo(c.campo));
    // A failed load was raised to whoever opened or read the data set; a grid
    // repaints too often to raise it again, so it shows no rows.
    try {
        // righe_ is a cache: rowCount and data use it until the next ricarica, not the data set's
        // live count.
        righe_ = ds_->aperto() ? ds_->righe() : 0;
    } catch (const std::exception&) {
        righe_ = 0;
    }
    endResetModel();
}

int ModelloDati::rowCount(const QModelIndex& parent) const { return parent.isValid() || !ds_ ? 0 : righe_; }
int ModelloDati::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(colonne_.size()); }

QVariant ModelloDati::data(const QModelIndex& index, int role) const
{
    if (!ds_ || !index.isValid() || index.row() >= righe_)
        return {};
    // index.column() is within campi_ because columnCount reports colonne_.size(), which has the
    // same length.
    const int campo = campi_[index.column()];
    if (role == Qt::DisplayRole) {
        if (campo < 0 || !ds_->aperto())
            return QString();
        try {
            return ds_->testoRiga(index.row(), campo);
        } catch (const std::exception&) {
            return QString();  // painting cannot report an error; the reader that loaded did
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(colonne_[index.column()].allineamento | Qt::AlignVCenter);
    return {};
}

QVariant ModelloDati::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!ds_)
        return {};
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)  // the row indicator
        return ds_->aperto() && section == ds_->rigaCorrente() ? QStringLiteral("\u25B6") : QString();
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return colonne_[section].titolo;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(colonne_[section].allineamentoTitolo | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ModelloDati::collega(QTableView* vista)
{
    vista->setModel(this);
    // Single whole-row selection mirrors the data set's single current row.
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Narrow and fixed: the vertical header only carries the marker.
    vista->verticalHeader()->setFixedWidth(14);
    // The row height follows the font, plus 4 pixels of padding.
    vista->verticalHeader()->setDefaultSectionSize(vista->fontMetrics().height() + 4);
    vista->verticalHeader()->setMinimumSectionSize(vista->fontMetrics().height() + 4);
    vista->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // a title keeps its weight, and so its width, when a row is selected
    vista->horizontalHeader()->setHighlightSections(false);
    vista->verticalHeader()->setHighlightSections(false);
    for (int i = 0; i < colonne_.size(); ++i)
        vista->setColumnWidth(i, colonne_[i].larghezza);

    // Moves the view's current index to the data set's row, keeping the current column. The early
    // return when the view is already on the row stops the loop between this and the
    // currentRowChanged handler below.
    auto aCursore = [this, vista] {
        if (!ds_ || ds_->seguitoSospeso())
            return;
        const int r = ds_->aperto() ? ds_->rigaCorrente() : -1;
        const QModelIndex attuale = vista->currentIndex();
        if (r < 0) {
            vista->selectionModel()->clearSelection();
            return;
        }
        if (attuale.isValid() && attuale.row() == r)
            return;
        const QModelIndex i = index(r, attuale.isValid() ? attuale.column() : 0);
        vista->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        vista->scrollTo(i);
    };
    // The view is the context object, so these connections end when the view is destroyed.
    connect(ds_, &DataSet::rigaCambiata, vista, aCursore);
    connect(ds_, &DataSet::seguitoRipreso, vista, aCursore);
    // A reset drops the view's current index, so the cursor row is selected again.
    connect(this, &QAbstractItemModel::modelReset, vista, aCursore);
    connect(vista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& corrente) {
                // View to data set: the check against rigaCorrente stops vaiA when the move came
                // from the data set itself.
                if (ds_ && corrente.isValid() && ds_->aperto() && corrente.row() != ds_->rigaCorrente())
                    ds_->vaiA(corrente.row());
            });
    // Initial sync for a view attached to an already open data set.
    aCursore();
}

/*
 * Shows a shared set of prepared pages stacked vertically in a scroll area, with the scroll bars
 * counting content pixels. rettangoloPagina maps a page index to content coordinates: pages are
 * centred horizontally and placed one step apart, each step being a page's height plus the margin.
 * paintEvent paints only the pages that meet the exposed area, found by division. After a scroll,
 * zoom, new report or highlight, notificaPagina recomputes the page most in view and emits
 * paginaCambiata only when it has changed.
 */
#include "VistaPagine.h"

#include "Pittore.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace {
constexpr int margine = 12;  // pixels around the pages and between them
}

VistaPagine::VistaPagine(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void VistaPagine::impostaReport(std::shared_ptr<const PagineReport> r)
{
    report_ = std::move(r);
    evidenziataPagina_ = -1;
    aggiornaBarre();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    notificaPagina();
}

// Logical DPI over 25.4, times the zoom: at 96 dpi and zoom 1 this is about 3.78 pixels per
// millimetre.
double VistaPagine::pxPerMm() const { return logicalDpiX() / 25.4 * zoom_; }

QSizeF VistaPagine::pagina() const
{
    if (!report_)
        return {};
    // The height is scaled by the ratio of vertical to horizontal DPI, so pages keep their shape
    // on screens whose two DPIs differ.
    return QSizeF(report_->report().larghezza * pxPerMm(), report_->report().altezza * pxPerMm() * logicalDpiY() / logicalDpiX());
}

double VistaPagine::passo() const { return pagina().height() + margine; }

QRectF VistaPagine::rettangoloPagina(int indice) const
{
    const QSizeF p = pagina();
    // The page is centred in whichever is wider, the viewport or the page with both margins; when
    // the page is wider, it starts at margine.
    const double larghezzaTotale = std::max(p.width() + 2 * margine, double(viewport()->width()));
    return QRectF((larghezzaTotale - p.width()) / 2, margine + indice * passo(), p.width(), p.height());
}

QRectF VistaPagine::rettangoloSulloSchermo(int indice) const
{
    return rettangoloPagina(indice).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void VistaPagine::impostaZoom(double z)
{
    z = std::clamp(z, 0.1, 8.0);
    // A zoom equal to the current one returns early, so it does not snap the view back to the top
    // of a page.
    if (std::abs(z - zoom_) < 1e-9)
        return;
    // The current page is taken before the zoom changes, while the scroll position still matches
    // the old geometry.
    const int corrente = paginaCorrente();
    zoom_ = z;
    aggiornaBarre();
    vaiAPagina(corrente);
    viewport()->update();
}

double VistaPagine::zoomLarghezzaPagina() const
{
    if (!report_)
        return 1;
    // Page width in pixels at zoom 1: 210 mm at 96 dpi gives about 793.7, so a viewport 818 pixels
    // wide fits it at (818 - 24) / 793.7, about 1.0.
    const double a100 = report_->report().larghezza * logicalDpiX() / 25.4;
    return std::max(0.1, (viewport()->width() - 2.0 * margine) / a100);
}

double VistaPagine::zoomPaginaIntera() const
{
    if (!report_)
        return 1;
    const double h100 = report_->report().altezza * logicalDpiY() / 25.4;
    // The smaller of the width fit and the height fit, so that the whole page shows.
    return std::min(zoomLarghezzaPagina(), std::max(0.1, (viewport()->height() - 2.0 * margine) / h100));
}

void VistaPagine::aggiornaBarre()
{
    if (!report_) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const QSizeF p = pagina();
    // Content height is the top margin plus one step per page.
    const double altezza = margine + report_->numero() * passo();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(altezza)) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(p.width() + 2 * margine)) - viewport()->width()));
}

int VistaPagine::paginaCorrente() const
{
    if (!report_ || report_->numero() == 0)
        return -1;
    // the page with the most of it in view
    const double alto = verticalScrollBar()->value(), basso = alto + viewport()->height();
    // The first candidate is estimated from the scroll position, and the loop stops at the first
    // page that starts below the view.
    const int prima = std::clamp(int((alto - margine) / passo()), 0, report_->numero() - 1);
    int migliore = prima;
    double area = -1;
    for (int i = prima; i < report_->numero(); ++i) {
        const QRectF r = rettangoloPagina(i);
        if (r.top() > basso)
            break;
        const double vista = std::min(r.bottom(), basso) - std::max(r.top(), alto);
        // A later page must show more than half a pixel more to win, so on a tie the earlier page
        // stays current.
        if (vista > area + 0.5) {
            area = vista;
            migliore = i;
        }
    }
    return migliore;
}

void VistaPagine::vaiAPagina(int indice)
{
    if (!report_ || report_->numero() == 0)
        return;
    indice = std::clamp(indice, 0, report_->numero() - 1);
    // The page's top lands one margin below the view's top; near the end the scroll bar clamps the
    // value to its range.
    verticalScrollBar()->setValue(int(rettangoloPagina(indice).top()) - margine);
    notificaPagina();
}

void VistaPagine::evidenzia(int pagina, const QRectF& riquadro)
{
    evidenziataPagina_ = pagina;
    evidenziato_ = riquadro;
    if (pagina >= 0 && report_) {
        const QRectF p = rettangoloPagina(pagina);
        // Vertical millimetres use the same DPI ratio as pagina(), so the box lines up with the
        // page as drawn.
        const double k = pxPerMm(), ky = k * logicalDpiY() / logicalDpiX();
        const QRectF r(p.left() + riquadro.left() * k, p.top() + riquadro.top() * ky, riquadro.width() * k,
                       riquadro.height() * ky);
        const int alto = verticalScrollBar()->value(), altezza = viewport()->height();
        // The view scrolls, centring the box, only when the box is not wholly in view along that
        // axis.
        if (r.top() < alto || r.bottom() > alto + altezza)
            verticalScrollBar()->setValue(int(r.center().y()) - altezza / 2);
        const int sinistra = horizontalScrollBar()->value(), larghezza = viewport()->width();
        if (r.left() < sinistra || r.right() > sinistra + larghezza)
            horizontalScrollBar()->setValue(int(r.center().x()) - larghezza / 2);
    }
    viewport()->update();
    notificaPagina();
}

void VistaPagine::paintEvent(QPaintEvent* e)
{
    // Reset before the early return, so the count is 0 when there is no report.
    dipinteUltima_ = 0;
    if (!report_)
        return;
    QPainter p(viewport());
    const double dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
    // The exposed rectangle is moved into content coordinates to compare it with rettangoloPagina.
    const QRectF visibile = QRectF(e->rect()).translated(dx, dy);
    const int n = report_->numero();
    // Upper clamp of max(0, n - 1) keeps the range valid when there are no pages; the loop then
    // does not run.
    for (int i = std::clamp(int((visibile.top() - margine) / passo()), 0, std::max(0, n - 1)); i < n; ++i) {
        const QRectF r = rettangoloPagina(i);
        if (r.top() > visibile.bottom())
            break;
        if (!r.intersects(visibile))
            continue;
        const QRectF schermo = r.translated(-dx, -dy);
        // The shadow, 3 pixels down and right, is filled before the white page covers all but its
        // offset edge.
        p.fillRect(schermo.translated(3, 3), QColor(0, 0, 0, 90));
        p.fillRect(schermo, Qt::white);
        p.save();
        p.setClipRect(schermo);
        p.translate(schermo.topLeft());
        // The page is drawn in its zoom-1 coordinates and scaled here by the zoom.
        p.scale(zoom_, zoom_);
        // A page that the report does not return is left blank.
        if (const auto pagina = report_->pagina(i))
            Pittore::disegnaPagina(p, report_->report(), *pagina);
        p.restore();
        if (i == evidenziataPagina_) {
            const double k = pxPerMm(), ky = k * logicalDpiY() / logicalDpiX();
            const QRectF h(schermo.left() + evidenziato_.left() * k, schermo.top() + evidenziato_.top() * ky,
                           evidenziato_.width() * k, evidenziato_.height() * ky);
            p.fillRect(h, QColor(255, 200, 0, 110));
            p.setPen(QPen(QColor(220, 120, 0), 1));
            p.drawRect(h);
        }
        ++dipinteUltima_;
    }
    dipinteTotale_ += dipinteUltima_;
}

void VistaPagine::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    aggiornaBarre();
}

// The scroll bars only move the view over the content, so the viewport is repainted and the
// current page checked.
void VistaPagine::scrollContentsBy(int, int)
{
    viewport()->update();
    notificaPagina();
}

void VistaPagine::notificaPagina()
{
    const int p = paginaCorrente();
    // Emits only on change; -1 is reported when there is no report or no page.
    if (p != ultimaNotificata_) {
        ultimaNotificata_ = p;
        Q_EMIT paginaCambiata(p);
    }
}

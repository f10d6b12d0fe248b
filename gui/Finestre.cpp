/*
 * Helpers applied to each window: the Italian locale with Qt's translations, centring on the
 * current screen, Enter handling on push buttons through one shared event filter, a fixed dialog
 * font, and grid colours set through the palette and a header style sheet.
 */
#include "Finestre.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QLibraryInfo>
#include <QLocale>
#include <QTableView>
#include <QTranslator>
#include <QScreen>
#include <QWidget>

namespace Finestre {

bool linguaItaliana()
{
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italiano);
    // The translator is parented to the application so it lives as long as the application does. A
    // failed load deletes it and installs nothing.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(italiano, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

void centraSulloSchermo(QWidget* w)
{
    // With no screen at all the window is left where it is.
    QScreen* schermo = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    // frameGeometry includes the title bar, so the whole frame is centred, not only the client
    // area.
    QRect r = w->frameGeometry();
    r.moveCenter(schermo->availableGeometry().center());
    w->move(r.topLeft());
}

namespace {
// Enter and Return on the button that has the focus press it.
class InvioSulPulsante : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // The keypad Enter carries KeypadModifier, which is masked out. Shift, Ctrl or Alt with
        // Enter are let through to the normal handling.
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
            (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* b = qobject_cast<QPushButton*>(o);
        if (!b || !b->isEnabled() || !b->isVisible())
            return false;
        b->click();
        // Returning true consumes the key, so the dialog's default button does not also act on it.
        return true;
    }
};
}  // namespace

void tastiDeiPulsanti(QWidget* finestra)
{
    // One filter is parented to the window and shared by its buttons. Buttons created after this
    // call get no filter and keep autoDefault.
    auto* filtro = new InvioSulPulsante(finestra);
    for (QPushButton* b : finestra->findChildren<QPushButton*>()) {
        // no button becomes the default by taking the focus (Qt's way): the
        // filter presses the focused one, the dialog its own default
        b->setAutoDefault(false);
        b->installEventFilter(filtro);
    }
}

void caratterePredefinito(QWidget* w)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(8);
    w->setFont(f);
}

void coloriGriglia(QTableView* v, const QColor& celle, const QColor& titoli)
{
    QPalette p = v->palette();
    // Base is the cell background. The headers are coloured by the style sheet because a palette
    // does not reach styled header sections.
    p.setColor(QPalette::Base, celle);
    v->setPalette(p);
    const QString stile = QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid gray; "
                                         "padding: 1px; }")
                              .arg(titoli.name());
    v->horizontalHeader()->setStyleSheet(stile);
    v->verticalHeader()->setStyleSheet(stile);
}

}  // namespace Finestre

/*
 * Turns any exception into the Italian text the clerk reads. TestoEccezioneCorrente rethrows the
 * active exception so that its type can be tested, and ErroreRiga puts "Riga N: " before that
 * text.
 */
#include "Errore.h"

#include "ErroreDatabase.h"

#include <new>

QString TestoEccezione(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const Errore*>(&e))
        return err->testo();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return ErroriDatabase::frase(CondizioneDb::Memoria, QString()) + QStringLiteral(". Dettaglio tecnico: ") +
               QString::fromUtf8(e.what());
    return QString::fromUtf8(e.what());
}

QString TestoEccezioneCorrente()
{
    try {
        // This is the only way to reach the exception being handled. Called outside a catch block,
        // it ends the program through std::terminate.
        throw;
    } catch (const std::exception& e) {
        return TestoEccezione(e);
    } catch (...) {
        return QStringLiteral("Errore sconosciuto");
    }
}

QString FraseConPunto(const QString& testo)
{
    return testo.endsWith(QLatin1Char('.')) ? testo : testo + QLatin1Char('.');
}

Errore ErroreRiga(qint64 riga)
{
    return Errore(QStringLiteral("Riga %1: %2").arg(riga).arg(TestoEccezioneCorrente()));
}

/*
 * Hands out icons held in the compiled-in resources: the constructor fills ImageList1 and uscita,
 * immagine builds one picture by name and programma builds the multi-size application icon. Every
 * entry point registers both resource bundles first, so the two static functions can be called
 * before or without any TdImmagini.
 */
#include "dmImmagini.h"

static void caricaRisorse()
{
    Q_INIT_RESOURCE(immagini);
    Q_INIT_RESOURCE(programma);
}

TdImmagini::TdImmagini(QObject* parent) : QObject(parent)
{
    caricaRisorse();
    // Listed in the order of the Indice enum, so ImageList1[Stampa] is the picture "08_stampa".
    static const char* const nomi[] = {"00_import",   "01_primo",     "02_precedente", "03_prossimo",
                                       "04_ultimo",   "05_cerca",     "06_documenti",  "07_parametri",
                                       "08_stampa",   "09_verifica"};
    for (const char* n : nomi)
        ImageList1.append(QIcon(QStringLiteral(":/immagini/%1.png").arg(QLatin1String(n))));
    uscita = QIcon(QStringLiteral(":/immagini/uscita.png"));
}

QIcon TdImmagini::immagine(const QString& nome)
{
    caricaRisorse();
    return QIcon(QStringLiteral(":/immagini/%1.png").arg(nome));
}

QIcon TdImmagini::programma()
{
    caricaRisorse();
    QIcon icona;
    for (const int lato : {16, 22, 24, 32, 48, 64, 128, 256})
        icona.addFile(QStringLiteral(":/programma/sorvel_%1.png").arg(lato), QSize(lato, lato));
    return icona;
}

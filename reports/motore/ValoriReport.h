#pragma once
// The values of one preparation: the columns of its data sets, its variables
// and system names (Date, Time, Page#), and its sums, each added over the
// rows of its band and started again after each printing of the band that
// prints it. Texts are compiled once here, their sums registered.

#include "Espressione.h"
#include "Modello.h"
#include "Preparazione.h"

#include <QHash>
#include <unordered_map>
#include <vector>

class ValoriReport final : public AmbitoEspressioni {
public:
    ValoriReport(const ModelloReport& modello, const DatiReport& dati);

    // AmbitoEspressioni
    QVariant colonna(const QString& dati, const QString& campo) override;
    QVariant nome(const QString& nome) override;
    QVariant somma(int indice) override { return somme_[size_t(indice)].valore; }

    void impostaVariabile(const QString& nome, const QVariant& valore) { variabili_.insert(nome.toLower(), valore); }
    void impostaPagina(int pagina) { pagina_ = pagina; }

    // A report data set by its name in the template; raises Errore when unknown.
    const DatiReport::Sorgente& sorgente(const QString& nome) const;

    // The text of `e`, compiled at its first use and again when a procedure
    // changed it; its sums belong to band `b`.
    const TestoReport& testo(const Elemento& e, const Banda& b);
    // Every text of the template, so that each sum sees every row.
    void compilaTutto();

    // The sums over band `banda` add the current row.
    void accumula(const QString& banda);
    // The sums printed by band `proprietaria` start again from 0.
    void ricomincia(const QString& proprietaria);

    // While it lives, the columns of `ds` read its row `riga` without the
    // cursor moving there: a group's condition is read on the next row.
    class RigaSeguente {
    public:
        RigaSeguente(ValoriReport& v, const DataSet* ds, int riga) : v_(v)
        {
            v_.avanti_ = ds;
            v_.rigaAvanti_ = riga;
        }
        ~RigaSeguente() { v_.avanti_ = nullptr; }
        RigaSeguente(const RigaSeguente&) = delete;
        RigaSeguente& operator=(const RigaSeguente&) = delete;

    private:
        ValoriReport& v_;
    };

private:
    struct Compilato {
        QString sorgente;
        TestoReport testo;
    };
    struct Somma {
        Espressione argomento;
        QString banda;         // the data band whose rows it adds
        QString proprietaria;  // the band that prints it: it starts again after each printing
        QVariant valore = QVariant(qint64(0));
    };

    const ModelloReport& m_;
    const DatiReport& d_;
    std::unordered_map<const Elemento*, Compilato> compilati_;
    QVariantHash variabili_;
    std::vector<Somma> somme_;
    int pagina_ = 0;
    const DataSet* avanti_ = nullptr;
    int rigaAvanti_ = -1;
};

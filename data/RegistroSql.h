#pragma once
// The SQL texts the program runs, each with the values bound when it ran,
// kept in the folder named by the environment variable SORVEL_REGISTRO_SQL
// when it is set: the tests set it for the whole suite, and a differential
// test then runs every text again on both engines. Without it nothing is
// kept, and a statement pays the test of one pointer.

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace RegistroSql {

// One text as it ran: its values by position from 1 (a QString, qint64,
// double, or a null QVariant).
struct Voce {
    QString testo;
    QVariantList valori;
};

// A statement's notes, made only while the registry is on.
class Annotazione {
public:
    // Null when the registry is off.
    static std::unique_ptr<Annotazione> per(const QString& testo, int parametri);

    void lega(int indice, const QVariant& valore);
    // The statement starts a run: its text and values are written down once
    // (at most a few sets of values a text).
    void esecuzione();
    void fine() { inCorso_ = false; }

private:
    Annotazione(const QString& testo, int parametri) : voce_{testo, QVariantList(parametri)} {}
    Voce voce_;
    bool inCorso_ = false;
};

// Every entry kept in `cartella`, by every process that wrote there.
QList<Voce> leggi(const QString& cartella);

}  // namespace RegistroSql

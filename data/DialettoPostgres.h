#pragma once
// What the server reads differently from the embedded engine, for
// TraduzioneSql: parameters, LIKE, COLLATE NOMI outside an ORDER BY, "*",
// the names and origins of the result columns; and the order of names on the
// server, a function that gives the key of a name (Collazione::chiave), which
// the server orders by before the exact text (the schema indexes by it too).

#include "TestoSql.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

namespace DialettoPostgres {

// The function that gives the key of the order of names on the server.
inline constexpr const char* funzioneNomi = "chiave_nomi";

// The CREATE FUNCTION statement of chiave_nomi, built from Collazione itself:
// the same key for every character of the Latin, Greek and Cyrillic blocks
// (names come from Windows-1252 files, well inside them).
QString creaFunzioneNomi();

// chiave_nomi(espressione)
QString chiave(const QString& espressione);

// A text the server cannot be given with the embedded engine's meaning.
[[noreturn]] void nonTraducibile(const QString& perche, const QString& sql);

// ":Nome", "?" and "?NNN" as $1, $2 ..., numbered as the embedded engine
// numbers them (one number per name); the name of each number from $1
// (empty for "?").
QStringList parametri(TestoSql::Riscrittura& r);

// LIKE as on the embedded engine: ASCII letters in any case (ILIKE over the
// "C" collation), no escape character (ESCAPE '' after the whole pattern).
void like(TestoSql::Riscrittura& r);

// COLLATE outside the terms of an ORDER BY (`ordini`: every term): NOMI
// compares as the order of names where a comparison orders (<, <=, >, >=),
// and as the exact text elsewhere; BINARY is the exact text ("C").
void collate(TestoSql::Riscrittura& r, const std::vector<TestoSql::Tratto>& ordini);

// "*" of SELECT s as the columns of its tables (the server's tables also
// hold rowid), without the added columns the database lacks (`assenti`,
// "tabella.colonna" in lower case); false when a "*" could not be spelled out.
bool espandiStelle(TestoSql::Riscrittura& r, const TestoSql::Select& s, const QSet<QString>& assenti = {});

// The result columns of SELECT s as the embedded engine names them (an
// alias as written, a table's column as the schema spells it, an
// expression as its text), and the table and column each comes from; empty
// when a "*" cannot be spelled out.
struct Colonne {
    QStringList nomi;
    QList<std::pair<QString, QString>> origini;
};
Colonne colonne(const TestoSql::Riscrittura& r, const TestoSql::Select& s, const QSet<QString>& assenti = {});

}  // namespace DialettoPostgres

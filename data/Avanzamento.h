#pragma once
// What a long run (the supply import, the roll load) tells the window or the
// console while it works: how much there is to do, how much is done, the
// end. The import counts the lines of its file first and steps a line at a
// time; the roll load reads its file once and tells the bytes read. The core
// knows nothing of progress bars; the window supplies one backed by its bar,
// sorvel-cli one that prints to stderr.

#include <QtGlobal>

class Avanzamento {
public:
    virtual ~Avanzamento() = default;
    // `totale` steps ahead: lines, or bytes of the file.
    virtual void inizio(qint64 totale) { (void)totale; }
    // One step more.
    virtual void passo() {}
    // `fatti` steps done so far.
    virtual void fatti(qint64 fatti) { (void)fatti; }
    virtual void fine() {}
};

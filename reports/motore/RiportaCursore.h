#pragma once
// Puts a walked data set back on the row it stood on, also when the walk fails
// (not one read forward: its rows behind are gone, and it is closed after).

#include "DataSet.h"

class RiportaCursore {
public:
    explicit RiportaCursore(DataSet& ds) : ds_(ds), riga_(ds.rigaCorrente()) {}
    ~RiportaCursore()
    {
        try {
            if (riga_ >= 0 && ds_.aperto() && !ds_.inAvanti() && ds_.rigaCorrente() != riga_)
                ds_.vaiA(riga_);
        } catch (...) {
        }
    }
    RiportaCursore(const RiportaCursore&) = delete;
    RiportaCursore& operator=(const RiportaCursore&) = delete;

private:
    DataSet& ds_;
    int riga_;
};

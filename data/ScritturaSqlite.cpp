#include "ScritturaSqlite.h"

#include "Campo.h"
#include "Schema.h"

#include <QStringList>

#include <string>
#include <vector>

namespace {

// New rows waiting to be written, in the form they are bound: null, a whole
// number, or UTF-8 in one buffer. They are bound only when a group is full,
// so the buffer no longer moves and the statement need not copy the texts.
// SQLite's cost is mostly per statement: sixteen rows go in one INSERT.
class ScritturaSqlite : public ScritturaMassiva {
public:
    static constexpr int righePerComando = 16;

    ScritturaSqlite(Motore& m, const DefTabella& t) : motore_(m), def_(t) {}

    void aggiungi(const std::vector<ValoreCampo>& riga) override
    {
        for (int i = 0; i < def_.campi.size(); ++i) {
            const ValoreCampo& v = riga[size_t(i)];
            const DefCampo& c = def_.campi[i];
            if (v.nullo) {
                valori_.push_back({Valore::Nullo, 0, 0});
            } else if (c.testuale() || c.tipo == TipoCampo::Data) {
                const size_t inizio = testi_.size();
                if (c.tipo == TipoCampo::Data)
                    Conversione::dataIso(v.numero, testi_);
                else
                    Utf8::aggiungi(v.testo, testi_);
                valori_.push_back({Valore::Testo, qint64(inizio), uint32_t(testi_.size() - inizio)});
            } else {
                valori_.push_back({Valore::Numero, v.numero, 0});
            }
        }
        if (++righe_ == righePerComando)
            scrivi();
    }

    void scrivi() override
    {
        if (righe_ == 0)
            return;
        const int colonne = int(def_.campi.size());
        // rows left over from the last full group go one by one
        int fatte = 0;
        try {
            if (righe_ == righePerComando) {
                if (!multiplo_)
                    multiplo_ = motore_.prepara(inserimento(righePerComando));
                lega(*multiplo_, colonne, 0, righe_);
                multiplo_->passo();
                multiplo_->azzera();
                fatte = righe_;
            }
            for (; fatte < righe_; ++fatte) {
                if (!singolo_)
                    singolo_ = motore_.prepara(inserimento(1));
                lega(*singolo_, colonne, fatte, 1);
                singolo_->passo();
                singolo_->azzera();
            }
        } catch (...) {
            scarta();
            throw;
        }
        scarta();
    }

    void scarta() override
    {
        valori_.clear();
        testi_.clear();
        righe_ = 0;
    }
    bool vuota() const override { return righe_ == 0; }

private:
    struct Valore {
        enum : uint8_t { Nullo, Numero, Testo } tipo;
        qint64 numero;  // a number, or the text's offset in `testi_`
        uint32_t lunghezza;
    };

    QString inserimento(int righe) const
    {
        QStringList nomi;
        for (const DefCampo& c : def_.campi)
            nomi << c.nome;
        const QString gruppo =
            QStringLiteral("(%1)").arg(QStringList(def_.campi.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(def_.nome, nomi.join(QStringLiteral(", ")), QStringList(righe, gruppo).join(QLatin1Char(',')));
    }
    // Binds `n` rows from row `prima`, from parameter 1 on.
    void lega(ComandoMotore& c, int colonne, int prima, int n) const
    {
        const size_t da = size_t(prima) * size_t(colonne);
        for (size_t i = 0; i < size_t(n) * size_t(colonne); ++i) {
            const Valore& v = valori_[da + i];
            const int p = int(i) + 1;
            switch (v.tipo) {
            case Valore::Nullo: c.legaNull(p); break;
            case Valore::Numero: c.legaIntero(p, v.numero); break;
            case Valore::Testo: c.legaUtf8(p, std::string_view(testi_.data() + v.numero, v.lunghezza), false); break;
            }
        }
    }

    Motore& motore_;
    const DefTabella& def_;
    std::unique_ptr<ComandoMotore> multiplo_, singolo_;
    std::vector<Valore> valori_;
    std::string testi_;
    int righe_ = 0;
};

}  // namespace

std::unique_ptr<ScritturaMassiva> NuovaScritturaSqlite(Motore& motore, const DefTabella& tabella)
{
    return std::make_unique<ScritturaSqlite>(motore, tabella);
}

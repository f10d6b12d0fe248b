// The server's bulk writer: new rows streamed with COPY.

#include "ServerPg.h"

#include "Campo.h"
#include "Errore.h"

#include <charconv>
#include <cstring>

namespace ServerPg {

namespace {

// New rows streamed with COPY: gathered as COPY's text (a tab between
// values, \N for null, backslash escapes) and sent when a megabyte is ready,
// or when asked. One connection carries one COPY at a time; its result is
// read when the connection is next used, so the server stores one batch
// while the program prepares the next.
class ScritturaPg : public ScritturaMassiva {
public:
    static constexpr size_t soglia = size_t(1) << 20;

    ScritturaPg(Pg& pg, const DefTabella& t) : pg_(pg), def_(t)
    {
        QStringList nomi;
        for (const DefCampo& c : t.campi)
            nomi << c.nome;
        copia_ = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(t.nome, nomi.join(QStringLiteral(", "))).toUtf8();
        dati_.reserve(soglia + 4096);
    }

    void aggiungi(const std::vector<ValoreCampo>& riga) override
    {
        for (int i = 0; i < def_.campi.size(); ++i) {
            if (i > 0)
                dati_.push_back('\t');
            const ValoreCampo& v = riga[size_t(i)];
            const DefCampo& c = def_.campi[i];
            if (v.nullo) {
                dati_.append("\\N");
            } else if (c.testuale()) {
                testo(v.testo);
            } else if (c.tipo == TipoCampo::Data) {
                Conversione::dataIso(v.numero, dati_);
            } else {
                char b[24];
                const auto r = std::to_chars(b, b + sizeof b, v.numero);
                dati_.append(b, size_t(r.ptr - b));
            }
        }
        dati_.push_back('\n');
        if (dati_.size() >= soglia)
            scrivi();
    }

    void scrivi() override
    {
        if (dati_.empty())
            return;
        struct Svuota {
            std::string& d;
            ~Svuota() { d.clear(); }
        } svuota{dati_};
        pg_.assicura();
        PGresult* r = PQexec(pg_.c, copia_.constData());
        if (PQresultStatus(r) != PGRES_COPY_IN) {
            const ErroreDatabase e = pg_.errore(r);
            PQclear(r);
            throw e;
        }
        PQclear(r);
        const bool inviato = PQputCopyData(pg_.c, dati_.data(), int(dati_.size())) == 1;
        PQputCopyEnd(pg_.c, inviato ? nullptr : "invio non riuscito");
        pg_.copiaInCorso = true;
    }

    void scarta() override { dati_.clear(); }
    bool vuota() const override { return dati_.empty(); }

private:
    void testo(const QString& t)
    {
        bool speciali = false;
        for (QChar ch : t)
            if (ch == QLatin1Char('\\') || ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
                speciali = true;
                break;
            }
        if (!speciali) {
            Utf8::aggiungi(t, dati_);
            return;
        }
        std::string u;
        Utf8::aggiungi(t, u);
        for (char ch : u) {
            switch (ch) {
            case '\\': dati_.append("\\\\"); break;
            case '\t': dati_.append("\\t"); break;
            case '\n': dati_.append("\\n"); break;
            case '\r': dati_.append("\\r"); break;
            default: dati_.push_back(ch);
            }
        }
    }

    Pg& pg_;
    const DefTabella& def_;
    QByteArray copia_;
    std::string dati_;
};

}  // namespace

std::unique_ptr<ScritturaMassiva> nuovaScrittura(Pg& pg, const DefTabella& t) { return std::make_unique<ScritturaPg>(pg, t); }

}  // namespace ServerPg

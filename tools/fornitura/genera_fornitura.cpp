// Writes a realistic "dati metrici" supply file of one municipality, the same
// on every run: the demo supply, the test fixtures and the benchmarks' large
// files. Windows-1252, CR LF lines, every record type, the summary last.
//
//   genera_fornitura FILE [UNITA=300] [CODICE=G479] [--forma semplice|ricca]
//
// Two shapes of supply: "semplice" (the default) has about 7.5 rows per unit
// in 5.3 lines: one or two identifiers, one address, one to three rooms, one
// or two owners. "ricca" has more rows per line, about 8.6 rows per unit in
// 5.8 lines: one to three identifiers, one or two addresses, none to six
// rooms (no type 4 line for a unit without rooms), one to four owners.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const cognomi[] = {
    "ROSSI", "RUSSO", "FERRARI", "ESPOSITO", "BIANCHI", "ROMANO", "COLOMBO", "RICCI", "MARINO", "GRECO", "BRUNO",
    "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO", "RIZZO", "LOMBARDI", "MORETTI", "BARBIERI",
    "FONTANA", "SANTORO", "MARIANI", "RINALDI", "CARUSO", "FERRARA", "GALLI", "MARTINI", "LEONE", "LONGO",
    "GENTILE", "MARTINELLI", "VITALE", "LOMBARDO", "SERRA", "COPPOLA", "DE SANTIS", "D'ANGELO", "MARCHETTI",
    "PARISI", "VILLA", "CONTE", "FERRO", "FABBRI", "BIANCO", "MARINI", "GRASSO", "VALENTINI", "MESSINA", "SALA",
    "DE ANGELIS", "GATTI", "PELLEGRINI", "PALUMBO", "SANNA", "FARINA", "RIZZI", "MONTI", "CATTANEO", "MORELLI",
    "AMATO", "SILVESTRI", "MAZZA", "TESTA", "GRASSI", "PELLEGRINO", "CARBONE", "GIULIANI", "BENEDETTI",
    "BARONE", "ROSSETTI", "CAPUTO", "MONTANARI", "GUERRA", "PALMIERI", "BERNARDI", "MARTINO", "FIORE",
    "DE ROSA", "FERRETTI", "BELLINI", "BASILE", "RIVA", "DONATI", "PIRAS", "VITALI", "BATTAGLIA", "SARTORI",
    "NERI", "COSTANTINI", "MILANI", "PAGANO", "RUGGIERO", "SORRENTINO", "D'AMICO", "ORLANDO", "DAMICO",
    "NEGRI", "DELL'ORTO", "FORNARI", "NICOLÒ", "PERUZZÌ", "SANTANGELO", "MAZZÈ"};
const char* const nomiM[] = {"MARIO", "GIUSEPPE", "LUCA", "ANDREA", "NICOLÒ", "FRANCESCO", "PAOLO", "STEFANO",
                             "GIOVANNI", "ANTONIO", "ROBERTO", "MARCO", "ALESSANDRO", "LORENZO", "MATTIA",
                             "GIANLUCA", "SALVATORE", "DAVIDE", "GIORGIO", "PIETRO"};
const char* const nomiF[] = {"MARIA", "ANNA", "GIULIA", "FRANCESCA", "CHIARA", "LUCIA", "ELENA", "SARA",
                             "PAOLA", "LAURA", "VALENTINA", "ALESSIA", "FEDERICA", "SILVIA", "MARTINA",
                             "ROSSELLA", "BEATRICE", "GRAZIA", "NOEMI", "AURORA"};
const char* const societa[] = {"EDILIZIA ADRIATICA", "IMMOBILIARE FOGLIA", "CASE DEL PORTO", "L'ARCOBALENO",
                               "COSTRUZIONI MONTEFELTRO", "AGRICOLA SAN BARTOLO", "GESTIONI IMMOBILIARI CENTRO",
                               "PATRIMONIO E SVILUPPO", "RESIDENZE AL MARE", "CITTÀ NUOVA"};
const char* const forme[] = {"S.R.L.", "S.P.A.", "S.N.C.", "SOCIETA' COOPERATIVA", "S.A.S."};
const char* const vie[] = {"ROSSINI", "BRANCA", "GIOACCHINO ROSSINI", "XI FEBBRAIO", "MAMELI", "GARIBALDI",
                           "SAN FRANCESCO", "DELLA REPUBBLICA", "FLAMINIA", "MONTEGRAPPA", "DEI MILLE",
                           "NAZARIO SAURO", "DELL'ABBAZIA", "SANTA MARIA", "CAVOUR", "MAZZINI", "VITTORIO VENETO"};
const char* const toponimi[] = {"VIA", "VIA", "VIA", "PIAZZA", "VIALE", "CORSO", "STRADA", "LARGO"};
const char* const luoghi[] = {"G479", "D488", "L500", "A271", "H501", "F205", "F839", "D612"};
const char* const categorie[] = {"A02", "A03", "A03", "A04", "A07", "C06", "C02", "A10", "C01"};

// The same numbers on every machine.
struct Caso {
    // Fixed start state, so every run and every machine draws the same sequence; the three
    // shift-and-xor steps (13, 7, 17) form a 64-bit xorshift generator.
    quint64 x = 0x20261210;
    int operator()(int n)
    {
        // A xorshift step maps a nonzero state to a nonzero state, so starting from a nonzero seed
        // the generator never sticks at zero.
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Returns a value in [0, n); n must be positive, because n = 0 would divide by zero.
        return int(x % quint64(n));
    }
};

// N is deduced from the array, so each pick is uniform over all entries and costs exactly one
// draw.
template <size_t N>
const char* scegli(Caso& c, const char* const (&v)[N]) { return v[c(int(N))]; }

// Windows-1252 of a UTF-8 literal: the generator's own texts hold only Latin-1 letters.
QByteArray ansi(const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); }

// Day and month are padded to two digits and the year is appended as given: data(5, 3, 1990) gives
// "05031990".
QByteArray data(int g, int m, int a)
{
    return QByteArray::number(g).rightJustified(2, '0') + QByteArray::number(m).rightJustified(2, '0') +
           QByteArray::number(a);
}

// Builds a 16-character code: six letters, a number 40..99, one letter out of 12, a number 10..69,
// a four-character place code from luoghi, and a last letter.
QByteArray codiceFiscale(Caso& c)
{
    // 19 letters, so c(19) covers every one of them and never reaches the terminating NUL.
    static const char lettere[] = "ABCDEFGHILMNPRSTUVZ";
    QByteArray s;
    for (int i = 0; i < 6; ++i)
        s += lettere[c(19)];
    // 40 + c(60) ranges over 40..99, so this part is always two digits and the code keeps its
    // fixed width.
    s += QByteArray::number(40 + c(60));
    s += "ABCDEHLMPRST"[c(12)];
    s += QByteArray::number(10 + c(60));
    s += scegli(c, luoghi);
    s += lettere[c(19)];
    return s;
}

// An owner is drawn once before the units and then shared by every unit that picks it, so an owner
// can appear many times in the file.
struct Soggetto {
    int numero;
    bool societa;
    QByteArray campi;  // the fields after the record type and the number
};

// How many of something a unit has: `pesi[i]` is the weight of i + `minimo`.
template <size_t N>
int quanti(Caso& c, int minimo, const int (&pesi)[N])
{
    // Draws x in [0, total) and walks the weights, subtracting each one. With pesi {60, 30, 10}
    // and minimo 1, x = 75 skips the first weight, leaves x = 15, and returns 2.
    int totale = 0;
    for (int p : pesi)
        totale += p;
    int x = c(totale);
    for (size_t i = 0; i < N; ++i) {
        if (x < pesi[i])
            return minimo + int(i);
        x -= pesi[i];
    }
    // Reached only if the loop ends, which cannot happen while x < totale; the largest count is
    // returned as a fallback.
    return minimo + int(N) - 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* uso = "uso: genera_fornitura FILE [UNITA=300] [CODICE=G479] [--forma semplice|ricca]\n";
    // Positional arguments in order: file, number of units, municipality code.
    std::vector<const char*> pos;
    bool ricca = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(uso, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--forma") == 0) {
            if (i + 1 >= argc) {
                std::fputs("manca il valore di --forma (semplice o ricca)\n", stderr);
                return 1;
            }
            const char* f = argv[++i];
            if (std::strcmp(f, "ricca") != 0 && std::strcmp(f, "semplice") != 0) {
                std::fprintf(stderr, "forma sconosciuta: %s (semplice o ricca)\n", f);
                return 1;
            }
            // When --forma is given more than once, the last value wins.
            ricca = std::strcmp(f, "ricca") == 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // never a file named after a mistyped option
            std::fprintf(stderr, "opzione sconosciuta: %s\n%s", argv[i], uso);
            return 1;
        } else {
            // A lone "-" is not treated as an option and lands here as a positional argument.
            pos.push_back(argv[i]);
        }
    }
    // Accepts one to three positionals; none, or more than three, prints the usage and fails.
    if (pos.empty() || pos.size() > 3) {
        std::fputs(uso, stderr);
        return 1;
    }
    if (pos.size() > 1) {
        char* fine = nullptr;
        const long n = std::strtol(pos[1], &fine, 10);
        // Rejects an empty string, trailing characters, negative values and anything above
        // 100000000, so the atoi below sees only a checked number.
        if (*pos[1] == '\0' || *fine != '\0' || n < 0 || n > 100000000) {
            std::fprintf(stderr, "numero di unità non valido: %s\n%s", pos[1], uso);
            return 1;
        }
    }
    // Zero units is allowed: the file then holds only the summary line, and a single owner is
    // still created.
    const int unita = pos.size() > 1 ? std::atoi(pos[1]) : 300;
    const QByteArray codice = pos.size() > 2 ? QByteArray(pos[2]) : QByteArray("G479");
    QFile out(QString::fromLocal8Bit(pos[0]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "impossibile scrivere %s\n", pos[0]);
        return 1;
    }

    // One generator feeds every draw in a fixed order, so adding, removing or reordering any caso
    // call changes all the output that follows it.
    Caso caso;
    // Owners: about one for every 1.4 units, some owning several; one in twenty a company.
    std::vector<Soggetto> soggetti;
    const int nSoggetti = std::max(1, unita * 10 / 14);
    for (int i = 0; i < nSoggetti; ++i) {
        // Owner numbers run 100000, 100003, 100006, and so on; caso(20) == 0 makes one owner in
        // twenty a company.
        Soggetto s{100000 + i * 3, caso(20) == 0, {}};
        if (s.societa) {
            // Company fields: name and legal form, a place, an 11-digit number, a place, a date
            // and two numbers. 1000000000 + caso(1000000000) has ten digits, so rightJustified
            // adds one leading zero.
            s.campi = ansi(scegli(caso, societa)) + ' ' + scegli(caso, forme) + '|' + scegli(caso, luoghi) + '|' +
                      QByteArray::number(1000000000LL + caso(1000000000)).rightJustified(11, '0') + '|' +
                      scegli(caso, luoghi) + '|' + data(1 + caso(28), 1 + caso(12), 1990 + caso(30)) + '|' +
                      QByteArray::number(caso(90000)) + '|' + QByteArray::number(caso(20000)) + '|';
        } else {
            // For a person the sex field is 2 for a woman and 1 for a man, and the birth year
            // falls in 1925..2004.
            const bool donna = caso(2) == 0;
            s.campi = ansi(scegli(caso, cognomi)) + '|' + ansi(donna ? scegli(caso, nomiF) : scegli(caso, nomiM)) +
                      '|' + (donna ? "2" : "1") + '|' + data(1 + caso(28), 1 + caso(12), 1925 + caso(80)) + '|' +
                      scegli(caso, luoghi) + '|' + codiceFiscale(caso) + '|' + scegli(caso, luoghi) + '|' +
                      data(1 + caso(28), 1 + caso(12), 1990 + caso(30)) + '|' + QByteArray::number(caso(90000)) +
                      '|' + QByteArray::number(caso(20000)) + '|';
        }
        soggetti.push_back(std::move(s));
    }

    QByteArray buf;
    buf.reserve(1 << 20);
    // Writes the buffer only when forced or when it holds more than 1 MiB less 4096 bytes, keeping
    // the file writes large.
    auto scrivi = [&](bool forza) {
        if (forza || buf.size() > (1 << 20) - 4096) {
            out.write(buf);
            buf.clear();
        }
    };
    // These running totals feed the summary record at the end; esiti[k] counts units whose outcome
    // is k + 1.
    int esiti[4] = {0, 0, 0, 0}, riscontri = 0, istanze = 0, richieste = 0, indirizzi = 0, legami = 0;
    for (int u = 0; u < unita; ++u) {
        // Prefix of every line of the unit: the code, an empty field, the unit number starting at
        // 1000, then 1 or 2. Unit 0 with G479 gives "G479||1000|1|" or "G479||1000|2|".
        const QByteArray chiave = codice + "||" + QByteArray::number(1000 + u) + '|' + QByteArray::number(1 + caso(2)) + '|';
        const QByteArray cat = scegli(caso, categorie);
        const bool comune = caso(50) == 0;
        // Categories starting with C get 10..49 square metres, all others 40..179.
        const int sup = cat.startsWith('C') ? 10 + caso(40) : 40 + caso(140);
        // Seventeen units in twenty get outcome 1; the rest get 2, 3 or 4 with equal odds.
        const int esito = caso(20) < 17 ? 1 : 2 + caso(3);
        ++esiti[esito - 1];
        const int ris = caso(3) == 0, ist = caso(15) == 0, rpl = caso(25) == 0;
        riscontri += ris;
        istanze += ist;
        richieste += rpl;
        // Type 1 line. The surface field is filled only when the outcome is 1 and is left empty
        // otherwise.
        buf += chiave + "1|" + cat + '|' + (comune ? "1" : "0") + '|' + (esito == 1 ? QByteArray::number(sup) : "") +
               '|' + QByteArray::number(esito) + '|' + '|' + QByteArray::number(ris) + '|' + QByteArray::number(ist) +
               '|' + QByteArray::number(rpl) + "||" + (caso(3) == 0 ? "A" : "") + '|' + (caso(4) == 0 ? "B" : "") +
               '|' + QByteArray::number(1 + caso(20)) + "||" + QByteArray::number(caso(6)) + "|||" + "|\r\n";

        buf += chiave + "2|";
        // In the simple shape one unit in six gets a second identifier. Each identifier adds six
        // fields, the first of them empty.
        const int identificativi = ricca ? quanti(caso, 1, {60, 30, 10}) : 1 + (caso(6) == 0);
        for (int g = 0; g < identificativi; ++g)
            buf += "|" + QByteArray::number(1 + caso(90)) + '|' + QByteArray::number(10 + caso(2000)) + "||" +
                   QByteArray::number(1 + caso(60)) + "||";
        buf += "\r\n";

        buf += chiave + "3|";
        // n is drawn once in the loop's init: one or two addresses at 84:16 in the rich shape,
        // otherwise exactly one.
        for (int a = 0, n = ricca ? quanti(caso, 1, {84, 16}) : 1; a < n; ++a) {
            ++indirizzi;
            buf += QByteArray::number(1 + caso(8)) + '|' + scegli(caso, toponimi) + '|' + ansi(scegli(caso, vie)) + '|' +
                   QByteArray::number(1000 + caso(800)) + '|' + QByteArray::number(1 + caso(150)) + '|' +
                   (caso(8) == 0 ? "A" : "") + "||" + QByteArray::number(1 + caso(2)) + "||||" + "61121|";
        }
        buf += "\r\n";

        if (!ricca) {
            buf += chiave + "4|";
            int resto = sup;
            for (const char* amb : {"A", "B", "C"}) {
                // Room A takes 55–89% of the surface, B the same kind of share of what is left,
                // and C the remainder. With sup = 10: A = 10*60/100 = 6, B = 4*70/100 = 2, C = 2.
                const int parte = amb[0] == 'C' ? resto : resto * (55 + caso(35)) / 100;
                resto -= parte;
                if (parte > 0)
                    buf += QByteArray(amb) + '|' + QByteArray::number(parte) + "|270|" + QByteArray::number(270 + caso(60)) + '|';
            }
            // Fallback: if no room part was positive, the whole surface goes to a single room A.
            if (buf.endsWith("4|"))
                buf += "A|" + QByteArray::number(sup) + "|270|270|";
            buf += "\r\n";
        } else if (const int ambienti = caso(7); ambienti > 0) {
            // the rooms share the surface; a line per unit that has any
            static const char* const lettere[] = {"A", "B", "C", "D", "E", "F"};
            buf += chiave + "4|";
            int resto = sup;
            for (int a = 0; a < ambienti; ++a) {
                // Every room except the last takes 20–59% of what is left and the last takes the
                // remainder, so the parts always add up to sup. A zero part is still written here.
                const int parte = a + 1 == ambienti ? resto : resto * (20 + caso(40)) / 100;
                resto -= parte;
                buf += QByteArray(lettere[a]) + '|' + QByteArray::number(parte) + "|270|" +
                       QByteArray::number(270 + caso(60)) + '|';
            }
            buf += "\r\n";
        }

        // One to four owners weighted 40:35:16:9 in the rich shape; otherwise one, with one unit
        // in four getting two.
        const int proprietari = ricca ? quanti(caso, 1, {40, 35, 16, 9}) : 1 + (caso(4) == 0);
        for (int o = 0; o < proprietari; ++o) {
            // Owners are drawn uniformly and independently, so the same owner can appear twice on
            // one unit.
            const Soggetto& s = soggetti[size_t(caso(int(soggetti.size())))];
            // Type 6 for a company and type 5 for a person, followed by the owner number and the
            // fields built earlier.
            buf += chiave + (s.societa ? "6|" : "5|") + QByteArray::number(s.numero) + '|' + s.campi + "\r\n";
            ++legami;
        }
        scrivi(false);
    }
    // Summary record, type 9: the unit count, then labelled totals for owner lines (SOG),
    // addresses (IND), the four outcomes and the three flags.
    buf += codice + "||9|" + data(30, 11, 2026) + '|' + QByteArray::number(unita) + "|SOG|" + QByteArray::number(legami) +
           "|IND|" + QByteArray::number(indirizzi) + "|ES1|" + QByteArray::number(esiti[0]) + "|ES2|" +
           QByteArray::number(esiti[1]) + "|ES3|" + QByteArray::number(esiti[2]) + "|ES4|" + QByteArray::number(esiti[3]) +
           "|RIS|" + QByteArray::number(riscontri) + "|IST|" + QByteArray::number(istanze) + "|RPL|" +
           QByteArray::number(richieste) + "|\r\n";
    // Forces out whatever the per-unit checks left in the buffer, including the summary.
    scrivi(true);
    return 0;
}

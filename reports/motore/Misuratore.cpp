/*
 * Measures text in millimetres for report fonts. Each Carattere gets one Font entry, built once,
 * holding its ascent, descent, line spacing and a cache of character widths. larghezza sums the
 * widths of a text, quantiEntrano counts how many characters fit a width, and spezza breaks a text
 * into lines at newlines and blanks. The last font used is checked first, before the linear search
 * through the others.
 */
#include "Misuratore.h"

#include "Caratteri.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <array>

namespace {
// Fonts are measured at 7200 dots per inch so the metrics come in fine units; multiplying by
// 25.4/7200 gives millimetres, so 7200 units make 25.4 mm.
constexpr double dpi = 7200;
constexpr double mmPerPunto = 25.4 / dpi;
constexpr double tolleranza = 1e-6;
}  // namespace

struct Misuratore::Font {
    Carattere carattere;
    Metriche metriche;
    std::unique_ptr<QFontMetricsF> fm;
    std::array<float, 0x180> latini;  // Latin-1 and Latin Extended-A; < 0 until measured
    QHash<char16_t, float> altri;

    explicit Font(const Carattere& c) : carattere(c)
    {
        // The 1×1 image only supplies the resolution the metrics are taken at.
        QImage superficie(1, 1, QImage::Format_ARGB32);
        superficie.setDotsPerMeterX(qRound(dpi / 0.0254));
        superficie.setDotsPerMeterY(qRound(dpi / 0.0254));
        fm = std::make_unique<QFontMetricsF>(Caratteri::font(c), &superficie);
        metriche.ascesa = fm->ascent() * mmPerPunto;
        metriche.discesa = fm->descent() * mmPerPunto;
        metriche.interlinea = fm->lineSpacing() * mmPerPunto;
        latini.fill(-1);
    }

    double avanzamento(QStringView t, qsizetype i)
    {
        const char16_t ch = t[i].unicode();
        // Control characters, the newline among them, take no width.
        if (ch < u' ')
            return 0;
        // Codes below 0x180 are cached in the array, and any other code in the hash.
        if (ch < latini.size()) {
            float& w = latini[ch];
            if (w < 0)
                w = float(fm->horizontalAdvance(QChar(ch)) * mmPerPunto);
            return w;
        }
        if (QChar::isLowSurrogate(ch))
            return 0;  // measured with its high surrogate
        auto it = altri.constFind(ch);
        if (it != altri.constEnd())
            return *it;
        double w;
        // A high surrogate followed by another unit is measured together with it; a high surrogate
        // at the end of the text is measured alone.
        if (QChar::isHighSurrogate(ch) && i + 1 < t.size())
            w = fm->horizontalAdvance(t.mid(i, 2).toString()) * mmPerPunto;
        else
            w = fm->horizontalAdvance(QChar(ch)) * mmPerPunto;
        altri.insert(ch, float(w));
        return w;
    }
};

Misuratore::Misuratore() = default;
Misuratore::~Misuratore() = default;

Misuratore::Font& Misuratore::font(const Carattere& c)
{
    if (ultimo_ && ultimo_->carattere == c)
        return *ultimo_;
    for (auto& f : font_)
        if (f->carattere == c)
            return *(ultimo_ = f.get());
    font_.push_back(std::make_unique<Font>(c));
    return *(ultimo_ = font_.back().get());
}

const Misuratore::Metriche& Misuratore::metriche(const Carattere& c) { return font(c).metriche; }

double Misuratore::larghezza(const Carattere& c, QStringView testo)
{
    Font& f = font(c);
    double w = 0;
    for (qsizetype i = 0; i < testo.size(); ++i)
        w += f.avanzamento(testo, i);
    return w;
}

int Misuratore::quantiEntrano(const Carattere& c, QStringView testo, double larghezza)
{
    Font& f = font(c);
    double w = 0;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        w += f.avanzamento(testo, i);
        // Returns the index of the first character that overflows: widths 3, 3, 3 with a width of
        // 7 give 2.
        if (w > larghezza + tolleranza)
            return int(i);
    }
    return int(testo.size());
}

std::vector<Misuratore::Riga> Misuratore::spezza(const Carattere& c, const QString& testo, double larghezza)
{
    Font& f = font(c);
    const QStringView t(testo);
    std::vector<Riga> righe;
    // Trailing blanks are trimmed from each line. Each Riga holds its start, its length, and
    // whether it ends its paragraph.
    auto aggiungi = [&](int da, int a, bool ultima) {
        while (a > da && t[a - 1] == QLatin1Char(' '))
            --a;
        righe.push_back({da, a - da, ultima});
    };
    int p0 = 0;
    const int n = int(t.size());
    // The test `p0 <= n` makes a text ending in a newline give a last empty line, and an empty
    // text give one empty line.
    while (p0 <= n) {
        int p1 = int(t.indexOf(QLatin1Char('\n'), p0));
        if (p1 < 0)
            p1 = n;
        if (p1 == p0)
            righe.push_back({p0, 0, true});
        int i = p0;
        while (i < p1) {
            const int inizio = i;
            int spazio = -1;  // the last blank met on this line
            double w = 0;
            int j = i;
            for (; j < p1; ++j) {
                const double cw = f.avanzamento(t, j);
                // The `j > inizio` test lets each line take at least one character, even one wider
                // than the width.
                if (w + cw > larghezza + tolleranza && j > inizio)
                    break;
                if (t[j] == QLatin1Char(' '))
                    spazio = j;
                w += cw;
            }
            if (j >= p1) {
                aggiungi(inizio, p1, true);
                break;
            }
            int fine, prossimo;
            // The break goes at the blank that overflowed if there is one, else at the last blank
            // met, else in the middle of the word.
            if (t[j] == QLatin1Char(' ')) {
                fine = j;
                prossimo = j;
            } else if (spazio > inizio) {
                fine = spazio;
                prossimo = spazio;
            } else {
                fine = prossimo = j;  // a word longer than the line
            }
            // Blanks are skipped so the next line starts at a character. If only blanks are left,
            // this line ends the paragraph.
            while (prossimo < p1 && t[prossimo] == QLatin1Char(' '))
                ++prossimo;
            aggiungi(inizio, fine, prossimo >= p1);
            i = prossimo;
        }
        p0 = p1 + 1;
    }
    return righe;
}

#include "Collazione.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Collazione {

namespace {

// Decodes one UTF-8 character at s[i], advancing i; bad bytes read as themselves.
char32_t leggi(std::string_view s, size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    if (b < 0x80) {
        ++i;
        return b;
    }
    if ((b & 0xE0) == 0xC0 && cont(1)) {
        const char32_t c = char32_t(b & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
        i += 2;
        return c;
    }
    if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        const char32_t c = char32_t(b & 0x0F) << 12 | char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
                           (static_cast<unsigned char>(s[i + 2]) & 0x3F);
        i += 3;
        return c;
    }
    if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        const char32_t c = char32_t(b & 0x07) << 18 | char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 12 |
                           char32_t(static_cast<unsigned char>(s[i + 2]) & 0x3F) << 6 |
                           (static_cast<unsigned char>(s[i + 3]) & 0x3F);
        i += 4;
        return c;
    }
    ++i;
    return b;
}

// The folded form of one character: up to two characters, none for an
// apostrophe. Covers the repertoire of the Windows-1252 files the names come
// from; anything else is upper-cased as it stands.
struct Piegato {
    char32_t c[2];
    int n;
};

Piegato piega(char32_t c)
{
    if (c < 0x80) {
        if (c == u'\'' || c == u'`')
            return {{}, 0};
        if (c >= u'a' && c <= u'z')
            return {{c - 32}, 1};
        return {{c}, 1};
    }
    if (c >= 0xC0 && c <= 0xFF) {
        // À..ÿ: the base letter of each, upper case
        static const char* const base[64] = {
            "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
            "D", "N", "O", "O", "O", "O", "O", "\xD7", "O", "U", "U", "U", "U", "Y", "TH", "SS",
            "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
            "D", "N", "O", "O", "O", "O", "O", "\xF7", "O", "U", "U", "U", "U", "Y", "TH", "Y"};
        const char* b = base[c - 0xC0];
        const auto k = std::strlen(b);
        if (k == 1)
            return {{static_cast<unsigned char>(b[0])}, 1};
        return {{char32_t(b[0]), char32_t(b[1])}, 2};
    }
    switch (c) {
    case 0xB4:    // acute accent used as an apostrophe
    case 0x2018:  // typographic apostrophes
    case 0x2019:
        return {{}, 0};
    case 0x152:
    case 0x153: return {{u'O', u'E'}, 2};
    case 0x160:
    case 0x161: return {{u'S'}, 1};
    case 0x17D:
    case 0x17E: return {{u'Z'}, 1};
    case 0x178: return {{u'Y'}, 1};
    default: break;
    }
    const char32_t u = QChar::toUpper(c);
    return {{u}, 1};
}

// Walks the folded characters of a text, one at a time.
class Piegatore {
public:
    explicit Piegatore(std::string_view s) : s_(s) {}
    // The next folded character, or 0 at the end.
    char32_t prossimo()
    {
        while (k_ >= p_.n) {
            if (i_ >= s_.size())
                return 0;
            p_ = piega(leggi(s_, i_));
            k_ = 0;
        }
        return p_.c[k_++];
    }

private:
    std::string_view s_;
    size_t i_ = 0;
    Piegato p_{{}, 0};
    int k_ = 0;
};

void scriviUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

int confronta(std::string_view a, std::string_view b)
{
    // Plain upper-case ASCII without apostrophes, the common case, folds to itself.
    Piegatore pa(a), pb(b);
    for (;;) {
        const char32_t x = pa.prossimo(), y = pb.prossimo();
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            break;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string chiave(std::string_view utf8)
{
    std::string k;
    aggiungiChiave(utf8, k);
    return k;
}

void aggiungiChiave(std::string_view utf8, std::string& k)
{
    // ASCII byte by byte, as piega() folds it; from the first other byte on,
    // character by character
    size_t i = 0;
    for (; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0x80)
            break;
        if (b == '\'' || b == '`')
            continue;
        k.push_back(char(b >= 'a' && b <= 'z' ? b - 32 : b));
    }
    if (i == utf8.size())
        return;
    Piegatore p(utf8.substr(i));
    for (char32_t c = p.prossimo(); c != 0; c = p.prossimo())
        scriviUtf8(c, k);
}

int confrontaChiave(std::string_view testo, std::string_view k, bool prefisso)
{
    // the key's characters come back through the same UTF-8 writing
    Piegatore p(testo);
    std::string c;
    size_t i = 0;
    for (;;) {
        if (prefisso && i == k.size())
            return 0;
        const char32_t x = p.prossimo();
        c.clear();
        if (x != 0)
            scriviUtf8(x, c);
        const std::string_view resto = k.substr(i);
        if (c.empty())
            return resto.empty() ? 0 : -1;
        const std::string_view pezzo = resto.substr(0, c.size());
        if (const int d = std::string_view(c).compare(pezzo); d != 0 || pezzo.size() < c.size())
            return d != 0 ? (d < 0 ? -1 : 1) : 1;
        i += c.size();
    }
}

bool chiaveComeIlPiegato(std::string_view utf8)
{
    // The characters whose key differs from their folding's, found by
    // comparing the two over every code point (tested the same way).
    static constexpr char32_t diversi[] = {
        0x03F4, 0x1E9E, 0x1F88, 0x1F89, 0x1F8A, 0x1F8B, 0x1F8C, 0x1F8D, 0x1F8E, 0x1F8F, 0x1F98,
        0x1F99, 0x1F9A, 0x1F9B, 0x1F9C, 0x1F9D, 0x1F9E, 0x1F9F, 0x1FA8, 0x1FA9, 0x1FAA, 0x1FAB,
        0x1FAC, 0x1FAD, 0x1FAE, 0x1FAF, 0x1FBC, 0x1FCC, 0x1FFC, 0x2126, 0x212A, 0x212B};
    const char* d = utf8.data();
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        // ASCII eight bytes at a time: a million names are read in a few milliseconds
        if (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, d + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(d[i]) < 0x80) {
            ++i;
            continue;
        }
        const char32_t c = leggi(utf8, i);
        if (c >= diversi[0] && std::binary_search(std::begin(diversi), std::end(diversi), c))
            return false;
    }
    return true;
}

QString chiave(const QString& testo)
{
    const std::string k = chiave(testo.toStdString());
    return QString::fromUtf8(k.data(), qsizetype(k.size()));
}

}  // namespace Collazione

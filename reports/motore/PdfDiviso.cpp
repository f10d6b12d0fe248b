/*
 * Splits an existing PDF into smaller PDFs with the qpdf library. The constructor loads the source
 * once and lists its pages. It also keeps the catalog entries and the Info dictionary that
 * identify the document, made indirect so they can be copied. scrivi builds a fresh document from
 * a range of those pages, copies those entries and gives embedded font subsets a tag derived from
 * their content. It then writes the result through FileUscita. Exceptions from qpdf become Errore,
 * carrying the file names.
 */
#include "PdfDiviso.h"

#include "Errore.h"
#include "FileUscita.h"

#include <QCryptographicHash>
#include <QDir>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>
#include <set>
#include <vector>

struct PdfDiviso::Dati {
    QString sorgente;
    // QPDF's objects refer to their document: it lives as long as they do.
    std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
    // The source's pages in document order; scrivi indexes them from 0.
    std::vector<QPDFPageObjectHelper> pagine;
    // What goes along from the catalog and the trailer, as indirect objects
    // (the only ones another document can copy).
    std::vector<std::pair<std::string, QPDFObjectHandle>> radice;
    // Stays uninitialised when the trailer has no Info dictionary, which scrivi checks.
    QPDFObjectHandle info;
};

namespace {

QString nativo(const QString& f) { return QDir::toNativeSeparators(f); }

// A subset's tag: six capital letters from the embedded font program, so that
// two different subsets of one font get different names.
std::string etichetta(QPDFObjectHandle programma)
{
    // The data is hashed as stored, without decoding, so identical programs always get identical
    // tags.
    std::shared_ptr<Buffer> b = programma.getRawStreamData();
    const QByteArray h = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize())), QCryptographicHash::Md5);
    std::string t;
    // Each of the first six hash bytes becomes a capital letter modulo 26: a byte of 27 gives 'B'.
    for (int i = 0; i < 6; ++i)
        t += char('A' + quint8(h[i]) % 26);
    return t;
}

bool haEtichetta(const std::string& nome)  // "/ABCDEF+Nome"
{
    // The name keeps its leading slash: index 0 is the slash, 1 to 6 are the letters, 7 is the
    // plus, and at least one character follows, hence a size of at least 9.
    if (nome.size() < 9 || nome[7] != '+')
        return false;
    for (int i = 1; i <= 6; ++i)
        if (nome[size_t(i)] < 'A' || nome[size_t(i)] > 'Z')
            return false;
    return true;
}

// The embedded program of a font descriptor, or null.
QPDFObjectHandle programmaDi(QPDFObjectHandle descrittore)
{
    // The keys are checked in this order, and the first one holding a stream wins.
    for (const char* k : {"/FontFile2", "/FontFile", "/FontFile3"})
        if (descrittore.hasKey(k) && descrittore.getKey(k).isStream())
            return descrittore.getKey(k);
    return QPDFObjectHandle::newNull();
}

// Tags the embedded fonts of `pdf`: each descriptor's FontName, and the
// BaseFont of the fonts that use it (a composite font and its descendant alike).
void etichettaSottoinsiemi(QPDF& pdf)
{
    std::map<QPDFObjGen, std::string> prefissi;  // descriptor -> "ABCDEF+"
    auto prefissoDi = [&](QPDFObjectHandle font) -> std::string {
        if (!font.isDictionary() || !font.hasKey("/FontDescriptor"))
            return {};
        QPDFObjectHandle d = font.getKey("/FontDescriptor");
        // Only indirect descriptors get a prefix, because the cache is keyed by object number and
        // generation.
        if (!d.isDictionary() || !d.isIndirect())
            return {};
        // The cache gives every font sharing a descriptor the same prefix and renames the
        // descriptor only once.
        const auto it = prefissi.find(d.getObjGen());
        if (it != prefissi.end())
            return it->second;
        std::string p;
        QPDFObjectHandle programma = programmaDi(d);
        QPDFObjectHandle nome = d.getKey("/FontName");
        // With no embedded program or no name, an empty prefix is cached, so the font keeps its
        // name.
        if (!programma.isNull() && nome.isName()) {
            if (haEtichetta(nome.getName())) {
                // substr(1, 7) takes the six letters and the plus, without the slash.
                p = nome.getName().substr(1, 7);  // the descriptor has it, the font not
            } else {
                p = etichetta(programma) + "+";
                d.replaceKey("/FontName", QPDFObjectHandle::newName("/" + p + nome.getName().substr(1)));
            }
        }
        prefissi[d.getObjGen()] = p;
        return p;
    };
    // Every object in the document is examined, not only those reached from the pages.
    for (QPDFObjectHandle o : pdf.getAllObjects()) {
        if (!o.isDictionary() || !o.getKey("/Type").isNameAndEquals("/Font"))
            continue;
        QPDFObjectHandle base = o.getKey("/BaseFont");
        // Fonts whose BaseFont already carries a tag are left as they are.
        if (!base.isName() || haEtichetta(base.getName()))
            continue;
        std::string p = prefissoDi(o);
        // A Type0 font that yields no prefix of its own takes that of its first descendant; the
        // descendant's own BaseFont is renamed when the loop reaches it.
        if (p.empty() && o.getKey("/Subtype").isNameAndEquals("/Type0")) {
            QPDFObjectHandle discendenti = o.getKey("/DescendantFonts");
            if (discendenti.isArray() && discendenti.getArrayNItems() > 0)
                p = prefissoDi(discendenti.getArrayItem(0));
        }
        if (!p.empty())
            o.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + p + base.getName().substr(1)));
    }
}

}  // namespace

PdfDiviso::PdfDiviso(const QString& sorgente) : d_(std::make_unique<Dati>())
{
    d_->sorgente = sorgente;
    try {
        // Warnings are silenced; errors still throw and are caught below.
        d_->pdf->setSuppressWarnings(true);
        d_->pdf->processFile(QFile::encodeName(sorgente).constData());
        d_->pagine = QPDFPageDocumentHelper(*d_->pdf).getAllPages();
        // Values that are already indirect are kept as they are rather than made into new objects.
        auto indiretto = [this](QPDFObjectHandle v) { return v.isIndirect() ? v : d_->pdf->makeIndirectObject(v); };
        QPDFObjectHandle radice = d_->pdf->getRoot();
        for (const char* k : {"/Metadata", "/OutputIntents", "/Lang", "/ViewerPreferences"})
            if (radice.hasKey(k))
                d_->radice.emplace_back(k, indiretto(radice.getKey(k)));
        QPDFObjectHandle info = d_->pdf->getTrailer().getKey("/Info");
        if (info.isDictionary())
            d_->info = indiretto(info);
    } catch (const std::exception& e) {
        throw Errore(QStringLiteral("Impossibile leggere il documento PDF \"%1\". Dettaglio tecnico: %2")
                         .arg(nativo(sorgente), QString::fromLocal8Bit(e.what())));
    }
}

PdfDiviso::~PdfDiviso() = default;

int PdfDiviso::pagine() const { return int(d_->pagine.size()); }

void PdfDiviso::scrivi(int prima, int quante, const QString& file) const
{
    // The sum is done in size_t so it cannot overflow int. With prima 3 and quante 2 the document
    // needs at least 5 pages, and the message names pages 4-5.
    if (prima < 0 || quante < 1 || size_t(prima) + size_t(quante) > d_->pagine.size())
        throw Errore(QStringLiteral("\"%1\": le pagine %2-%3 non sono nel documento \"%4\" (%5 pagine)")
                         .arg(nativo(file))
                         .arg(prima + 1)
                         .arg(prima + quante)
                         .arg(nativo(d_->sorgente))
                         .arg(pagine()));
    std::shared_ptr<Buffer> testo;
    try {
        QPDF a;
        a.emptyPDF();
        QPDFPageDocumentHelper pagine(a);
        for (int i = prima; i < prima + quante; ++i)
            pagine.addPage(d_->pagine[size_t(i)], false);
        // what makes the document of its kind: its identification and metadata
        for (const auto& [chiave, valore] : d_->radice)
            a.getRoot().replaceKey(chiave, a.copyForeignObject(valore));
        if (d_->info.isInitialized())
            a.getTrailer().replaceKey("/Info", a.copyForeignObject(d_->info));
        // Runs after the pages and entries are copied, since it walks the objects of the new
        // document.
        etichettaSottoinsiemi(a);

        QPDFWriter w(a);
        w.setOutputMemory();
        // streams as the source wrote them: nothing decoded or compressed again
        w.setDecodeLevel(qpdf_dl_none);
        w.setCompressStreams(false);
        w.setObjectStreamMode(qpdf_o_disable);
        // The output's version is never lower than the source's.
        w.setMinimumPDFVersion(d_->pdf->getPDFVersion());
        // The file ID comes from the content instead of from time or chance, so the same pages
        // written again get the same ID.
        w.setDeterministicID(true);
        w.write();
        testo = w.getBufferSharedPointer();
    } catch (const std::exception& e) {
        throw Errore(QStringLiteral("Impossibile copiare le pagine %1-%2 del documento PDF \"%3\". Dettaglio tecnico: %4")
                         .arg(prima + 1)
                         .arg(prima + quante)
                         .arg(nativo(d_->sorgente), QString::fromLocal8Bit(e.what())));
    }
    // The output file is opened only after qpdf has finished, so a qpdf failure throws before
    // anything is written.
    FileUscita f(file);
    f.dispositivo().write(reinterpret_cast<const char*>(testo->getBuffer()), qint64(testo->getSize()));
    f.conferma();
}

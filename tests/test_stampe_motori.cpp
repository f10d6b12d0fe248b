// The same output on both engines: one realistic supply and roll, loaded
// by sorvel-cli into a database file and into a database on a PostgreSQL
// server; every report read back by independent readers (pdftotext,
// openpyxl) must say the same on both, dates of printing aside. The roll
// holds lines tied on every term of the listing's order (surname, first
// name, birth date): they print in the order of the roll file's lines.

#include "Ambiente.h"
#include "EseguiCli.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The working folder of one engine.
struct Postazione {
    QString nome;  // "file" or "server"
    QString dir;
    Uscita cli(const QStringList& arg) const
    {
        qputenv("SORVEL_XFER", dir.toUtf8() + "/xfer/");
        return ::cli(dir, arg);
    }
};

// The date and time of printing are each run's own.
QString senzaDataDiStampa(QString t)
{
    static const QRegularExpression quando(QStringLiteral(R"(\d\d/\d\d/\d{4} \d\d[:.]\d\d([:.]\d\d)?)"));
    t.replace(quando, QStringLiteral("<data e ora>"));
    t.replace(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("<oggi>"));
    return t;
}

QString pdfTesto(const QString& pdf)
{
    const Uscita u = esegui(QStringLiteral("pdftotext"), QDir::currentPath(), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return u.codice == 0 ? senzaDataDiStampa(u.out) : QStringLiteral("<pdftotext non riuscito su %1: %2>").arg(pdf, u.err);
}

QString celle(const QString& xlsx)
{
    const Uscita u = esegui(QStringLiteral(SORVEL_PYTHON), QDir::currentPath(), {QStringLiteral(SORVEL_CELLE_XLSX), xlsx});
    return u.codice == 0 ? senzaDataDiStampa(u.out) : QStringLiteral("<openpyxl non riuscito su %1: %2>").arg(xlsx, u.err);
}

// A roll line as the waste-tax program writes it, its roll code and declared surface changed.
QByteArray conCodice(const QByteArray& riga, int codice, int ruolo)
{
    QByteArray r = riga;
    r.replace(0, 6, QByteArray::number(codice).rightJustified(6, ' '));
    r.replace(92, 6, QByteArray::number(ruolo).rightJustified(6, ' '));
    return r;
}

class StampeDueMotori : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!MotoreProva::suServer())
            return;
        server_ = new Ambiente;  // a database of its own on the server
        file_ = new QTemporaryDir;
        fornitura_ = new QTemporaryDir;
        const QString f = fornitura_->filePath(QStringLiteral("f.txt"));
        ASSERT_EQ(esegui(QStringLiteral(SORVEL_GENERA), fornitura_->path(), {f, QStringLiteral("600")}).codice, 0);
        for (const Postazione& p : postazioni()) {
            QDir(p.dir).mkpath(QStringLiteral("xfer"));
            if (p.nome == QLatin1String("file")) {
                ASSERT_EQ(p.cli({QStringLiteral("init-db")}).codice, 0);
            }
            ASSERT_EQ(p.cli({QStringLiteral("params"), QStringLiteral("--nome"), QStringLiteral("PESARO")}).codice, 0);
            const Uscita u = p.cli({QStringLiteral("import"), f});
            ASSERT_EQ(u.codice, 0) << p.nome.toStdString() << ": " << u.err.toStdString();
        }
        // the roll of the owners, from the file; three more lines of a person
        // with a tax code, roll codes falling, declared surfaces rising
        const QString ruolo = fornitura_->filePath(QStringLiteral("rsutot.txt"));
        ASSERT_EQ(esegui(QStringLiteral(SORVEL_RUOLO), file_->path(), {QStringLiteral("sorvel.mdb"), ruolo}).codice, 0);
        QFile r(ruolo);
        ASSERT_TRUE(r.open(QIODevice::ReadWrite));
        for (QByteArray riga : r.readAll().split('\n')) {
            if (riga.endsWith('\r'))
                riga.chop(1);
            if (gemello_.isEmpty() && !riga.mid(66, 10).trimmed().isEmpty() && !riga.mid(76, 16).trimmed().isEmpty())
                gemello_ = riga;
        }
        ASSERT_FALSE(gemello_.isEmpty());
        r.seek(r.size());
        for (const auto& [codice, superficie] : {std::pair{999003, 7001}, std::pair{999002, 7002}, std::pair{999001, 7003}})
            r.write(conCodice(gemello_, codice, superficie) + "\r\n");
        r.close();
        for (const Postazione& p : postazioni()) {
            const Uscita u = p.cli({QStringLiteral("verify"), ruolo});
            ASSERT_EQ(u.codice, 0) << p.nome.toStdString() << ": " << u.err.toStdString();
        }
        // an owner with several units and a letter: the dossier and the single letter
        Connessione db(file_->filePath(QStringLiteral("sorvel.mdb")), Connessione::Apertura::Esistente);
        Comando c = db.prepara(QStringLiteral(
            "SELECT p.Soggetto, COUNT(*) AS Unita FROM tUnImm5_6 AS p INNER JOIN tRsuTot AS r ON r.Cognome = p.Cognome "
            "AND r.Nome = p.Nome AND r.NData = p.NData WHERE r.Accertabile > 0 GROUP BY p.Soggetto ORDER BY 2 DESC, 1"));
        ASSERT_TRUE(c.passo());
        soggetto_ = QString::number(c.intero(0));
    }
    static void TearDownTestSuite()
    {
        delete server_;
        delete file_;
        delete fornitura_;
        server_ = nullptr;
        file_ = fornitura_ = nullptr;
    }
    void SetUp() override
    {
        if (!MotoreProva::suServer())
            GTEST_SKIP() << "SORVEL_PROVA_PG non impostata: nessun server con cui confrontare le stampe del file";
        ASSERT_NE(server_, nullptr);
    }

    static QList<Postazione> postazioni()
    {
        return {{QStringLiteral("file"), file_->path()}, {QStringLiteral("server"), server_->dir.path()}};
    }

    // Runs the same command on both; the texts of the files it wrote, read back.
    void confronta(const QStringList& comando, const QStringList& uscite)
    {
        QStringList letti[2];
        int i = 0;
        for (const Postazione& p : postazioni()) {
            const Uscita u = p.cli(comando);
            ASSERT_EQ(u.codice, 0) << p.nome.toStdString() << ": " << u.err.toStdString();
            for (const QString& uscita : uscite) {
                const QString f = QDir(p.dir).filePath(uscita);
                if (uscita.endsWith(QLatin1String(".xlsx"))) {
                    letti[i] << celle(f);
                } else if (uscita.endsWith(QLatin1Char('/'))) {
                    for (const QString& pdf : QDir(f).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
                        letti[i] << pdf + QLatin1Char('\n') + pdfTesto(QDir(f).filePath(pdf));
                } else {
                    letti[i] << pdfTesto(f);
                }
            }
            ++i;
        }
        ASSERT_EQ(letti[0].size(), letti[1].size()) << comando.join(QLatin1Char(' ')).toStdString();
        for (qsizetype k = 0; k < letti[0].size(); ++k) {
            EXPECT_FALSE(letti[0][k].trimmed().isEmpty());
            const QStringList a = letti[0][k].split(QLatin1Char('\n')), b = letti[1][k].split(QLatin1Char('\n'));
            for (qsizetype r = 0; r < std::max(a.size(), b.size()); ++r)
                ASSERT_EQ(a.value(r), b.value(r)) << comando.join(QLatin1Char(' ')).toStdString() << ", " << uscite.value(k).toStdString()
                                                  << ", riga " << r + 1 << " (file, server)";
        }
    }

    static Ambiente* server_;
    static QTemporaryDir *file_, *fornitura_;
    static QByteArray gemello_;
    static QString soggetto_;
};

Ambiente* StampeDueMotori::server_ = nullptr;
QTemporaryDir* StampeDueMotori::file_ = nullptr;
QTemporaryDir* StampeDueMotori::fornitura_ = nullptr;
QByteArray StampeDueMotori::gemello_;
QString StampeDueMotori::soggetto_;

}  // namespace

TEST_F(StampeDueMotori, ElencoDeiProprietari)
{
    confronta({QStringLiteral("report"), QStringLiteral("owners"), QStringLiteral("--pdf"), QStringLiteral("o.pdf")},
              {QStringLiteral("o.pdf")});
}

TEST_F(StampeDueMotori, ProspettoDiUnProprietario)
{
    confronta({QStringLiteral("report"), QStringLiteral("dossier"), soggetto_, QStringLiteral("--pdf"), QStringLiteral("d.pdf")},
              {QStringLiteral("d.pdf")});
    confronta({QStringLiteral("report"), QStringLiteral("dossier"), soggetto_, QStringLiteral("--ruolo"), QStringLiteral("90"),
               QStringLiteral("--pdf"), QStringLiteral("d.pdf")},
              {QStringLiteral("d.pdf")});
}

TEST_F(StampeDueMotori, TabulatoEFoglioDiCalcolo)
{
    confronta({QStringLiteral("report"), QStringLiteral("listing"), QStringLiteral("--pdf"), QStringLiteral("t.pdf"),
               QStringLiteral("--xlsx"), QStringLiteral("t.xlsx")},
              {QStringLiteral("t.pdf"), QStringLiteral("t.xlsx")});
    // the taxpayer's four roll lines, tied on surname, first name and birth
    // date, in the roll file's order: declared surfaces 7001, 7002, 7003 after the first
    for (const Postazione& p : postazioni()) {
        const QString codFisc = QString::fromLatin1(gemello_.mid(76, 16)).trimmed();
        QList<QMap<QString, QString>> righe;  // the rows of the taxpayer, by column
        QMap<QString, QMap<QString, QString>> foglio;
        QStringList ordine;
        for (const QString& r : celle(QDir(p.dir).filePath(QStringLiteral("t.xlsx"))).split(QLatin1Char('\n'))) {
            const QString cella = r.section(QLatin1Char('\t'), 0, 0);
            const qsizetype cifra = cella.indexOf(QRegularExpression(QStringLiteral("\\d")));
            if (cifra <= 0)
                continue;
            const QString riga = cella.mid(cifra);
            if (!foglio.contains(riga))
                ordine << riga;
            foglio[riga][cella.left(cifra)] = r.section(QLatin1Char('\t'), 2, 2);
        }
        for (const QString& riga : ordine)
            if (foglio[riga].values().contains(codFisc))
                righe << foglio[riga];
        ASSERT_EQ(righe.size(), 4) << p.nome.toStdString();
        const QString colonna = righe.last().key(QStringLiteral("7003"));
        ASSERT_FALSE(colonna.isEmpty()) << p.nome.toStdString();
        QStringList dichiarate;
        for (const auto& r : righe)
            dichiarate << r.value(colonna);
        EXPECT_EQ(dichiarate.mid(1), (QStringList{QStringLiteral("7001"), QStringLiteral("7002"), QStringLiteral("7003")}))
            << p.nome.toStdString();
    }
}

TEST_F(StampeDueMotori, LettereUnaPerFile)
{
    confronta({QStringLiteral("report"), QStringLiteral("letters"), QStringLiteral("--pdf"), QStringLiteral("l.pdf"),
               QStringLiteral("--split"), QStringLiteral("lettere")},
              {QStringLiteral("l.pdf"), QStringLiteral("lettere/")});
}

TEST_F(StampeDueMotori, LetteraDiUnProprietario)
{
    confronta({QStringLiteral("report"), QStringLiteral("letter"), soggetto_, QStringLiteral("--pdf"), QStringLiteral("u.pdf")},
              {QStringLiteral("u.pdf")});
}

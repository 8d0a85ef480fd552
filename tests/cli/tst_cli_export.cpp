#include "catalogue_codec.h"
#include "cli_support.h"
#include "export_formats.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <sys/stat.h>
#include <unistd.h>

// mirelda export: each format, where it may write, and back through import.
class TestCliExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { FillCliFolder(m_dir); }

    void exportFormats()
    {
        auto s = State::create();
        QVERIFY(Catalogue::parseCatalogue(ReadFileBytes(Sample), *s).result ==
                Catalogue::ParseResult::Loaded);

        Run r = mirelda({"export"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, Export::ToCsv(*s, Csv::Encoding::Utf8));

        r = mirelda({"export", "--encoding", "gb18030", "--output", "list.csv"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(ReadFileBytes(path(QStringLiteral("list.csv"))),
                 Export::ToCsv(*s, Csv::Encoding::Gb18030));

        r = mirelda({"export", "--format", "json", "Anime.ini"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 3);

        r = mirelda({"export", "--format", "html"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, Export::ToHtml(*s, QStringLiteral("Anime.ini")));
    }

    void exportSaysWhatIsLeftOut()
    {
        QByteArray bytes = "\"2003-12-24\"\r\n";
        for (int i = 1; i <= 5001; ++i)
            bytes += "1,\"a\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
        QTemporaryDir big;
        WriteFileBytes(big.filePath(QStringLiteral("Anime.ini")), bytes);
        const Run r = mirelda({"export", "--format", "json", big.path()}, m_dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 5000);
        QVERIFY2(r.err.contains(QStringLiteral("只导出了前 5000 条记录")), qPrintable(r.err));
        const Run c = mirelda({"check", big.path()}, m_dir.path());
        QCOMPARE(c.code, 1);
        QVERIFY2(c.err.contains(QStringLiteral("第 5002 行第 1 列")), qPrintable(c.err));
    }

    // Export to CSV, import replacing into an empty folder: what saving the
    // original gives, with the day of the import.
    void roundTripThroughTheProgram()
    {
        QTemporaryDir target;
        const QDate day = QDate::currentDate();
        Run r =
            mirelda({"export", "--output", path(QStringLiteral("trip.csv")), Sample}, m_dir.path());
        QCOMPARE(r.code, 0);
        r = mirelda(
            {"import", "--mode", "replace", path(QStringLiteral("trip.csv")), target.path()},
            m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(QString::fromUtf8(r.out).contains(QStringLiteral("导入 3 条记录")),
                 r.out.constData());

        auto s = State::create();
        Catalogue::parseCatalogue(ReadFileBytes(Sample), *s);
        const QByteArray saved = ReadFileBytes(target.filePath(QStringLiteral("Anime.ini")));
        QVERIFY(saved == Catalogue::serialiseCatalogue(*s, day) ||
                saved == Catalogue::serialiseCatalogue(*s, QDate::currentDate()));
    }

    // An export never lands on the catalogue through a link, nor replaces a
    // named pipe; the command line says why and writes nothing.
    void exportRefusesWhatItMustNotReplace()
    {
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), ReadFileBytes(Sample));
        QCOMPARE(::symlink("Anime.ini", QFile::encodeName(dir.filePath("shelf.csv")).constData()),
                 0);
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.csv")).constData(), 0600), 0);
        for (const char* target : {"shelf.csv", "pipe.csv"}) {
            const Run r = mirelda({"export", "--output", QString::fromUtf8(target)}, dir.path());
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.contains(QStringLiteral("--output 不能是“%1”").arg(target)),
                     qPrintable(r.err));
        }
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini"))), ReadFileBytes(Sample));
        QVERIFY(QFileInfo(dir.filePath("shelf.csv")).isSymLink());
        QVERIFY(!QFileInfo(dir.filePath("pipe.csv")).isFile());
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"Anime.ini", "pipe.csv", "shelf.csv"}));
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"

#include "bench_data.h"
#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "code_page_reference.h"
#include "export_formats.h"
#include "file_support.h"
#include "import.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

Q_DECLARE_METATYPE(Csv::Encoding)

namespace {

const QDate Today(2026, 12, 13);

} // namespace

// The command line's whole import: the lock, the catalogue read and saved
// with its backup, nothing written on any refusal.
class TestImportFile : public QObject
{
    Q_OBJECT

private slots:
    void appendKeepsExistingRecordsFirst()
    {
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("Anime.ini"),
                       ReferenceGbk(QStringLiteral(
                           "\"2003-12-24\"\r\n1,\"旧\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n")));
        WriteFileBytes(dir.filePath("in.csv"), "片名,位置\r\n新,A-1\r\n");
        CatalogueWriter writer;
        ImportErrors errors;
        ImportSummary summary;
        QVERIFY2(ImportCsvFile(
                     {dir.filePath("in.csv"), {}, ImportMode::Append, false, dir.path(), Today},
                     writer, &errors, &summary),
                 qPrintable(errors.text()));
        QCOMPARE(summary.added, 1);
        QCOMPARE(summary.total, 2);
        // Saved grouped by location, as the program saves.
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")),
                 ReferenceGbk(QStringLiteral(
                     "\"2026-12-13\"\r\n1,\"新\",\"\",0,\"\",\"\",\"A-1\",\"\",\"\",0\r\n"
                     "2,\"旧\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n")));
        QVERIFY(ReadFileBytes(dir.filePath("Backup.txt")).contains("2003-12-24"));
    }

    // A catalogue re-saved as UTF-8 takes an append and is written back in
    // the code page.
    void appendToUtf8Catalogue()
    {
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("Anime.ini"),
                       TestData(QStringLiteral("anime_two_records_utf8_bom.ini")));
        WriteFileBytes(dir.filePath("in.csv"), "片名\r\n示例片名乙\r\n新\r\n");
        CatalogueWriter writer;
        ImportErrors errors;
        ImportSummary summary;
        QVERIFY2(ImportCsvFile(
                     {dir.filePath("in.csv"), {}, ImportMode::Append, false, dir.path(), Today},
                     writer, &errors, &summary),
                 qPrintable(errors.text()));
        QCOMPARE(summary.skippedDuplicates, 1);
        auto s = State::create();
        QVERIFY(Catalogue::parseCatalogue(TestData(QStringLiteral("anime_two_records.ini")), *s)
                    .result == Catalogue::ParseResult::Loaded);
        ImportError error;
        QVERIFY(ApplyImport(*s, CheckCsvBytes("片名\r\n新\r\n"), ImportMode::Append, false,
                            &summary, &error));
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")),
                 Catalogue::serialiseCatalogue(*s, Today));
    }

    // Each refusal leaves both files as they were and writes no backup.
    void refusedImportWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<ImportMode>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("textPart");

        const QByteArray good = "\"2003-12-24\"\r\n1,\"a\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
        QTest::newRow("held by a running program")
            << good << QByteArray("片名\r\nx\r\n") << true << ImportMode::Replace
            << QStringLiteral("Anime.ini") << QStringLiteral("正由运行中的 Mirelda 打开");
        QTest::newRow("bad value")
            << good << QByteArray("片名,碟数\r\nx,1\r\ny,100\r\n") << false << ImportMode::Replace
            << QStringLiteral("in.csv") << QStringLiteral("in.csv：第 3 行 B 列（碟数）：碟数");
        QTest::newRow("quote never closed")
            << good << QByteArray("片名\r\n\"x\r\n") << false << ImportMode::Append
            << QStringLiteral("in.csv") << QStringLiteral("in.csv：第 2 行 A 列（片名）：");
        QTest::newRow("no such file")
            << good << QByteArray("<none>") << false << ImportMode::Append
            << QStringLiteral("in.csv") << QStringLiteral("in.csv：找不到文件");
        QTest::newRow("a hundred thousand rows")
            << good << "片名\r\n" + QByteArray(100000, 'x').replace("x", "x\r\n") << false
            << ImportMode::Replace << QStringLiteral("in.csv")
            << QStringLiteral("in.csv：第 5002 行：记录太多");
        QByteArray full = "片名\r\n";
        for (int i = 0; i < State::MaxRecords; ++i)
            full += "y" + QByteArray::number(i) + "\r\n";
        QTest::newRow("appending past the limit")
            << good << full << false << ImportMode::Append << QStringLiteral("in.csv")
            << QStringLiteral("in.csv：第 5001 行：记录太多");
        QTest::newRow("appending to a damaged catalogue")
            << QByteArray("\"2003-12-24\"\r\n1,\"a") << QByteArray("片名\r\nx\r\n") << false
            << ImportMode::Append << QStringLiteral("Anime.ini")
            << QStringLiteral("第 2 行第 3 列（字节偏移 16）");
    }
    void refusedImportWritesNothing()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QByteArray, csv);
        QFETCH(bool, locked);
        QFETCH(ImportMode, mode);
        QFETCH(QString, file);
        QFETCH(QString, textPart);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("Anime.ini"), catalogue);
        if (csv != "<none>")
            WriteFileBytes(dir.filePath("in.csv"), csv);
        QLockFile lock(dir.filePath("Anime.ini.lock"));
        if (locked)
            QVERIFY(lock.tryLock(0));

        CatalogueWriter writer;
        ImportErrors errors;
        const ImportRequest request{dir.filePath("in.csv"), {}, mode, false, dir.path(), Today};
        QVERIFY(!ImportCsvFile(request, writer, &errors));
        QCOMPARE(errors.shown.size(), 1);
        QCOMPARE(errors.shown.first().file, dir.filePath(file));
        QVERIFY2(errors.text().contains(textPart), qPrintable(errors.text()));
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")), catalogue);
        QVERIFY(!QFile::exists(dir.filePath("Backup.txt")));
        if (locked) {
            // Once the program lets go, the same import goes through.
            lock.unlock();
            ImportErrors again;
            QVERIFY2(ImportCsvFile(request, writer, &again), qPrintable(again.text()));
            QCOMPARE(ReadFileBytes(dir.filePath("Backup.txt")), catalogue);
        }
    }

    // An import that leaves the records as they were writes neither file:
    // Backup.txt may be the only copy of an older state.
    void importOfNothingNewWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<ImportMode>("mode");
        QTest::newRow("header only") << QByteArray("片名,位置\r\n") << ImportMode::Append;
        QTest::newRow("blank rows only")
            << QByteArray("片名\r\n,\r\n\" \"\r\n") << ImportMode::Append;
        QTest::newRow("every record a duplicate")
            << QByteArray("片名,碟数,位置\r\n旧,1,B\r\n旧,5,A-1\r\n") << ImportMode::Append;
        QTest::newRow("replaced by the same records")
            << QByteArray("片名,碟数,位置\r\n旧,1,B\r\n") << ImportMode::Replace;
    }
    void importOfNothingNewWritesNothing()
    {
        QFETCH(QByteArray, csv);
        QFETCH(ImportMode, mode);
        QTemporaryDir dir;
        const QByteArray catalogue = ReferenceGbk(
            QStringLiteral("\"2003-12-24\"\r\n1,\"旧\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n"));
        WriteFileBytes(dir.filePath("Anime.ini"), catalogue);
        WriteFileBytes(dir.filePath("Backup.txt"), "the only copy of last year");
        WriteFileBytes(dir.filePath("in.csv"), csv);
        CatalogueWriter writer;
        ImportErrors errors;
        ImportSummary summary;
        QVERIFY2(ImportCsvFile({dir.filePath("in.csv"), {}, mode, false, dir.path(), Today}, writer,
                               &errors, &summary),
                 qPrintable(errors.text()));
        QCOMPARE(summary.total, 1);
        QVERIFY2(summary.text().contains(QStringLiteral("碟库未改动")), qPrintable(summary.text()));
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")), catalogue);
        QCOMPARE(ReadFileBytes(dir.filePath("Backup.txt")),
                 QByteArray("the only copy of last year"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Anime.ini", "Backup.txt", "in.csv"}));

        // One record more is a change, saved with its backup.
        WriteFileBytes(dir.filePath("in.csv"), "片名\r\n新\r\n");
        QVERIFY(ImportCsvFile(
            {dir.filePath("in.csv"), {}, ImportMode::Append, false, dir.path(), Today}, writer,
            &errors, &summary));
        QVERIFY(!summary.text().contains(QStringLiteral("碟库未改动")));
        QCOMPARE(ReadFileBytes(dir.filePath("Backup.txt")), catalogue);
    }

    // Export to CSV, then import replacing into an empty folder, the encoding
    // given or found: the file that saving the original gives, byte for byte.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<Csv::Encoding>("encoding");
        QTest::newRow("5000 records, UTF-8")
            << BenchData::fullCatalogueBytes() << Csv::Encoding::Utf8;
        QTest::newRow("5000 records, GB18030")
            << BenchData::fullCatalogueBytes() << Csv::Encoding::Gb18030;
        const QStringList samples =
            QDir(QStringLiteral(MIRELDA_TESTDATA)).entryList({QStringLiteral("*.ini")});
        QVERIFY(!samples.isEmpty());
        for (const QString& name : samples)
            QTest::newRow(qPrintable(name)) << TestData(name) << Csv::Encoding::Utf8;
        QTest::newRow("empty catalogue") << QByteArray("0\r\n") << Csv::Encoding::Utf8;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(Csv::Encoding, encoding);
        auto original = State::create();
        QVERIFY(Catalogue::parseCatalogue(catalogue, *original).result !=
                Catalogue::ParseResult::Damaged);
        const QByteArray expected = Catalogue::serialiseCatalogue(*original, Today);

        for (const std::optional<Csv::Encoding> given :
             {std::optional(encoding), std::optional<Csv::Encoding>()}) {
            QTemporaryDir dir;
            WriteFileBytes(dir.filePath("list.csv"), Export::ToCsv(*original, encoding));
            CatalogueWriter writer;
            ImportErrors errors;
            QVERIFY2(ImportCsvFile({dir.filePath("list.csv"),
                                    {given},
                                    ImportMode::Replace,
                                    false,
                                    dir.path(),
                                    Today},
                                   writer, &errors),
                     qPrintable(errors.text()));
            QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")), expected);
            QVERIFY(!QFile::exists(dir.filePath("Backup.txt"))); // no catalogue to keep
        }
    }
};

QTEST_GUILESS_MAIN(TestImportFile)
#include "tst_import_file.moc"

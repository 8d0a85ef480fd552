/*
 * Runs the built program's export command and compares its output with what the library's
 * exporters and readers give for the same sample catalogue. Each slot parses the sample in-process
 * into a State to get the expected bytes or rows, starts the program through mirelda(), and checks
 * exit status, standard output and standard error. Slots that need their own catalogue or targets
 * use a fresh QTemporaryDir, so m_dir's Anime.ini stays the sample FillCliFolder put there.
 */
#include "catalogue_codec.h"
#include "catalogue_writer.h"
#include "cli_support.h"
#include "export_formats.h"
#include "spreadsheet_columns.h"
#include "workbook_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
        // The expected output comes from the export functions applied to the sample parsed here,
        // so the test covers only the command-line path.
        auto s = State::create();
        QVERIFY(Catalogue::parseCatalogue(ReadFileBytes(Sample), *s).result ==
                Catalogue::ParseResult::Loaded);

        // With no catalogue argument the program reads Anime.ini in its working folder, and with
        // no options it writes UTF-8 CSV to standard output.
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
        // Three objects, one per record in the sample.
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 3);

        r = mirelda({"export", "--format", "html"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, Export::ToHtml(*s, QStringLiteral("Anime.ini")));
    }

    // A workbook to a file or down a pipe; a value too long for one cell
    // goes on to the right, and standard error says so.
    void exportWorkbook()
    {
        auto s = State::create();
        QVERIFY(Catalogue::parseCatalogue(ReadFileBytes(Sample), *s).result ==
                Catalogue::ParseResult::Loaded);
        // The expected sheet is the header row, then each slot's fields from Title to Waiting,
        // with CRLF inside a value compared as LF.
        QList<QStringList> expected{CsvColumns::Chinese()};
        for (int slot = 1; slot <= s->RecCount; ++slot) {
            QStringList row;
            for (int field = Field::Title; field <= Field::Waiting; ++field)
                row << s->at(field, slot)
                           .text()
                           .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            expected << row;
        }

        Run r = mirelda({"export", "--format", "xlsx", "--output", "list.xlsx"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        Workbook::Sheet sheet;
        QString error;
        QVERIFY2(Workbook::read(path(QStringLiteral("list.xlsx")), &sheet, &error),
                 qPrintable(error));
        QCOMPARE(sheet.rows, expected);

        // The format name matches without regard to case, and with no --output the workbook goes
        // down standard output, a pipe here, so it is read back from r.out.
        r = mirelda({"export", "--format", "XLSX"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(Workbook::readBytes(r.out, &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.rows, expected);

        QTemporaryDir dir;
        // 40000 characters exceed Excel's 32767 per cell, so 7233 must spill over. The catalogue
        // goes in its own folder so m_dir's sample is left as it is.
        s->at(Field::Synopsis, 2) = Cell(QString(40000, u'长'));
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")),
                       Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)));
        r = mirelda({"export", "--format", "xlsx", "--output", "list.xlsx"}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(QStringLiteral("mirelda：注意：简介长于 Excel 一格能放的 32767 "
                                               "个字，超出的部分接在最右边的“简介（续）”列里：《")),
                 qPrintable(r.err));
        // Slot 2 is sheet row 3 because the header takes row 1.
        QVERIFY2(r.err.contains(QStringLiteral("（第 3 行，40000 字）")), qPrintable(r.err));
        QVERIFY2(Workbook::read(dir.filePath(QStringLiteral("list.xlsx")), &sheet, &error),
                 qPrintable(error));
        // Row index 2 is slot 2. The synopsis cell at index 6 joined with the continuation at
        // index 9 must give back the whole value, with nothing lost or repeated at the split.
        QCOMPARE(sheet.rows.value(2).value(6) + sheet.rows.value(2).value(9),
                 QString(40000, u'长'));
    }

    // A workbook's bytes would only garble a terminal: refused before the
    // catalogue is opened, while a CSV still shows there.
    void noWorkbookOnATerminal()
    {
#ifdef Q_OS_WIN
        QSKIP("No pseudo-terminal a test can open on Windows");
#else
        // A pseudo-terminal pair: the child writes to the device that ptsname names and the test
        // reads the master. O_NOCTTY keeps the master from becoming this process's controlling
        // terminal.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0);
        QCOMPARE(::grantpt(terminal), 0);
        QCOMPARE(::unlockpt(terminal), 0);
        const QString screen = QString::fromLocal8Bit(::ptsname(terminal));
        const auto onTerminal = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(m_dir.path());
            p.setStandardOutputFile(screen);
            p.start(QStringLiteral(MIRELDA_PATH), args);
            p.waitForFinished(60000);
            // The master is read after the child has ended, non-blocking, so the loop stops once
            // it is drained instead of waiting. Standard error stays a pipe and is added to what
            // was shown.
            QByteArray shown;
            ::fcntl(terminal, F_SETFL, O_NONBLOCK);
            char buf[4096];
            for (ssize_t n; (n = ::read(terminal, buf, sizeof buf)) > 0;)
                shown.append(buf, n);
            return std::make_pair(p.exitCode(), shown + p.readAllStandardError());
        };
        const auto [code, shown] = onTerminal({"export", "--format", "xlsx"});
        QCOMPARE(code, 2);
        QVERIFY2(QString::fromUtf8(shown).contains(
                     QStringLiteral("Excel 工作簿不能显示在终端上：请用 --output")),
                 shown.constData());
        // An xlsx file is a ZIP archive, whose entries begin with "PK", so its absence shows that
        // no workbook bytes reached the terminal.
        QVERIFY(!shown.contains("PK"));
        const auto [csvCode, csv] = onTerminal({"export", "--format", "csv"});
        QCOMPARE(csvCode, 0);
        QVERIFY2(QString::fromUtf8(csv).contains(QStringLiteral("片名,载体")), csv.constData());
        ::close(terminal);
#endif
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
        // The day before the runs and the day after them are both accepted, so the test holds if
        // midnight passes during the import.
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
        // Byte equality with a fresh save of the sample shows that every field survived the trip
        // through CSV.
        QVERIFY(saved == Catalogue::serialiseCatalogue(*s, day) ||
                saved == Catalogue::serialiseCatalogue(*s, QDate::currentDate()));
    }

    // An export never lands on the catalogue through a link, nor replaces a
    // named pipe; the command line says why and writes nothing.
    void exportRefusesWhatItMustNotReplace()
    {
        QTemporaryDir dir;
#ifdef Q_OS_WIN
        QSKIP("No symbolic link or named pipe a test can make on Windows");
#else
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), ReadFileBytes(Sample));
        // shelf.csv links to the catalogue, so following it would overwrite Anime.ini. pipe.csv is
        // a FIFO, and opening it for writing blocks until a reader comes.
        QCOMPARE(::symlink("Anime.ini", QFile::encodeName(dir.filePath("shelf.csv")).constData()),
                 0);
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.csv")).constData(), 0600), 0);
        for (const char* target : {"shelf.csv", "pipe.csv"}) {
            const Run r = mirelda({"export", "--output", QString::fromUtf8(target)}, dir.path());
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.contains(QStringLiteral("--output 不能是“%1”").arg(target)),
                     qPrintable(r.err));
        }
        // The catalogue, the link and the pipe must be as before. The listing includes System and
        // Hidden entries so that pipes and dot files count, and it must show nothing left behind.
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini"))), ReadFileBytes(Sample));
        QVERIFY(QFileInfo(dir.filePath("shelf.csv")).isSymLink());
        QVERIFY(!QFileInfo(dir.filePath("pipe.csv")).isFile());
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"Anime.ini", "pipe.csv", "shelf.csv"}));
#endif
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"

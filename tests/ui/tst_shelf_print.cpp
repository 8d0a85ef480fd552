/*
 * Prints the shelf list to a temporary PDF and reads it back with the poppler tools pdfinfo and
 * pdftotext, so the checks work on page counts and on the text as laid out. Each test builds a
 * state from generated records, makes an A4 PDF printer through pdfPrinter and has ShelfPrint
 * print or lay out the list. The checks cover grouping by place with totals on the last page,
 * headers repeated on every page, the printer's page range, a progress callback that can stop
 * printing, what the header shows of the catalogue path, and the empty catalogue. The single file
 * path is shared by every test, and cleanup deletes the file after each one.
 */
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "shelf_print.h"

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

// The printed shelf list, printed to a PDF file and read back as text.
class TestShelfPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The one output file in the temporary folder, reused by every test.
    QString m_pdf;

    static QString run(const QString& tool, const QStringList& args)
    {
        // Waits up to 60 seconds; on a timeout or a non-zero exit the marker "<tool failed>" is
        // returned instead of output, so a later contains() check fails and prints it.
        QProcess p;
        p.start(tool, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("<%1 failed>").arg(tool);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int pdfPages() const
    {
        // pdfinfo prints a "Pages:" line; the number after those six characters is the count, and
        // -1 means no such line was found.
        const QString info = run(QStringLiteral("pdfinfo"), {m_pdf});
        for (const QString& line : info.split(u'\n'))
            if (line.startsWith(QStringLiteral("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
    QString pageText(int page) const
    {
        // -f and -l limit the text to one page, "-" sends it to standard output, and -layout keeps
        // columns side by side so the tests' regexes can match cells separated by spaces.
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), m_pdf, QStringLiteral("-")});
    }
    QString allText() const
    {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
    }

    std::unique_ptr<QPrinter> pdfPrinter()
    {
        // Each call makes a new printer writing to the same file, as a PDF on A4 with 12 mm
        // margins.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdf);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        return printer;
    }

    // n records at one place, titles numbered.
    static QList<Rec> shelf(int n, const QString& place)
    {
        // Every record carries 2 in its third value and "DVD-9" as its second, so 150 records
        // total 300 and each printed row shows "DVD-9" once; codes run "place-1" to "place-n".
        QList<Rec> recs;
        for (int i = 1; i <= n; ++i)
            recs.append({QStringLiteral("片名%1").arg(i), QStringLiteral("DVD-9"), 2,
                         QStringLiteral("冒险"), QStringLiteral("★★★"), place, QString(),
                         QStringLiteral("%1-%2").arg(place).arg(i), 0});
        return recs;
    }

private slots:
    void initTestCase()
    {
        setupApplication(*qApp);
        // The tests need the temporary folder and both poppler tools; without them they stop here
        // with a message.
        QVERIFY(m_dir.isValid());
        m_pdf = m_dir.filePath(QStringLiteral("list.pdf"));
        for (const char* tool : {"pdftotext", "pdfinfo"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     "needs poppler-utils (scripts/test.sh installs it)");
    }
    // Removing the file keeps one test's pages from being read by the next.
    void cleanup() { QFile::remove(m_pdf); }

    // Every place on its own pages in the file's group order, the totals
    // adding up, a long title wrapped and the short columns whole.
    void printsTheShelfListToPdf()
    {
        const QString longTitle =
            QStringLiteral("转生成为了只有乙女游戏破灭Flag的邪恶大小姐 第二季 ～"
                           "这一次一定要平安度过学园生活并且避开所有的破灭结局～ 完全版");
        // Three records at B, at A-1 and with no place; the long title's record holds 12 in its
        // third value.
        QList<Rec> recs = {
            {QStringLiteral("夜空"), QStringLiteral("DVD-5"), 1, QStringLiteral("科幻"),
             QStringLiteral("★"), QStringLiteral("B"), QString(), QStringLiteral("B-017"), 1},
            {longTitle, QStringLiteral("CDROM"), 12, QStringLiteral("魔法少女/治愈"),
             QStringLiteral("★★★★"), QStringLiteral("A-1"), QString(),
             QStringLiteral("A-1-126~135"), 0},
            {QStringLiteral("待整理的片"), QString(), 3, QString(), QString(), QString(), QString(),
             QStringLiteral("临时盒"), 0},
        };
        auto s = StateWith(recs);
        ShelfPrint print(*s, QStringLiteral("测试碟库/Anime.ini"));
        const auto printer = pdfPrinter();
        // print returns the page count, which must equal what pdfinfo finds; one page per place.
        QCOMPARE(print.print(printer.get()), 3);
        QCOMPARE(pdfPages(), 3);

        const QStringList places = {QStringLiteral("位置 A-1"), QStringLiteral("位置 B"),
                                    QStringLiteral("未定位置")};
        // Pages follow the group order A-1, B, then records with no place, each headed by the
        // catalogue path and "page n of 3".
        for (int page = 1; page <= 3; ++page) {
            const QString text = pageText(page);
            QVERIFY2(text.contains(QStringLiteral("碟片清单 — 测试碟库/Anime.ini")),
                     qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("第 %1 页，共 3 页").arg(page)));
            QVERIFY(text.contains(places[page - 1]));
        }
        const QString first = pageText(1);
        // The short columns of the long title's row stand on its first line.
        const QString row = first.split(u'\n').filter(QStringLiteral("A-1-126~135")).value(0);
        for (const QString& cell : {QStringLiteral("CDROM"), QStringLiteral("12"),
                                    QStringLiteral("魔法少女/治愈"), QStringLiteral("★★★★")})
            QVERIFY2(row.contains(cell), qPrintable(row));
        QVERIFY(row.contains(longTitle.left(10)));
        QVERIFY2(!row.contains(longTitle.right(6)), "the title wraps");
        QVERIFY(first.contains(longTitle.right(6)));

        const QString last = pageText(3);
        // The totals are patterns with " +" for any run of spaces; A-2 is listed with zeros though
        // no record is there, and the grand total is 3 records and 1 + 12 + 3 = 16.
        for (const QString& total :
             {QStringLiteral("A-1 +1 +12"), QStringLiteral("A-2 +0 +0"), QStringLiteral("B +1 +1"),
              QStringLiteral("未定位置 +1 +3"), QStringLiteral("全部 +3 +16")})
            QVERIFY2(last.contains(QRegularExpression(total)), qPrintable(total + u'\n' + last));
        QVERIFY(last.contains(QStringLiteral("待整理的片")));
    }

    // A long location runs over several pages; each page repeats the column
    // headers and names the place.
    void columnHeadersOnEveryPage()
    {
        auto s = StateWith(shelf(150, QStringLiteral("C")));
        ShelfPrint print(*s, QStringLiteral("Anime.ini"));
        const auto printer = pdfPrinter();
        const int pages = print.print(printer.get());
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // The count print reports must match the pages actually written.
        QCOMPARE(pdfPages(), pages);
        int rows = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pageText(page);
            QVERIFY(text.contains(QRegularExpression(QStringLiteral("碟号 +片名 +载体"))));
            QVERIFY(
                text.contains(QRegularExpression(QStringLiteral("位置 C\\s+第 %1 页").arg(page))));
            // Each printed row shows "DVD-9" once, so the per-page counts add up to the records
            // printed.
            rows += int(text.count(QStringLiteral("DVD-9")));
        }
        // Every record once, none lost at a page break.
        QCOMPARE(rows, 150);
        const QString all = allText();
        // The trailing space keeps "片名1" from matching "片名10" and the like.
        QVERIFY(all.contains(QStringLiteral("片名1 ")));
        QVERIFY(all.contains(QStringLiteral("片名150")));
        QVERIFY(all.contains(QRegularExpression(QStringLiteral("150 条记录 +300 +碟"))));
    }

    void pageRangeOfThePrinter()
    {
        auto s = StateWith(shelf(150, QStringLiteral("D")));
        ShelfPrint print(*s, QStringLiteral("Anime.ini"));
        const auto printer = pdfPrinter();
        printer->setPrintRange(QPrinter::PageRange);
        // Only pages 2 and 3 are printed; the PDF then has two pages, its first being the list's
        // page 2.
        printer->setFromTo(2, 3);
        QCOMPARE(print.print(printer.get()), 2);
        QCOMPARE(pdfPages(), 2);
        QVERIFY(pageText(1).contains(QStringLiteral("第 2 页")));
    }

    // The progress dialog's count, and its cancel button stopping the pages.
    void progressCountsPagesAndCancelStops()
    {
        auto s = StateWith(shelf(150, QStringLiteral("B")));
        ShelfPrint print(*s, QStringLiteral("Anime.ini"));
        const auto printer = pdfPrinter();
        QList<int> done;
        int total = 0;
        // The callback records each finished page and the total, returning d < 2: it lets page 1
        // continue and stops after page 2, so print reports 2 pages.
        QCOMPARE(print.print(printer.get(),
                             [&](int d, int t) {
                                 done << d;
                                 total = t;
                                 return d < 2;
                             }),
                 2);
        QCOMPARE(done, QList<int>({1, 2}));
        // The total is that of the whole list, not of the pages printed.
        QVERIFY(total >= 3);
        QCOMPARE(pdfPages(), 2);
    }

    // The header names the catalogue by its folder and file, never the
    // user's home; the full path is printed once, after the totals, and only
    // when it fits the line.
    void headerNamesTheFolderAndTheFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pathFits");
        // Both paths lie under a home folder with a name that must not appear in the header.
        const QString home = QStringLiteral("/home/someone/藏品");
        QTest::newRow("short path") << home + QStringLiteral("/动画收藏/Anime.ini") << true;
        // Repeating the folder name 30 times makes the path too long for one line.
        QTest::newRow("too long for a line")
            << home + QStringLiteral("/很长的文件夹名").repeated(30) +
                   QStringLiteral("/动画收藏/Anime.ini")
            << false;
    }
    void headerNamesTheFolderAndTheFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, pathFits);
        // Three pages, the last with room to spare.
        auto s = StateWith(shelf(120, QStringLiteral("B")));
        ShelfPrint print(*s, path);
        const auto printer = pdfPrinter();
        const int pages = print.print(printer.get());
        QVERIFY(pages >= 3);
        for (int page = 1; page <= pages; ++page) {
            // The header is the first layout line of the page holding the list's title.
            const QString header =
                pageText(page).split(u'\n').filter(QStringLiteral("碟片清单")).value(0);
            QVERIFY2(header.contains(QStringLiteral("碟片清单 — 动画收藏/Anime.ini")),
                     qPrintable(header));
            QVERIFY2(!header.contains(QStringLiteral("someone")), qPrintable(header));
        }
        const QString all = allText();
        // The full path appears once in the whole PDF when it fits and not at all otherwise.
        QCOMPARE(all.count(QStringLiteral("/home/someone")), pathFits ? 1 : 0);
        QVERIFY(pageText(pages).contains(QRegularExpression(QStringLiteral("全部 +120 +240"))));
        if (pathFits)
            QVERIFY(pageText(pages).contains(path));
    }

    void emptyCatalogue()
    {
        // No records still give one page with an empty-catalogue line and zero totals.
        auto s = StateWith({});
        ShelfPrint print(*s, QStringLiteral("Anime.ini"));
        const auto printer = pdfPrinter();
        QCOMPARE(print.print(printer.get()), 1);
        const QString text = pageText(1);
        QVERIFY(text.contains(QStringLiteral("碟库中没有记录。")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("全部 +0 +0"))));
    }

    // What keeps a full catalogue on few sheets: a row per record on one
    // line at most places, so some fifty rows to an A4 page.
    void fullCatalogueOnFewPages()
    {
        QList<Rec> recs;
        const QString places[] = {"A-1", "A-2", "B", "C", "D", ""};
        for (int i = 0; i < State::MaxRecords; ++i)
            recs.append({QStringLiteral("机动战士高达 第%1部 剧场版").arg(i),
                         QStringLiteral("DVD-9"), i % 100, QStringLiteral("科幻/机战"),
                         QStringLiteral("★★★★"), places[i % 6], QString(),
                         QStringLiteral("A-1-%1~%2").arg(i).arg(i + 9), i % 2});
        auto s = StateWith(recs);
        ShelfPrint print(*s, QStringLiteral("Anime.ini"));
        const auto printer = pdfPrinter();
        // layOut only counts the pages without printing them, so the whole catalogue is measured
        // without writing the PDF.
        const int pages = print.layOut(printer.get());
        // At most MaxRecords / 45 pages, rounded down, plus seven, one for each record with a new
        // place.
        QVERIFY2(pages <= State::MaxRecords / 45 + 7, qPrintable(QString::number(pages)));
    }
};

// Expands to main(), which creates the application and runs every private slot as a test.
QTEST_MAIN(TestShelfPrint)
#include "tst_shelf_print.moc"

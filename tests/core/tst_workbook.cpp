/*
 * Tests Workbook's reading of xlsx and ods files into a Sheet of text rows, its refusals with a
 * stated reason, its General number and date texts, and its xlsx writing. Cases compare rows
 * through repr, which flattens a whole sheet into one string for a single QCOMPARE. init gives
 * each test a new temporary folder, so the write tests can check that only their output file
 * remains. FailingWriter and TemporaryFolderAt steer the write path, and a reading through
 * openpyxl, run only when python3 has it, checks the written file from outside.
 */
#include "catalogue_file.h"
#include "file_support.h"
#include "openpyxl_support.h"
#include "workbook_parts.h"
#include "workbook_reader.h"
#include "workbook_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <iterator>
#include <windows.h>
#endif

// Rows written compactly for comparison: cells joined by '|', rows by " / ",
// line ends made visible.
static QString repr(const QList<QStringList>& rows)
{
    // For rows {"a","b"} and {"c"}, the result is "a|b / c". An empty row gives nothing between
    // separators, hence " /  / " in the expected strings, and "\r\n" shows as "<CR><LF>".
    QStringList out;
    for (const QStringList& cells : rows)
        out << cells.join(u'|');
    return out.join(QStringLiteral(" / "))
        .replace(u'\r', QStringLiteral("<CR>"))
        .replace(u'\n', QStringLiteral("<LF>"));
}

// Prefixes the name with the MIRELDA_TESTDATA path and its workbooks folder.
static QString fixture(const QString& name)
{
    return QStringLiteral(MIRELDA_TESTDATA "/workbooks/") + name;
}

// A writer whose file never reaches the disk whole.
class FailingWriter : public CatalogueWriter
{
protected:
    // Every piece reports failure, so any write made through this writer fails.
    bool writePiece(QIODevice&, QByteArrayView) override { return false; }
};

// The folder QDir::tempPath() gives for as long as this lives.
class TemporaryFolderAt
{
public:
    // On Windows, both TMP and TEMP are replaced, and each old value is saved with whether it was
    // set, a returned length of 0 counting as unset. Elsewhere, only TMPDIR is replaced.
    explicit TemporaryFolderAt(const QString& folder)
    {
#ifdef Q_OS_WIN
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t old[32768];
            const DWORD n = ::GetEnvironmentVariableW(name, old, DWORD(std::size(old)));
            m_saved.append({name, n > 0 ? std::wstring(old, n) : std::wstring(), n > 0});
            ::SetEnvironmentVariableW(name,
                                      QDir::toNativeSeparators(folder).toStdWString().c_str());
        }
#else
        m_had = qEnvironmentVariableIsSet("TMPDIR");
        m_old = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(folder));
#endif
    }
    // A variable that was unset is removed again rather than left empty: nullptr on Windows,
    // qunsetenv elsewhere.
    ~TemporaryFolderAt()
    {
#ifdef Q_OS_WIN
        for (const Saved& s : m_saved)
            ::SetEnvironmentVariableW(s.name, s.had ? s.value.c_str() : nullptr);
#else
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
#endif
    }
    // Copying is deleted so the saved values are restored exactly once.
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

private:
#ifdef Q_OS_WIN
    struct Saved
    {
        const wchar_t* name;
        std::wstring value;
        bool had;
    };
    QList<Saved> m_saved;
#else
    bool m_had = false;
    QByteArray m_old;
#endif
};

// Only 碟数 is flagged true, and writtenAsOpenpyxlReadsIt shows that column alone gets a numeric
// cell.
static const QList<Workbook::Column> CatalogueColumns{
    {QStringLiteral("名称"), false, 0},
    {QStringLiteral("碟数"), true, 0},
    {QStringLiteral("碟号"), false, 0},
    {QStringLiteral("简介"), false, 0},
};

// The rows hold a CRLF inside a cell, a number text "3.50" that must come back as typed, an empty
// disc code, and a 300-character text that reaches the automatic width cap.
static const QList<QStringList> CatalogueRows{
    {QStringLiteral("千与千寻"), QStringLiteral("17"), QStringLiteral("0017"),
     QStringLiteral("第一行\r\n第二行")},
    {QStringLiteral("攻壳机动队"), QStringLiteral("3.50"), QStringLiteral("A-01"), QString()},
    {QStringLiteral("龙猫"), QStringLiteral("2"), QString(), QString(300, QChar(u'长'))},
};

class TestWorkbook : public QObject, FolderFiles
{
    Q_OBJECT

private slots:
    // Files one test writes cannot appear in the next test's folder.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    // Rows give the fixture, the sheet name Workbook::read must report, and the expected repr of
    // its rows.
    void reads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("rows");

        // LibreOffice from a CSV: 碟号 read as text, 购入 as dates, an empty
        // line, a rich-text run where a quote changed the font.
        const QString fromCsv = QStringLiteral(
            "名称|介质|碟数|碟号|购入|简介 / 千与千寻|DVD-9|17|0017|2003-12-24|第一行<LF>第二行 / "
            "攻壳机动队|DVD-5|3.5|A-01|2004-01-05 /  / 龙猫||1234567890123|||他说\"好\" / "
            "0.1||-2");
        QTest::newRow("LibreOffice xlsx") << "libreoffice_from_csv.xlsx"
                                          << "lo_source" << fromCsv;
        QTest::newRow("LibreOffice ods") << "libreoffice_from_csv.ods"
                                         << "lo_source" << fromCsv;

        // A two-line header merged above; openpyxl keeps no value for a
        // formula, LibreOffice computes it.
        const QString merged = QStringLiteral(
            "作品||存放||备注 / 名称|介质|位置|碟号||购入|碟数|合计|已看 / "
            "千与千寻|DVD-9|A-1|0017|港版|2003-12-24|17|%1|TRUE / "
            "攻壳机动队|DVD-5|B|A-01|借给小王<LF>缺第3碟|2004-01-05 10:30:00|3.5||FALSE");
        QTest::newRow("openpyxl merged header") << "openpyxl_merged.xlsx"
                                                << "片目" << merged.arg("");
        QTest::newRow("LibreOffice merged xlsx") << "libreoffice_merged.xlsx"
                                                 << "片目" << merged.arg("20.5");
        QTest::newRow("LibreOffice merged ods") << "libreoffice_merged.ods"
                                                << "片目" << merged.arg("20.5");

        QTest::newRow("openpyxl empty sheet") << "openpyxl_empty.xlsx"
                                              << "Sheet"
                                              << "";
        QTest::newRow("LibreOffice empty sheet") << "libreoffice_empty.ods"
                                                 << "Sheet"
                                                 << "";

        // The first tab through the relations, each cell type, inline and
        // rich strings, date formats built in and custom, a value a merged
        // range hides, a styled empty cell in the last row.
        QTest::newRow("xlsx part by part")
            << "handmade_cells.xlsx"
            << "手工"
            << QStringLiteral("名称|介质||日期 / 攻壳机动队|DVD-9|17|0017|2003-12-24|2003-12-24|"
                              "2003-12-24 10:30:00|0.5|TRUE|#DIV/0!|2004-01-05|10:30:00 /  / "
                              "第一行<CR><LF>第二行||1|0.3|1E+16|0|17| 空格  /  / 合并");
        // Repeats up to the sheet's end, a repeated row and cells, spaces and
        // line breaks, a comment that is not the value, a covered cell.
        QTest::newRow("ods repeats")
            << "handmade_repeats.ods"
            << "重复"
            << QStringLiteral(
                   "名称|||x|x / 两  行重复<LF>第二段<LF>换行|17|3.5|2003-12-24|TRUE|50% / "
                   "两  行重复<LF>第二段<LF>换行|17|3.5|2003-12-24|TRUE|50% /  /  /  / "
                   "合并");
    }

    void reads()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QString, rows);
        Workbook::Sheet read;
        QString error;
        QVERIFY2(Workbook::read(fixture(file), &read, &error), qPrintable(error));
        QCOMPARE(read.name, sheet);
        QCOMPARE(repr(read.rows), rows);
    }

    // Each row gives raw bytes and a text the refusal message must contain. The .xls and encrypted
    // xlsx rows share compound and 500 zero bytes; only the 28 further bytes change the reason
    // from ".xls" to the one with "密码".
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const auto file = [](const QString& name) { return ReadFileBytes(fixture(name)); };
        const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        QTest::newRow("zip bomb") << file("handmade_bomb.xlsx") << "200 MB";
        QTest::newRow("value in the last row") << file("handmade_far_cell.xlsx") << "20000 行";
        QTest::newRow("value repeated to the end")
            << file("handmade_repeated_value.ods") << "20000 行";
        QTest::newRow("encrypted ods") << file("handmade_encrypted.ods") << "密码";
        QTest::newRow("encrypted xlsx")
            << compound + QByteArray(500, '\0') +
                   QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28)
            << "密码";
        QTest::newRow("xls") << compound + QByteArray(500, '\0') << ".xls";
        QTest::newRow("zip of something else") << file("handmade_not_a_sheet.zip") << "不是工作簿";
        QTest::newRow("csv") << TestData("csv_utf8_bom.csv") << "不是工作簿";
        QTest::newRow("empty file") << QByteArray() << "不是工作簿";
        // The first 2000 bytes of a good xlsx must get the same reason as an empty file or a CSV.
        QTest::newRow("cut short") << file("libreoffice_from_csv.xlsx").first(2000) << "不是工作簿";
    }

    // A refusal must also leave read.rows empty, so no partial sheet survives a failed read.
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Workbook::Sheet read;
        QString error;
        QVERIFY(!Workbook::readBytes(bytes, &read, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(read.rows.isEmpty());
    }

    // Damaged copies of the fixtures: each is read, or refused with a reason.
    // Run under the sanitizers, the parsers' bounds are tried as well.
    void damaged_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name :
             {"libreoffice_from_csv.xlsx", "libreoffice_merged.ods", "openpyxl_merged.xlsx",
              "handmade_cells.xlsx", "handmade_repeats.ods"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Seed 33 makes every run produce the same 300 copies, each with 1 to 4 bytes (bounded(4) plus
    // one) overwritten at random places. Reads that succeed are not inspected. Each refusal needs
    // a message, and at least one copy must be refused, so the refusal path is reached.
    void damaged()
    {
        QFETCH(QString, file);
        const QByteArray original = ReadFileBytes(fixture(file));
        QRandomGenerator random(33);
        int refused = 0;
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes = original;
            for (int n = 1 + random.bounded(4); n > 0; --n)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            Workbook::Sheet read;
            QString error;
            if (!Workbook::readBytes(bytes, &read, &error)) {
                QVERIFY(!error.isEmpty());
                ++refused;
            }
        }
        QVERIFY(refused > 0);
    }

    // The last row a sheet may have and the one after it.
    void rowLimit()
    {
        // The header adds one row. MaxRows - 1 body rows make MaxRows in all and read back whole,
        // while MaxRows body rows make one too many, so readBytes fails with no rows. toXlsx must
        // write both.
        for (const int rows : {Workbook::MaxRows - 1, Workbook::MaxRows}) {
            const QList<QStringList> body(rows, QStringList{QStringLiteral("x")});
            QByteArray bytes;
            QString error;
            QVERIFY2(Workbook::toXlsx({{QStringLiteral("名称")}}, body, QString(), &bytes, &error),
                     qPrintable(error));
            Workbook::Sheet read;
            const bool ok = Workbook::readBytes(bytes, &read, &error);
            QCOMPARE(ok, rows + 1 <= Workbook::MaxRows);
            QCOMPARE(read.rows.size(), ok ? rows + 1 : 0);
        }
    }

    // General keeps 15 significant digits: 0.1 + 0.2 shows "0.3", and 16 digits become
    // "1.23456789012346E+15". 0.0001 stays plain while 0.00001 becomes "1E-05", and -0.0 shows
    // "0".
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integer") << 17.0 << "17";
        QTest::newRow("half") << 3.5 << "3.5";
        QTest::newRow("negative") << -2.25 << "-2.25";
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("16 digits") << 1234567890123456.0 << "1.23456789012346E+15";
        QTest::newRow("small") << 0.0001 << "0.0001";
        QTest::newRow("smaller") << 0.00001 << "1E-05";
        QTest::newRow("negative zero") << -0.0 << "0";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(Workbook::Parts::generalNumber(value), shown);
    }

    // Rows give a format, a serial, the 1904 flag and the text, or "" when the format is not a
    // date. Serial 60 gives 1900-02-29, so 61 is 1900-03-01. In the 1904 system, 2003-12-24 is
    // 36517, 1462 below the 1900 serial 37979. A fraction is the time (.75 is 18:00:00), and a
    // whole serial shows only the date even under a format with hours.
    void dates_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("from1904");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day one") << "yyyy/m/d" << 1.0 << false << "1900-01-01";
        QTest::newRow("before the false leap day") << "d-mmm-yy" << 59.0 << false << "1900-02-28";
        QTest::newRow("the false leap day") << "yyyy-mm-dd" << 60.0 << false << "1900-02-29";
        QTest::newRow("after it") << "yyyy-mm-dd" << 61.0 << false << "1900-03-01";
        QTest::newRow("chinese") << "yyyy\"年\"m\"月\"d\"日\"" << 37979.0 << false << "2003-12-24";
        QTest::newRow("locale and text section")
            << "[$-804]yyyy/m/d;@" << 37979.0 << false << "2003-12-24";
        QTest::newRow("1904 system") << "yyyy-mm-dd" << 36517.0 << true << "2003-12-24";
        QTest::newRow("date and time")
            << "yyyy-mm-dd hh:mm" << 37979.75 << false << "2003-12-24 18:00:00";
        QTest::newRow("midnight") << "m/d/yy h:mm" << 37979.0 << false << "2003-12-24";
        QTest::newRow("minutes beside hours") << "h:mm" << 0.5 << false << "12:00:00";
        QTest::newRow("minutes and seconds") << "mm:ss" << 0.25 << false << "06:00:00";
        QTest::newRow("elapsed hours") << "[h]:mm" << 0.25 << false << "06:00:00";
        // Letters in quotes, after a backslash or in brackets such as [Red] do not make a date
        // format, and neither do General or a percent. A date past year 9999 gives "" as well.
        QTest::newRow("percent") << "0.00%" << 0.5 << false << "";
        QTest::newRow("quoted letters") << "0\" days\"" << 3.0 << false << "";
        QTest::newRow("escaped letter") << "0\\d" << 3.0 << false << "";
        QTest::newRow("colour") << "[Red]0.0" << 3.0 << false << "";
        QTest::newRow("general") << "General" << 3.0 << false << "";
        QTest::newRow("past year 9999") << "yyyy-mm-dd" << 3e6 << false << "";
    }

    void dates()
    {
        QFETCH(QString, format);
        QFETCH(double, serial);
        QFETCH(bool, from1904);
        QFETCH(QString, shown);
        const auto kind = Workbook::Parts::dateKindOfFormat(format);
        QCOMPARE(Workbook::Parts::serialDateText(serial, kind, from1904), shown);
    }

    // "片目[1]" comes back as "片目1", so the brackets are dropped. CRLF returns as LF, row 2's empty
    // last cell is absent while row 3's empty middle cell stays, and entries() shows nothing
    // beside out.xlsx.
    void writtenReadsBack()
    {
        QString error;
        QVERIFY2(Workbook::writeXlsx(p("out.xlsx"), CatalogueColumns, CatalogueRows,
                                     QStringLiteral("片目[1]"), m_writer, &error),
                 qPrintable(error));
        Workbook::Sheet read;
        QVERIFY2(Workbook::read(p("out.xlsx"), &read, &error), qPrintable(error));
        QCOMPARE(read.name, QStringLiteral("片目1"));
        QCOMPARE(repr(read.rows),
                 QStringLiteral("名称|碟数|碟号|简介 / 千与千寻|17|0017|第一行<LF>第二行 / "
                                "攻壳机动队|3.50|A-01 / 龙猫|2||") +
                     QString(300, QChar(u'长')));
        QCOMPARE(entries(), QStringList{QStringLiteral("out.xlsx")});
    }

    // The library opens its files by narrow names, which on Windows are in
    // the system's code page: a temporary folder named outside it (a Korean
    // or Chinese user name on a Windows set to English) must not stop it.
    void writesWhereTheTemporaryFolderIsNamedOutsideTheCodePage()
    {
        const QString folder = p(QStringLiteral("临时 한글"));
        QVERIFY(QDir().mkpath(folder));
        // Listed before writing, so any file the library left in the current folder shows as a
        // difference.
        const QStringList here = FolderEntries(QDir::currentPath());
        QByteArray bytes;
        QString error;
        {
            const TemporaryFolderAt temporary(folder);
            // The check sits inside the scope to prove the override holds while toXlsx runs; the
            // scope closes before reading, so the variables are restored first.
            QCOMPARE(QDir::tempPath(), folder);
            QVERIFY2(Workbook::toXlsx(CatalogueColumns, CatalogueRows, QStringLiteral("片目"),
                                      &bytes, &error),
                     qPrintable(error));
        }
        Workbook::Sheet read;
        QVERIFY2(Workbook::readBytes(bytes, &read, &error), qPrintable(error));
        QCOMPARE(read.rows.size(), CatalogueRows.size() + 1);
        QCOMPARE(read.rows[1].value(0), QStringLiteral("千与千寻"));
        // Nothing of the library's own temporary files is left, there or in
        // the current folder, where it would fall back to.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(FolderEntries(QDir::currentPath()), here);
    }

    // What a second, independent reader finds in our workbook.
    void writtenAsOpenpyxlReadsIt()
    {
        const QString python = PythonWithOpenpyxl();
        if (python.isEmpty())
            QSKIP("no python3 with openpyxl here (Debian: python3-openpyxl)");
        QString error;
        QList<Workbook::Column> columns = CatalogueColumns;
        // Column C gets a fixed width of 12; the others take theirs from the texts.
        columns[2].width = 12;
        QVERIFY2(Workbook::writeXlsx(p("out.xlsx"), columns, CatalogueRows, QStringLiteral("片目"),
                                     m_writer, &error),
                 qPrintable(error));
        QJsonObject book;
        QVERIFY2(ReadWithOpenpyxl(python, p("out.xlsx"), &book, &error), qPrintable(error));
        QCOMPARE(book["sheet"].toString(), QStringLiteral("片目"));
        QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
        const QJsonArray rows = book["rows"].toArray();
        // Four rows: the header and the three of CatalogueRows. Only the header cells are bold,
        // and the freeze at "A2" keeps the header row in view.
        QCOMPARE(rows.size(), 4);
        const auto cell = [&](int row, int column) {
            return rows[row].toArray()[column].toObject();
        };
        for (int c = 0; c < 4; ++c) {
            QVERIFY(cell(0, c)["bold"].toBool());
            QVERIFY(!cell(1, c)["bold"].toBool());
        }
        QCOMPARE(cell(0, 0)["value"].toString(), QStringLiteral("名称"));
        QCOMPARE(cell(1, 0)["value"].toString(), QStringLiteral("千与千寻"));
        // Numbers only where the column takes them and the text is one.
        QCOMPARE(cell(1, 1)["type"].toString(), QStringLiteral("n"));
        QCOMPARE(cell(1, 1)["value"].toInt(), 17);
        QCOMPARE(cell(2, 1)["type"].toString(), QStringLiteral("s"));
        QCOMPARE(cell(2, 1)["value"].toString(), QStringLiteral("3.50"));
        // Codes as typed, and marked as text for whoever edits them.
        QCOMPARE(cell(1, 2)["value"].toString(), QStringLiteral("0017"));
        QCOMPARE(cell(1, 2)["format"].toString(), QStringLiteral("@"));
        QCOMPARE(cell(2, 2)["value"].toString(), QStringLiteral("A-01"));
        QCOMPARE(cell(1, 3)["value"].toString(), QStringLiteral("第一行\n第二行"));
        QVERIFY(cell(1, 3)["wrap"].toBool());
        QVERIFY(!cell(1, 0)["wrap"].toBool());
        QVERIFY(cell(3, 3)["wrap"].toBool()); // too long for its column
        // Widths from the texts (a hanzi counts two, long texts stop at the
        // cap) or as asked; the file adds the cell's padding to each.
        const QJsonObject widths = book["widths"].toObject();
        // The file adds the cell's padding, so a width passes from the expected value up to, but
        // not including, one more. For A, the five hanzi count 10 and the margin makes 12; for B,
        // the header 碟数 counts 4 and the margin makes 6.
        const auto widthNear = [&](const char* column, double expected) {
            const double width = widths[QLatin1String(column)].toDouble();
            return width >= expected && width < expected + 1;
        };
        QVERIFY(widthNear("A", 12)); // "攻壳机动队" and a margin
        QVERIFY(widthNear("B", 6));  // the header
        QVERIFY(widthNear("C", 12));
        QVERIFY(widthNear("D", Workbook::MaxAutoWidth));
    }

    void longestCell()
    {
        QByteArray bytes;
        QString error;
        // Exactly MaxCellText characters write and read back at full length. One more is refused,
        // and the error names 第 3 行第 2 列: the header is row 1, the empty body row is row 2, and
        // columns count from 1.
        QVERIFY2(Workbook::toXlsx({{QStringLiteral("简介")}},
                                  {{QString(Workbook::MaxCellText, QChar(u'长'))}}, QString(),
                                  &bytes, &error),
                 qPrintable(error));
        Workbook::Sheet read;
        QVERIFY2(Workbook::readBytes(bytes, &read, &error), qPrintable(error));
        QCOMPARE(read.rows.value(1).value(0).size(), Workbook::MaxCellText);
        QVERIFY(!Workbook::toXlsx({{QStringLiteral("简介")}},
                                  {{}, {QString(), QString(Workbook::MaxCellText + 1, u'x')}},
                                  QString(), &bytes, &error));
        QVERIFY2(error.contains(QStringLiteral("第 3 行第 2 列")), qPrintable(error));
    }

    // A write that fails leaves the old file whole and nothing beside it.
    void failedWriteKeepsTheOldFile()
    {
        // "old" is written first so that an emptied or replaced file shows in the comparison
        // below.
        write(QStringLiteral("out.xlsx"), "old");
        FailingWriter failing;
        QString error;
        QVERIFY(!Workbook::writeXlsx(p("out.xlsx"), CatalogueColumns, CatalogueRows, QString(),
                                     failing, &error));
        QVERIFY2(error.contains(QStringLiteral("out.xlsx")), qPrintable(error));
        QCOMPARE(read(QStringLiteral("out.xlsx")), QByteArray("old"));
        QCOMPARE(entries(), QStringList{QStringLiteral("out.xlsx")});
    }

private:
    // An ordinary CatalogueWriter, used by the tests whose writes must succeed.
    CatalogueWriter m_writer;
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"

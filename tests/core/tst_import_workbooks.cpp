#include "export_workbook.h"
#include "field_rules.h"
#include "file_support.h"
#include "import.h"
#include "import_preview.h"
#include "spreadsheet_columns.h"
#include "workbook_writer.h"

#include <QtTest/QTest>

Q_DECLARE_METATYPE(UnknownColumns)

// Column and use, chosen in the preview in this order.
using Uses = QList<std::pair<int, int>>;

namespace {

QString data(const QString& name)
{
    return QStringLiteral(MIRELDA_TESTDATA "/workbooks/") + name;
}

// Fields 1..9 of a checked record: #n a number, else the text.
QString repr(const ImportRecord& r)
{
    QStringList parts;
    for (int f = 1; f <= 9; ++f)
        parts << (r.fields[f].isNumber() ? u'#' + r.fields[f].text() : r.fields[f].text());
    return parts.join(u'|');
}

QStringList reprs(const QList<ImportRecord>& records)
{
    QStringList out;
    for (const ImportRecord& r : records)
        out << repr(r);
    return out;
}

// "第 3 行 C 列" and the rest of each error.
QStringList texts(const ImportErrors& errors)
{
    QStringList out;
    for (const ImportError& e : errors.shown) {
        ImportError plain = e;
        plain.file.clear();
        out << plain.text();
    }
    return out;
}

// A list as a collector keeps it beside the catalogue, written by our own
// workbook writer: numbers as numbers, codes as text.
QByteArray collectorsWorkbook()
{
    const QList<Workbook::Column> columns = {
        {QStringLiteral("序号"), true, 0},  {QStringLiteral("片名"), false, 0},
        {QStringLiteral("载体"), false, 0}, {QStringLiteral("年份"), true, 0},
        {QStringLiteral("碟号"), false, 0}, {QStringLiteral("备注"), false, 0}};
    const QList<QStringList> rows = {
        {"1", "千与千寻", "dvd9", "2001", "0017", "港版"},
        {"2", "攻壳机动队", "DVD-5", "1995", "A-01", "借给小王\n缺第3碟"},
        {"3", "龙猫", "VHS", "1988", "", ""},
        {"", "", "", "", "", ""},
    };
    QByteArray bytes;
    QString why;
    if (!Workbook::toXlsx(columns, rows, QStringLiteral("片目"), &bytes, &why))
        qWarning() << why;
    return bytes;
}

} // namespace

// Workbooks through the same import as a spreadsheet's text: rows and
// columns numbered as the sheet shows them, values read by the same rules.
class TestImportWorkbooks : public QObject
{
    Q_OBJECT

private slots:
    void sheets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<UnknownColumns>("rule");
        QTest::addColumn<QStringList>("records"); // the rows without errors
        QTest::addColumn<QStringList>("errors");

        // LibreOffice from a CSV: 碟号 kept as text, 购入 a date, a line
        // break in a cell, an empty row, and three bad 碟数 at known rows.
        const QStringList fromCsvErrors = {
            "第 3 行 C 列（碟数）：碟数“3.5”应为 0 到 99 的整数",
            "第 5 行 C 列（碟数）：碟数“1234567890123”应为 0 到 99 的整数",
            "第 6 行 C 列（碟数）：碟数“-2”应为 0 到 99 的整数"};
        for (const char* file : {"libreoffice_from_csv.xlsx", "libreoffice_from_csv.ods"}) {
            QTest::addRow("%s, 购入 to the synopsis", file)
                << file << UnknownColumns::Synopsis
                << QStringList{"千与千寻|DVD-9|#17||||第一行\r\n第二行\r\n购入：2003-12-24|0017|#0"}
                << fromCsvErrors;
            QTest::addRow("%s, 购入 refused", file)
                << file << UnknownColumns::Refuse
                << QStringList{"千与千寻|DVD-9|#17||||第一行\r\n第二行|0017|#0"}
                << QStringList{"第 1 行 E 列：不认得的列名“购入”",
                               "第 1 行：可用的列名：" + CsvColumns::acceptedText()} +
                       fromCsvErrors;
        }
        // Two header rows, the upper merged: only 存放 (a name for 位置) is
        // known above, so the real header row reads as values, each wrong
        // where the sheet shows it, and the columns the upper row leaves
        // unnamed are said to be so. Every writer's file reads the same.
        for (const char* file :
             {"openpyxl_merged.xlsx", "libreoffice_merged.xlsx", "libreoffice_merged.ods"})
            QTest::addRow("%s", file)
                << file << UnknownColumns::Synopsis << QStringList()
                << QStringList{"第 2 行 B 列：这一列首行没有列名，却有值“介质”",
                               "第 2 行 C 列（存放）：位置“位置”不是可选的值，应为“A-1”、“A-2”、“B”"
                               "、“C”、“D”或空（不分大小写）",
                               "第 2 行 D 列：这一列首行没有列名，却有值“碟号”",
                               "第 2 行 F 列：这一行的值比首行的 5 列多",
                               "第 3 行 F 列：这一行的值比首行的 5 列多",
                               "第 4 行 F 列：这一行的值比首行的 5 列多"};
        for (const char* file : {"openpyxl_empty.xlsx", "libreoffice_empty.ods"})
            QTest::addRow("%s", file) << file << UnknownColumns::Synopsis << QStringList()
                                      << QStringList{"第一张工作表是空的，没有列名所在的首行"};
    }
    void sheets()
    {
        QFETCH(QString, file);
        QFETCH(UnknownColumns, rule);
        QFETCH(QStringList, errors);
        CheckRules rules;
        rules.unknownColumns = rule;
        const CheckedCsv checked = CheckCsvFile(data(file), rules);
        QVERIFY(checked.workbook);
        QCOMPARE(texts(checked.errors), errors);
        rules.keepGoodRows = true;
        // All or nothing, unless the good rows are asked for.
        QCOMPARE(checked.records.isEmpty(), !errors.isEmpty());
        QTEST(reprs(CheckCsvFile(data(file), rules).records), "records");
    }

    // A synopsis longer than a cell goes out in continuation columns and
    // comes back whole, whatever lies at the cut and whatever the rule for
    // unknown columns.
    void longSynopsisComesBackWhole_data()
    {
        QTest::addColumn<QString>("synopsis");
        const int cell = Workbook::MaxCellText;
        const QString hanzi = QStringLiteral("简");
        QTest::newRow("a cell's worth") << QString(cell, u'x');
        QTest::newRow("one more") << QString(cell + 1, u'x');
        QTest::newRow("a line end across the cut")
            << QString(cell - 1, u'x') + QStringLiteral("\r\n") + QString(100, u'y');
        QTest::newRow("a character beyond the basic plane across the cut")
            << QString(cell - 1, u'x') + QStringLiteral("𝄞") + QString(100, u'y');
        QTest::newRow("the longest, in three cells")
            << hanzi.repeated(FieldRules::MaxTextOf(Field::Synopsis));
    }
    void longSynopsisComesBackWhole()
    {
        QFETCH(QString, synopsis);
        auto s = State::create();
        s->RecCount = 2;
        for (int slot = 1; slot <= 2; ++slot) {
            for (int f = Field::Title; f <= Field::DiscNo; ++f)
                s->at(f, slot) = Cell(QString());
            s->at(Field::Id, slot) = Cell(slot);
            s->at(Field::Discs, slot) = Cell(1);
            s->at(Field::Waiting, slot) = Cell(0);
            s->at(Field::Spare, slot) = Cell(0);
        }
        s->at(Field::Title, 1) = Cell(QStringLiteral("长简介"));
        s->at(Field::Synopsis, 1) = Cell(synopsis);
        s->at(Field::Title, 2) = Cell(QStringLiteral("短简介"));
        s->at(Field::Synopsis, 2) = Cell(QStringLiteral("一\r\n二"));
        QByteArray book;
        QString why;
        QList<Export::SplitValue> split;
        QVERIFY2(Export::ToXlsx(*s, &book, &why, &split), qPrintable(why));
        for (UnknownColumns rule : {UnknownColumns::Refuse, UnknownColumns::Ignore}) {
            CheckRules rules;
            rules.unknownColumns = rule;
            const CheckedCsv checked = CheckCsvBytes(book, rules);
            QVERIFY2(checked.ok(), qPrintable(checked.errors.text()));
            QCOMPARE(checked.records.size(), 2);
            QCOMPARE(checked.records.at(0).fields[Field::Synopsis].text(), synopsis);
            QCOMPARE(checked.records.at(1).fields[Field::Synopsis].text(),
                     QStringLiteral("一\r\n二"));
            QCOMPARE(checked.rowsAppended, 0);
        }
        ImportPreview preview(*s, ReadImportBytes(book, {}));
        QCOMPARE(preview.accepted().records.at(0).fields[Field::Synopsis].text(), synopsis);
    }

    // The collector's own columns: appended to the synopsis by default in
    // the preview, or left out, or put to a field, and what is stored
    // follows the choice.
    void previewChoicesChangeWhatIsStored_data()
    {
        QTest::addColumn<Uses>("uses"); // column, use
        QTest::addColumn<QStringList>("records");

        QTest::newRow("as preset")
            << Uses{}
            << QStringList{
                   "千与千寻|DVD-9|#0||||序号：1\r\n年份：2001\r\n备注：港版|0017|#0",
                   "攻壳机动队|DVD-5|#0||||序号：2\r\n年份：1995\r\n备注：借给小王\r\n缺第3碟|A-"
                   "01|#0"};
        QTest::newRow("序号 and 年份 left out")
            << Uses{{0, ColumnUse::Ignore}, {3, ColumnUse::Ignore}}
            << QStringList{"千与千寻|DVD-9|#0||||备注：港版|0017|#0",
                           "攻壳机动队|DVD-5|#0||||备注：借给小王\r\n缺第3碟|A-01|#0"};
        QTest::newRow("年份 as the genre, 备注 as the synopsis itself")
            << Uses{{0, ColumnUse::Ignore}, {3, Field::Genre}, {5, Field::Synopsis}}
            << QStringList{"千与千寻|DVD-9|#0|2001|||港版|0017|#0",
                           "攻壳机动队|DVD-5|#0|1995|||借给小王\r\n缺第3碟|A-01|#0"};
    }
    void previewChoicesChangeWhatIsStored()
    {
        QFETCH(Uses, uses);
        const QByteArray book = collectorsWorkbook();
        QVERIFY(!book.isEmpty());
        auto table = State::create();
        ImportPreview preview(*table, ReadImportBytes(book, {}));
        QVERIFY(preview.source().workbook);
        QCOMPARE(preview.columnCount(), 6);
        QCOMPARE(preview.use(1), int(Field::Title));
        QVERIFY(preview.unknown(0));
        QCOMPARE(preview.use(0), ColumnUse::Synopsis);
        for (const auto& [column, use] : uses)
            preview.setUse(column, use);
        // 龙猫 on VHS is refused at its place; the empty row holds nothing.
        QCOMPARE(texts(preview.checked().errors).join(u'\n'),
                 QStringLiteral("第 4 行 C 列（载体）：载体“VHS”不是可选的值，应为“DVD-5”、“DVD-9”"
                                "、“MPEG”、“MUSIC”、“CDROM”或空（不分大小写）"));
        QCOMPARE(preview.checked().refusedRows, QList<int>{4});
        QVERIFY(preview.canImport());
        QTEST(reprs(preview.accepted().records), "records");
        QCOMPARE(preview.outcome(ImportMode::Append).added, 2);
        QCOMPARE(preview.storedText(0, 2), QStringLiteral("DVD-9"));
        QCOMPARE(preview.storedText(0, 4), QStringLiteral("0017"));
    }
};

QTEST_GUILESS_MAIN(TestImportWorkbooks)
#include "tst_import_workbooks.moc"

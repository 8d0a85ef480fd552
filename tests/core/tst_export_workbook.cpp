#include "bench_data.h"
#include "export_catalogue.h"
#include "file_support.h"
#include "openpyxl_support.h"
#include "scripted_screen.h"
#include "spreadsheet_columns.h"
#include "tst_views_fixture.h"
#include "workbook_reader.h"
#include "workbook_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest/QTest>

// The catalogue as an Excel workbook: what an independent reader finds in
// every cell, what the program's own reader gives back, and values longer
// than a cell takes.
class TestExportWorkbook : public QObject, private FolderFiles
{
    Q_OBJECT

    // A cell as a catalogue's line ends become in a workbook: LF alone.
    static QString inCell(QString text)
    {
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    }

    // What openpyxl read, a row a string: cells joined by '|', "#" before a
    // number, "<f>:" and the like before any other type but text, nothing
    // for an empty cell, line ends made visible.
    static QStringList shown(const QJsonArray& rows)
    {
        QStringList out;
        for (const QJsonValue& row : rows) {
            QStringList cells;
            for (const QJsonValue& v : row.toArray()) {
                const QJsonObject cell = v.toObject();
                const QString type = cell[u"type"].toString();
                const QJsonValue value = cell[u"value"];
                if (value.isNull())
                    cells << QString();
                else if (type == u"s")
                    cells << value.toString().replace(u'\n', QStringLiteral("<LF>"));
                else if (type == u"n")
                    cells << u'#' + QString::number(value.toDouble());
                else
                    cells << QStringLiteral("<%1>:%2").arg(type, value.toVariant().toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }

    QString exported(const State& s, QString* note = nullptr)
    {
        QString error;
        const QString path = p(QStringLiteral("碟库.xlsx"));
        if (!ExportCatalogue(s, ExportFormat::Xlsx, path, p(QStringLiteral("Anime.ini")), &error,
                             note))
            qWarning("export: %s", qPrintable(error));
        return path;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    // Codes with leading zeros and letters, line breaks, a formula's look,
    // empty fields, a fraction of a disc: each cell as openpyxl reads it.
    void everyCellAsOpenpyxlReadsIt()
    {
        const QString python = PythonWithOpenpyxl();
        if (python.isEmpty())
            QSKIP("python3-openpyxl is not installed");
        auto s = StateWith({
            {"千与千寻", "DVD-9", 2, "冒险", "★★★★", "A-1", "第一行\r\n第二行\r\n\r\n第四行",
             "0017", 1},
            {"=1+1", "", 0, "", "", "", "", "A-01", 0},
            {"'单引号", "MPEG", 0, "+3", "☆", "D", "@SUM(A1)", "-5", 0},
            {"", "", 0, "", "", "", "", "", 0},
            {"攻壳机动队 2.0", "CDROM", 99, "科幻", "★", "C", "单独的 LF\n单独的 CR\r末行", "00",
             0},
        });
        s->at(Field::Discs, 3) = Cell(2.5);
        const QString path = exported(*s);
        QJsonObject book;
        QString error;
        QVERIFY2(ReadWithOpenpyxl(python, path, &book, &error), qPrintable(error));

        QCOMPARE(book[u"sheet"].toString(), QStringLiteral("碟库"));
        QCOMPARE(book[u"freeze"].toString(), QStringLiteral("A2"));
        const QJsonArray rows = book[u"rows"].toArray();
        QCOMPARE(shown(rows),
                 QStringList({
                     "片名|载体|碟数|类型|等级|位置|简介|碟号|等待",
                     "千与千寻|DVD-9|#2|冒险|★★★★|A-1|第一行<LF>第二行<LF><LF>第四行|0017|1",
                     "=1+1||#0|||||A-01|0",
                     "'单引号|MPEG|#2.5|+3|☆|D|@SUM(A1)|-5|0",
                     "||#0||||||0",
                     "攻壳机动队 2.0|CDROM|#99|科幻|★|C|单独的 LF<LF>单独的 CR<LF>末行|00|0",
                 }));
        const auto cell = [&](int row, int column) {
            return rows[row].toArray()[column].toObject();
        };
        for (int c = 0; c < CsvColumns::Count; ++c) {
            QVERIFY(cell(0, c)[u"bold"].toBool());
            QVERIFY(!cell(1, c)[u"bold"].toBool());
        }
        // Texts say so, so that the sheet keeps "0017" when it is edited.
        QCOMPARE(cell(1, 7)[u"format"].toString(), QStringLiteral("@"));
        QCOMPARE(cell(2, 0)[u"format"].toString(), QStringLiteral("@"));
        QVERIFY(cell(1, 6)[u"wrap"].toBool());
        // Each column at least as wide as its header, none past the cap.
        const QJsonObject widths = book[u"widths"].toObject();
        QCOMPARE(widths.size(), CsvColumns::Count);
        for (auto w = widths.begin(); w != widths.end(); ++w) {
            QVERIFY2(w.value().toDouble() >= 6, qPrintable(w.key()));
            QVERIFY2(w.value().toDouble() <= Workbook::MaxAutoWidth + 1, qPrintable(w.key()));
        }
        QVERIFY(widths[u"A"].toDouble() >= 16); // "攻壳机动队 2.0"
    }

    // The program's own reader gives back every text of a full catalogue:
    // line ends as a cell has them, disc counts as the sheet shows them.
    void fullCatalogueReadsBack()
    {
        const auto s = BenchData::fullCatalogue();
        s->at(Field::DiscNo, 7) = Cell(QStringLiteral("0017"));
        s->at(Field::Title, 8) = Cell(QStringLiteral("=1+1"));
        s->at(Field::Discs, 9) = Cell(2.5);
        Workbook::Sheet sheet;
        QString error;
        QVERIFY2(Workbook::read(exported(*s), &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.rows.size(), s->RecCount + 1);
        QCOMPARE(sheet.rows[0], CsvColumns::Chinese());
        for (int slot = 1; slot <= s->RecCount; ++slot) {
            QStringList expected;
            for (int field = Field::Title; field <= Field::Waiting; ++field)
                expected << inCell(s->at(field, slot).text());
            // A row ends at its last value.
            QStringList got = sheet.rows[slot];
            got.resize(expected.size());
            QVERIFY2(got == expected, qPrintable(QStringLiteral("row %1").arg(slot + 1)));
        }
        QCOMPARE(sheet.rows[7][7], QStringLiteral("0017"));
        QCOMPARE(sheet.rows[8][0], QStringLiteral("=1+1"));
        QCOMPARE(sheet.rows[9][2], QStringLiteral("2.5"));
    }

    // A value longer than a cell goes on in continuation columns at the
    // right: nothing cut, nothing refused, and the user is told which.
    void longValuesGoOnToTheRight_data()
    {
        QTest::addColumn<QString>("synopsis");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<int>>("pieces"); // lengths in the cells

        const int most = Workbook::MaxCellText;
        const QString x(most - 1, u'x');
        QTest::newRow("fits") << QString(most, u'长') << 1 << QList<int>{most};
        QTest::newRow("one over") << QString(most + 1, u'长') << 1 << QList<int>{most, 1};
        // The cell's LF stands for CR LF: the cut leaves the pair whole.
        QTest::newRow("line end across the cut")
            << x + QStringLiteral("\r\n") + QString(10, u'y') << 1 << QList<int>{most - 1, 11};
        QTest::newRow("character beyond the basic plane across the cut")
            << x + QStringLiteral("𠀀y") << 1 << QList<int>{most - 1, 3};
        QString longest;
        while (longest.size() < FieldRules::MaxSynopsisText)
            longest += QStringLiteral("天气晴朗，适合出门。\r\n");
        longest.truncate(FieldRules::MaxSynopsisText);
        QTest::newRow("the longest an import takes")
            << longest << 1
            << QList<int>{int(inCell(longest.first(most)).size()),
                          int(inCell(longest.sliced(most)).size())};
        QTest::newRow("longer, from a file edited by hand")
            << QString(2 * most + 5, u'长') << 1 << QList<int>{most, most, 5};
        QTest::newRow("in seven records") << QString(most + 3, u'长') << 7 << QList<int>{most, 3};
    }
    void longValuesGoOnToTheRight()
    {
        QFETCH(QString, synopsis);
        QFETCH(int, copies);
        QFETCH(QList<int>, pieces);
        QList<Rec> recs{{"前一条", "DVD-5", 1, "", "", "", "短", "0001", 0}};
        for (int i = 1; i <= copies; ++i)
            recs.append({i == 1 ? QStringLiteral("长篇") : QStringLiteral("长篇%1").arg(i), "DVD-9",
                         3, "", "", "", synopsis, "0002", 0});
        recs.append({"后一条", "", 1, "", "", "", "也短", "0003", 0});
        const auto s = StateWith(recs);

        ScriptedScreen screen;
        QVERIFY(ExportToFile(*s, screen, p(QStringLiteral("碟库")), ExportFormat::Xlsx));
        QCOMPARE(screen.boxes.size(), 1);
        const QString told = screen.boxes[0].text;
        QVERIFY(told.startsWith(Text::ExportDone(copies + 2, p(QStringLiteral("碟库.xlsx")))));

        Workbook::Sheet sheet;
        QString error;
        QVERIFY2(Workbook::read(p(QStringLiteral("碟库.xlsx")), &sheet, &error), qPrintable(error));
        QStringList header = CsvColumns::Chinese();
        if (pieces.size() > 1)
            header << QStringLiteral("简介（续）");
        if (pieces.size() > 2)
            header << QStringLiteral("简介（续2）");
        QCOMPARE(sheet.rows.value(0), header);
        for (int i = 1; i <= copies; ++i) {
            const QStringList row = sheet.rows.value(1 + i);
            QList<int> lengths{int(row.value(6).size())};
            QString whole = row.value(6);
            for (int c = CsvColumns::Count; c < row.size(); ++c) {
                lengths << int(row[c].size());
                whole += row[c];
            }
            QCOMPARE(lengths, pieces);
            QVERIFY(whole == inCell(synopsis));
            QCOMPARE(row.value(7), QStringLiteral("0002"));
        }
        // The records around keep their cells and have nothing to the right.
        QCOMPARE(sheet.rows.value(1),
                 QStringList({"前一条", "DVD-5", "1", "", "", "", "短", "0001", "0"}));
        QCOMPARE(sheet.rows.value(copies + 2).size(), CsvColumns::Count);

        if (pieces.size() == 1) {
            QCOMPARE(told, Text::ExportDone(copies + 2, p(QStringLiteral("碟库.xlsx"))));
        } else {
            QVERIFY2(told.contains(QStringLiteral("“简介（续）”")), qPrintable(told));
            QVERIFY2(
                told.contains(QStringLiteral("《长篇》（第 3 行，%1 字）").arg(synopsis.size())),
                qPrintable(told));
            QCOMPARE(told.contains(QStringLiteral("等 7 条记录")), copies == 7);
            QCOMPARE(told.contains(QStringLiteral("《长篇6》")), false);
        }

        // Another reader takes the file, the longest cell included.
        const QString python = PythonWithOpenpyxl();
        if (python.isEmpty())
            return;
        QJsonObject book;
        QVERIFY2(ReadWithOpenpyxl(python, p(QStringLiteral("碟库.xlsx")), &book, &error),
                 qPrintable(error));
        const QJsonArray row = book[u"rows"].toArray()[2].toArray();
        QCOMPARE(row.size(), CsvColumns::Count + pieces.size() - 1);
        QList<int> lengths{int(row[6].toObject()[u"value"].toString().size())};
        for (int c = CsvColumns::Count; c < row.size(); ++c)
            lengths << int(row[c].toObject()[u"value"].toString().size());
        QCOMPARE(lengths, pieces);
    }
};

QTEST_GUILESS_MAIN(TestExportWorkbook)
#include "tst_export_workbook.moc"

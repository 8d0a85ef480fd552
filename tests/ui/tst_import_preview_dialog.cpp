#include "app_setup.h"
#include "file_support.h"
#include "import_preview_dialog.h"
#include "spreadsheet_csv.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>

// The preview dialog as a user works it: choices above the columns, the
// counts below, every error listed, sortable, found in the rows and saved.
class TestImportPreviewDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_table = State::create();

    // 序号, 片名, 载体, 备注 and `bad` rows whose media is wrong, the last of
    // them looking like a formula.
    static QByteArray list(int good, int bad)
    {
        QString text = QStringLiteral("序号,片名,载体,备注\r\n");
        for (int i = 1; i <= good; ++i)
            text += QStringLiteral("%1,好片%1,dvd9,港版\r\n").arg(i);
        for (int i = 1; i <= bad; ++i)
            text += QStringLiteral("%1,坏片%1,%2,\r\n")
                        .arg(good + i)
                        .arg(i == bad ? QStringLiteral("=HYPERLINK(1)") : QStringLiteral("VHS"));
        return Csv::encode(text, Csv::Encoding::Utf8);
    }

    static QComboBox* use(QDialog& d, int column)
    {
        return d.findChild<QComboBox*>(QStringLiteral("ColumnUse%1").arg(column));
    }
    static QString summary(QDialog& d)
    {
        return d.findChild<QLabel*>(QStringLiteral("ImportPreviewSummary"))->text();
    }

private slots:
    void initTestCase() { setupApplication(*qobject_cast<QApplication*>(qApp)); }

    // Known names preset their field, the others append to the synopsis; a
    // choice changes what the rows will hold and what the counts say.
    void choicesAboveTheColumns()
    {
        ImportPreview preview(*m_table, ReadImportBytes(list(3, 0), {}));
        ImportPreviewDialog d(preview, QStringLiteral("名单.csv"), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QList<int> presets = {ColumnUse::Synopsis, Field::Title, Field::Media,
                                    ColumnUse::Synopsis};
        for (int c = 0; c < presets.size(); ++c) {
            QVERIFY(use(d, c));
            QCOMPARE(use(d, c)->currentData().toInt(), presets.at(c));
            QVERIFY(use(d, c)->isVisible());
        }
        QVERIFY2(summary(d).contains(QStringLiteral("载体 dvd9 → DVD-9：3 行")),
                 qPrintable(summary(d)));
        QVERIFY(summary(d).contains(QStringLiteral("附加到简介：3 行")));
        auto* rows = d.findChild<QTableView*>(QStringLiteral("ImportPreviewRows"));
        QCOMPARE(rows->model()->index(0, 2).data().toString(), QStringLiteral("DVD-9"));

        // 序号 and 备注 left out: nothing goes to the synopsis.
        for (int c : {0, 3}) {
            QComboBox* box = use(d, c);
            const int item = box->findData(ColumnUse::Ignore);
            box->setCurrentIndex(item);
            emit box->activated(item);
        }
        QCOMPARE(preview.use(3), ColumnUse::Ignore);
        QVERIFY(!summary(d).contains(QStringLiteral("附加到简介")));
        QCOMPARE(preview.accepted().records.first().fields[Field::Synopsis].text(), QString());

        // 备注 as the genre takes the field from no one; 片名 for 序号 moves it.
        QComboBox* first = use(d, 0);
        const int title = first->findData(Field::Title);
        first->setCurrentIndex(title);
        emit first->activated(title);
        QCOMPARE(use(d, 1)->currentData().toInt(), int(ColumnUse::Ignore));
        QCOMPARE(preview.accepted().records.first().fields[Field::Title].text(),
                 QStringLiteral("1"));
    }

    // Every error, not the first hundred; sorted by row as numbers; one
    // chosen shows its row; saved as a CSV a spreadsheet opens, formulas
    // kept as text.
    void everyErrorListedFoundAndSaved()
    {
        ImportPreview preview(*m_table, ReadImportBytes(list(2, 150), {}));
        ImportPreviewDialog d(preview, QStringLiteral("名单.csv"), nullptr);
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("错误.csv"));
        int asked = 0;
        d.setDialogRunner([&](QDialog* dialog) {
            ++asked;
            auto* files = qobject_cast<QFileDialog*>(dialog);
            files->selectFile(saved);
            return int(QDialog::Accepted);
        });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* errors = d.findChild<QTableView*>(QStringLiteral("ImportErrors"));
        QCOMPARE(errors->model()->rowCount(), 150);
        QVERIFY(summary(d).contains(QStringLiteral("有错误、不导入：150 行")));
        QVERIFY(d.findChild<QPushButton*>(QStringLiteral("ImportAppend"))->isEnabled());

        errors->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(errors->model()->index(0, 0).data().toString(), QStringLiteral("153"));
        QCOMPARE(errors->model()->index(149, 0).data().toString(), QStringLiteral("4"));

        errors->setCurrentIndex(errors->model()->index(0, 3));
        auto* rows = d.findChild<QTableView*>(QStringLiteral("ImportPreviewRows"));
        QCOMPARE(rows->currentIndex().row(), preview.rowOfSheetRow(153));
        QCOMPARE(rows->model()->headerData(rows->currentIndex().row(), Qt::Vertical).toInt(), 153);

        d.findChild<QPushButton*>(QStringLiteral("SaveErrors"))->click();
        QCOMPARE(asked, 1);
        QList<Csv::Row> lines;
        Csv::ParseError error;
        QVERIFY(Csv::parse(ReadFileBytes(saved), Csv::Encoding::Utf8, &lines, &error));
        QCOMPARE(lines.size(), 151);
        const auto cells = [&](int i) {
            QStringList out;
            for (const Csv::Field& f : lines.at(i).fields)
                out << f.text;
            return out;
        };
        QCOMPARE(cells(0), (QStringList{"行", "列", "值", "原因"}));
        QCOMPARE(cells(1).mid(0, 3), (QStringList{"4", "C（载体）", "VHS"}));
        QCOMPARE(cells(150).mid(0, 3), (QStringList{"153", "C（载体）", "'=HYPERLINK(1)"}));
        QCOMPARE(d.errorsFolder(), dir.path());
    }

    // A file with nothing to import offers no import.
    void nothingToImport()
    {
        ImportPreview preview(*m_table, ReadImportBytes(QByteArray(), {}));
        ImportPreviewDialog d(preview, QStringLiteral("空.csv"), nullptr);
        QVERIFY(!d.findChild<QPushButton*>(QStringLiteral("ImportAppend"))->isEnabled());
        QVERIFY(!d.findChild<QPushButton*>(QStringLiteral("ImportReplace"))->isEnabled());
        QVERIFY(d.findChild<QPushButton*>(QStringLiteral("ImportCancel"))->isEnabled());
    }
};

QTEST_MAIN(TestImportPreviewDialog)
#include "tst_import_preview_dialog.moc"

/*
 * Tests import, export and printing from the main window, driven through keys, menus and clicks.
 * showWindow builds a screen on a given state in a temporary data folder and replaces three
 * blocking pieces. Message boxes go to ScriptedBoxes, pop-up menus only record their object name
 * in m_popped, and each dialog is logged in m_dialogs and answered by m_answer instead of waiting.
 * Tests set m_answer to inspect or drive the real file dialogs and print preview, then check the
 * boxes shown, the files written and the records in memory. The last test starts the program with
 * Main on a file and follows an import through to saving at exit.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "catalogue_codec.h"
#include "core/tst_views_fixture.h"
#include "export_catalogue.h"
#include "file_support.h"
#include "form1.h"
#include "import_export_print.h"
#include "import_preview_dialog.h"
#include "lifecycle.h"
#include "picture_box.h"
#include "record_list.h"
#include "recovery_file.h"
#include "window_support.h"
#include "workbook_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>

// Import, export and print from the main window: where they are, their keys
// and the dialogs they open, driven through the real window.
class TestImportExportPrint : public QObject, private FolderFiles
{
    Q_OBJECT

    std::unique_ptr<State> m_state;
    // Built on m_state, so cleanup resets it before the state.
    std::unique_ptr<AppScreen> m_screen;
    // A QPointer, so it reads null once the window is destroyed.
    QPointer<Form1> m_w;
    // Records each message box shown, with its title and text, and supplies scripted answers from
    // its answers list.
    ScriptedBoxes m_boxes;
    // Object names of the menus that would have popped up, in order.
    QStringList m_popped;
    // The dialogs run, as "objectName:title", and what each one does instead
    // of waiting for the user.
    QStringList m_dialogs;
    // Decides each dialog's result; while empty, every dialog is rejected and nothing follows from
    // it.
    std::function<int(QDialog*)> m_answer;

    State& s() { return *m_state; }
    ImportExportPrint* files() { return m_w->importExportPrint(); }
    // Menu actions are found by object name, such as MenuImport.
    QAction* action(const char* name)
    {
        return m_w->findChild<QAction*>(QString::fromLatin1(name));
    }

    // Order matters here. DataDir is set before the screen is built on the state, and the box
    // recorder is installed before the windows are created. The menu popper and dialog runner are
    // swapped in only after the main window exists.
    void showWindow(std::unique_ptr<State> state)
    {
        m_state = std::move(state);
        m_state->DataDir = m_dir->path();
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_boxes.install(*m_screen);
        // An empty exit handler, so nothing ends the test process when the program would exit.
        m_screen->setExitHandler([] {});
        m_screen->createHiddenWindows();
        m_screen->showMain();
        m_w = m_screen->mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        // The skin timer is stopped so no timed change fires while a test runs.
        m_w->skinTimer()->stop();
        m_w->setMenuPopper([this](QMenu* menu, const QPoint&) { m_popped << menu->objectName(); });
        // Each dialog is logged as objectName:title and answered by m_answer, or rejected when
        // m_answer is empty.
        files()->setDialogRunner([this](QDialog* d) {
            m_dialogs << d->objectName() + u':' + d->windowTitle();
            return m_answer ? m_answer(d) : int(QDialog::Rejected);
        });
    }

private slots:
    void initTestCase() { setupApplication(*qApp); }

    void init()
    {
        // A fresh temporary folder for each test, so files written by one test never reach the
        // next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_boxes.clear();
        m_popped.clear();
        m_dialogs.clear();
        // Cleared so that one test's answers cannot carry over into the next.
        m_answer = nullptr;
        // Two records; record 2 is the one exportThroughTheDialog retitles without saving.
        showWindow(StateWith({
            {"晴空", "DVD-9", 3, "冒险", "★★★★", "A-1", "", "A-07", 1},
            {"夜空", "DVD-5", 1, "科幻", "★", "B", "", "", 0},
        }));
    }
    void cleanup()
    {
        // Screen, then state, then folder: the reverse of the order they were built in.
        m_screen.reset();
        m_state.reset();
        m_dir.reset();
    }

    // The last three items of the function menu, after a separator.
    void lastItemsOfTheFunctionMenu()
    {
        const QList<QAction*> items = m_w->menuCom()->actions();
        // Ensures index size-4 exists for the separator check.
        QVERIFY(items.size() > 4);
        QVERIFY(items[items.size() - 4]->isSeparator());
        QStringList last;
        for (qsizetype i = items.size() - 3; i < items.size(); ++i)
            last << items[i]->text();
        QCOMPARE(last, QStringList({"导入…", "导出…", "打印清单…"}));
    }

    // The keys open the dialogs wherever the focus is in the main window.
    void keysOpenTheDialogs_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("dialog");
        // The expected log entries, as objectName:title of each dialog.
        const QString imp = QStringLiteral("ImportDialog:导入碟库");
        const QString exp = QStringLiteral("ExportDialog:导出碟库");
        const QString prn = QStringLiteral("PrintPreview:打印碟片清单");
        // Each key pressed on two child widgets found by object name and on the window itself,
        // giving nine rows.
        for (const char* focus : {"AnimeBox", "SubBox", "Form1"}) {
            QTest::addRow("Ctrl+I on %s", focus) << int(Qt::Key_I) << focus << imp;
            QTest::addRow("Ctrl+E on %s", focus) << int(Qt::Key_E) << focus << exp;
            QTest::addRow("Ctrl+P on %s", focus) << int(Qt::Key_P) << focus << prn;
        }
    }
    void keysOpenTheDialogs()
    {
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(QString, dialog);
        m_w->ACom(5);
        // Changes is sampled to prove the key opened its dialog and did nothing else.
        const quint64 changes = s().Changes;
        QWidget* target =
            focus == u"Form1" ? static_cast<QWidget*>(m_w) : m_w->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
        // Exactly one dialog per key, ended by the default rejection.
        QCOMPARE(m_dialogs, QStringList{dialog});
        // Nothing else happened: no editor, no question, no change.
        QVERIFY(m_boxes.boxes.isEmpty());
        QVERIFY(m_w->isVisible());
        QCOMPARE(s().Changes, changes);
        QCOMPARE(s().ListCount, 2);
    }

    // The menu items do what the keys do.
    void menuItemsOpenTheDialogs()
    {
        m_w->ACom(5);
        // A right click on the first row pops the function menu; its items are then triggered
        // directly.
        ClickRow(m_w->animeBox(), 0, Qt::RightButton);
        QCOMPARE(m_popped, QStringList{"MenuCom"});
        action("MenuImport")->trigger();
        action("MenuExport")->trigger();
        action("MenuPrint")->trigger();
        QCOMPARE(m_dialogs, QStringList({"ImportDialog:导入碟库", "ExportDialog:导出碟库",
                                         "PrintPreview:打印碟片清单"}));
    }

    // An empty catalogue offers the import on its cover, where there is no
    // record to act on; the cover's click does what it did.
    void coverOfAnEmptyCatalogue()
    {
        // A catalogue with no records, so the list's cover is shown.
        showWindow(StateWith({}));
        QWidget* cover = m_w->animePad();
        QVERIFY(cover->isVisible());
        // The click goes through the window handle at the cover's centre, so the window routes it
        // as it would a real click.
        QTest::mouseClick(m_w->windowHandle(), Qt::RightButton, {},
                          cover->mapTo(m_w.data(), cover->rect().center()));
        QCOMPARE(m_popped, QStringList{"MenuCom"});
        QCOMPARE(s().ViewMode, View::All);
        // With no record, the record items are disabled while the general item and the three new
        // ones stay enabled.
        for (const char* record : {"MenuCom2", "MenuCom3", "MenuCom4", "MenuCom5", "MenuCom6"})
            QVERIFY2(!action(record)->isEnabled(), record);
        for (const char* item : {"MenuCom7", "MenuImport", "MenuExport", "MenuPrint"})
            QVERIFY2(action(item)->isEnabled(), item);

        // A left click only does the cover's own work.
        QTest::mouseClick(m_w->windowHandle(), Qt::LeftButton, {},
                          cover->mapTo(m_w.data(), cover->rect().center()));
        // The left click pops no further menu and changes the view from All to None.
        QCOMPARE(m_popped.size(), 1);
        QCOMPARE(s().ViewMode, View::None);
    }

    // With records the cover's right click does the cover's work and no
    // more: the rows it uncovers carry the menu, with a record to act on.
    void recordItemsComeBackOverTheList()
    {
        QWidget* cover = m_w->animePad();
        QTest::mouseClick(m_w->windowHandle(), Qt::RightButton, {},
                          cover->mapTo(m_w.data(), cover->rect().center()));
        // With two records, the right click on the cover switches to the All view and hides the
        // cover, and no menu pops.
        QCOMPARE(s().ViewMode, View::All);
        QVERIFY(cover->isHidden());
        QVERIFY2(m_popped.isEmpty(), qPrintable(m_popped.join(u' ')));
        // The uncovered first row now carries the menu, with its record items enabled.
        ClickRow(m_w->animeBox(), 0, Qt::RightButton);
        QCOMPARE(m_popped, QStringList({"MenuCom"}));
        for (const char* record : {"MenuCom2", "MenuCom3", "MenuCom4", "MenuCom6"})
            QVERIFY2(action(record)->isEnabled(), record);
        QVERIFY(action("MenuCom6")->isChecked()); // 晴空 waits
    }

    // The real dialog: its folder, name and filters; a filter chosen renames
    // the file; the catalogue in memory is written, unsaved edits and all.
    void exportThroughTheDialog_data()
    {
        QTest::addColumn<int>("downs"); // in the file type box
        QTest::addColumn<QString>("file");
        // Down presses move from the default first filter: two reach the HTML filter and four the
        // Excel one, and the file name's suffix follows.
        QTest::newRow("shelf list") << 2 << "碟库.html";
        QTest::newRow("workbook") << 4 << "碟库.xlsx";
    }
    void exportThroughTheDialog()
    {
        QFETCH(int, downs);
        QFETCH(QString, file);
        // An edit never saved, which the export must still carry.
        s().at(Field::Title, 2) = Cell(QStringLiteral("未保存的片名"));
        QStringList filters;
        // Captures by reference; filters is filled during the key press and read after it.
        m_answer = [&](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            filters = dialog->nameFilters();
            // The checks run in an immediately called lambda because QCOMPARE and QVERIFY return
            // from their function on failure, and the outer lambda must return an int.
            [&] {
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                QCOMPARE(QDir(dialog->directory()), QDir(m_dir->path()));
                // The dialog opens on the data folder with 碟库.csv selected under the first filter.
                QCOMPARE(dialog->selectedFiles(), QStringList{p(QStringLiteral("碟库.csv"))});
                QCOMPARE(dialog->selectedNameFilter(), filters.value(0));
                // The user picks another type in the file type box.
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(types);
                types->setFocus();
                for (int i = 0; i < downs; ++i)
                    QTest::keyClick(types, Qt::Key_Down);
                QCOMPARE(dialog->selectedNameFilter(), filters.value(downs));
                QCOMPARE(dialog->selectedFiles(), QStringList{p(file)});
            }();
            return int(QDialog::Accepted);
        };
        QTest::keyClick(m_w->animeBox(), Qt::Key_E, Qt::ControlModifier);
        // Five filters in this order; downs indexes into this list.
        QCOMPARE(filters, QStringList({"CSV (UTF-8 带 BOM) (*.csv)", "CSV (GB18030) (*.csv)",
                                       "HTML 碟片清单 (*.html *.htm)", "JSON (*.json)",
                                       "Excel 工作簿 (*.xlsx)"}));
        // What the command line writes for the format the filter stands for.
        const ExportMade made =
            ExportBytes(s(), ExportTargetOf(p(file), ExportFormat::CsvUtf8).format,
                        QStringLiteral("Anime.ini"));
        // The HTML file must match those bytes exactly; the workbook is compared by the rows read
        // back from each.
        if (file.endsWith(QStringLiteral(".html"))) {
            const QString html = QString::fromUtf8(read(file));
            QVERIFY2(html.contains(QStringLiteral("<td>未保存的片名</td>")),
                     qPrintable(html.left(400)));
            QCOMPARE(read(file), made.bytes);
        } else {
            Workbook::Sheet sheet, expected;
            QString error;
            QVERIFY2(Workbook::read(p(file), &sheet, &error), qPrintable(error));
            QVERIFY(Workbook::readBytes(made.bytes, &expected, &error));
            QCOMPARE(sheet.rows.value(2).value(0), QStringLiteral("未保存的片名"));
            QCOMPARE(sheet.rows, expected.rows);
        }
        // One box reports the export of 2 records to the chosen path, and the folder holds only
        // that file.
        QCOMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.boxes[0].title, QStringLiteral("导出碟库"));
        QCOMPARE(m_boxes.boxes[0].text, Text::ExportDone(2, p(file)));
        QCOMPARE(entries(), QStringList{file});
    }

    // The file list shows a file's size, type and date whole, not "59…iB".
    void fileDialogsShowWholeColumns_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("import") << int(Qt::Key_I);
        QTest::newRow("export") << int(Qt::Key_E);
    }
    void fileDialogsShowWholeColumns()
    {
        QFETCH(int, key);
        // A long name and a 60000-byte size give the columns wide text to show.
        write(QStringLiteral("电子表格导出的动画清单.csv"), QByteArray(60000, 'x'));
        int checked = 0;
        m_answer = [&](QDialog* d) {
            auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            // Shown rather than run modally, so the view lays out and its model reads the folder.
            d->show();
            [&] {
                QVERIFY(view);
                QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
                // A column fits when its width reaches both its content's size hint and its
                // header's.
                auto fits = [view](int c) {
                    return view->columnWidth(c) >=
                           std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c),
                                    view->header()->sectionSizeHint(c));
                };
                // The columns settle once the folder is read.
                for (int c = 1; c < view->header()->count(); ++c) {
                    const QModelIndex cell = view->model()->index(0, c, view->rootIndex());
                    QTRY_VERIFY(!cell.data().toString().isEmpty());
                    QTRY_VERIFY2(
                        fits(c),
                        qPrintable(
                            QStringLiteral("column %1: %2 < %3")
                                .arg(c)
                                .arg(view->columnWidth(c))
                                .arg(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c))));
                    ++checked;
                }
            }();
            // Rejected after checking, so neither an import nor an export follows.
            return int(QDialog::Rejected);
        };
        QTest::keyClick(m_w->animeBox(), Qt::Key(key), Qt::ControlModifier);
        // Three columns after the name column were checked.
        QCOMPARE(checked, 3);
    }

    void cancelledDialogsDoNothing()
    {
        // With m_answer empty, both dialogs are rejected: no box appears and no file is written to
        // the folder.
        QTest::keyClick(m_w->animeBox(), Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(m_w->animeBox(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(m_dialogs.size(), 2);
        QVERIFY(m_boxes.boxes.isEmpty());
        QVERIFY(entries().isEmpty());
    }

    // The preview prints the shelf list: here to a PDF file, as its print
    // dialog's "print to file" does.
    void printPreviewPrintsTheList()
    {
        int pages = 0;
        const QString pdf = p(QStringLiteral("list.pdf"));
        // The preview's printer is checked for A4 portrait, then pointed at a PDF file and painted
        // once through paintRequested.
        m_answer = [&](QDialog* d) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(d);
            if (!preview)
                return int(QDialog::Rejected);
            QPrinter* printer = preview->printer();
            [&] {
                QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::A4);
                QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
            }();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // Emitting the signal makes its connected slot draw into the printer; the check below
            // expects a PDF from it.
            emit preview->paintRequested(printer);
            pages = 1;
            return int(QDialog::Accepted);
        };
        QTest::keyClick(m_w->animeBox(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(pages, 1);
        QVERIFY(read(QStringLiteral("list.pdf")).startsWith("%PDF"));
    }

    // Start to saving end, as a user does it: the import shows in the list at
    // once, the recovery file follows, "Anime.ini" changes only at the save.
    void importShowsInTheListsAndIsSavedAtExit()
    {
        // The old screen goes first; a fresh state and Main then start the program on a file
        // written beforehand.
        m_screen.reset();
        // QFINDTESTDATA relies on QTEST_SET_MAIN_SOURCE_PATH in main to find the data folder
        // beside this source.
        const QByteArray start = ReadFileBytes(QFINDTESTDATA("data/anime_two_records.ini"));
        write(QStringLiteral("Anime.ini"), start);
        m_state = State::create();
        m_state->DataDir = m_dir->path();
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_boxes.install(*m_screen);
        bool ended = false;
        // The exit handler flags the end instead of quitting, so the test can wait for it.
        m_screen->setExitHandler([&] { ended = true; });
        Main(s(), *m_screen);
        // Waits until the splash has given way to the main window.
        QTRY_VERIFY(m_screen->mainWindow() && !m_screen->splash());
        m_w = m_screen->mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        // After F5 the list shows the file's two records.
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        QCOMPARE(m_w->animeBox()->model()->rowCount(), 2);

        const QString csv = QFINDTESTDATA("data/csv_duplicate_append.csv");
        int previews = 0;
        // The runner now selects the CSV in the file dialog and presses Append in the preview,
        // returning the preview's own result.
        files()->setDialogRunner([&](QDialog* d) {
            if (auto* preview = qobject_cast<ImportPreviewDialog*>(d)) {
                ++previews;
                preview->findChild<QPushButton*>(QStringLiteral("ImportAppend"))->click();
                return preview->result();
            }
            auto* dialog = qobject_cast<QFileDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            [&] {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("导入碟库"));
                QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            }();
            dialog->selectFile(csv);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(m_w->animeBox(), Qt::Key_I, Qt::ControlModifier);
        // Every scripted answer was used and one preview was shown; the single box is the import
        // report.
        m_boxes.verifyAllAnswered();
        QCOMPARE(previews, 1);
        QCOMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.boxes[0].title, QStringLiteral("导入碟库"));
        // Two records appended to two show at once as four rows and RecCount 4. Anime.ini keeps
        // its starting bytes while the recovery file appears.
        QCOMPARE(m_w->animeBox()->model()->rowCount(), 4);
        QCOMPARE(s().RecCount, 4);
        QCOMPARE(read(QStringLiteral("Anime.ini")), start);
        QTRY_VERIFY(QFile::exists(RecoveryPath(m_dir->path())));

        // Yes to the save question that Escape raises on the way to exit.
        m_boxes.answers = {Answer::Yes}; // save at exit
        QTest::keyClick(m_w->animeBox(), Qt::Key_Escape);
        QTRY_VERIFY(ended);
        auto saved = State::create();
        // The saved file parses, holds four records with the imported title 新片 fourth, and
        // Backup.txt keeps the file as it was before the save.
        QVERIFY(Catalogue::parseCatalogue(read(QStringLiteral("Anime.ini")), *saved).result !=
                Catalogue::ParseResult::Damaged);
        QCOMPARE(saved->RecCount, 4);
        QCOMPARE(saved->at(Field::Title, 4).text(), QStringLiteral("新片"));
        QCOMPARE(read(QStringLiteral("Backup.txt")), start);
    }
};

int main(int argc, char* argv[])
{
    // Qt's file dialog keeps its column widths in the user's settings and
    // takes them back the next time; the suite starts from none of its own
    // earlier runs, nor anybody else's.
    QTemporaryDir settings;
    // Set before QApplication is constructed; the folder lasts until main returns.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    TestImportExportPrint t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_import_export_print.moc"

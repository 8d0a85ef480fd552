/*
 * Checks the export that writes the in-memory catalogue as CSV (UTF-8 or GB18030), HTML, JSON or
 * an XLSX workbook. Before each test, init makes a fresh temporary folder and loadAndEdit writes
 * the two-record sample there as Anime.ini, parses it into m_state and changes record 2's title
 * without saving. Every export can then be checked for the unsaved title while Anime.ini keeps its
 * bytes. ExportToFile is driven through a ScriptedScreen, which records each message box and gives
 * scripted answers; ExportBytes and ExportCatalogue, which take no screen, are checked against it.
 * The cases cover how a typed name and the chosen filter pick the path and format, the replace
 * question, failed writes, and targets that must be refused.
 */
#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "code_page_reference.h"
#include "export_catalogue.h"
#include "file_support.h"
#include "scripted_screen.h"
#include "spreadsheet_csv.h"
#include "windows_path_limit.h"
#include "workbook_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

// The export the window and the command line share: the catalogue in memory,
// written whole or not at all.
class TestExportCatalogue : public QObject, private FolderFiles
{
    Q_OBJECT

    std::unique_ptr<State> m_state;

    // The two-record sample as loaded, then one title edited and not saved.
    void loadAndEdit()
    {
        // The same bytes are written to disk and parsed, so the file and m_state agree until the
        // edit below.
        const QByteArray sample = ReadFileBytes(QFINDTESTDATA("data/anime_two_records.ini"));
        write(QStringLiteral("Anime.ini"), sample);
        m_state = State::create();
        // Points the state's data folder at the temporary folder; the deep-folder test moves it to
        // where its own catalogue lives.
        m_state->DataDir = m_dir->path();
        // Any result but Damaged is accepted, but the sample must give exactly two records.
        QVERIFY(Catalogue::parseCatalogue(sample, *m_state).result !=
                Catalogue::ParseResult::Damaged);
        QCOMPARE(m_state->RecCount, 2);
        // Slot 2 is the second record; this title is what the format checks search for, and
        // Anime.ini on disk never gets it.
        m_state->at(Field::Title, 2) = Cell(QStringLiteral("未保存的片名"));
    }

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // On Windows the whole run stops unless this returns more than zero; the deep-folder test
        // needs paths past the classic limit.
        QVERIFY(WindowsPathLimit::enforce() > 0);
#endif
    }
    void init()
    {
        // A new folder for each test function and each data row, so the folder listings see only
        // what that run made.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        loadAndEdit();
    }
    void cleanup()
    {
        // Destroying the QTemporaryDir removes the folder and everything left in it.
        m_dir.reset();
    }

    void eachFormatHoldsTheUnsavedEdit_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        // Both CSV rows use the same name: the encoding comes from the format alone. The name
        // passed to the export has no extension, so the format's suffix is added.
        QTest::newRow("csv utf-8") << int(ExportFormat::CsvUtf8) << "碟库.csv";
        QTest::newRow("csv gb18030") << int(ExportFormat::CsvGb18030) << "碟库.csv";
        QTest::newRow("html") << int(ExportFormat::Html) << "碟库.html";
        QTest::newRow("json") << int(ExportFormat::Json) << "碟库.json";
        QTest::newRow("xlsx") << int(ExportFormat::Xlsx) << "碟库.xlsx";
    }
    void eachFormatHoldsTheUnsavedEdit()
    {
        QFETCH(int, format);
        QFETCH(QString, file);
        // Taken before the export, to show afterwards that exporting leaves the catalogue file
        // alone.
        const QByteArray catalogue = read(QStringLiteral("Anime.ini"));
        ScriptedScreen screen;
        QVERIFY(ExportToFile(*m_state, screen, p(QStringLiteral("碟库")), ExportFormat(format)));

        const QByteArray bytes = read(file);
        QString text;
        switch (ExportFormat(format)) {
        case ExportFormat::CsvUtf8: {
            // The UTF-8 CSV must start with the three-byte UTF-8 byte-order mark; the GB18030 one
            // below must not.
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            QList<Csv::Row> rows;
            Csv::ParseError error;
            QVERIFY(Csv::parse(bytes, Csv::Encoding::Utf8, &rows, &error));
            // The header row plus the two records; rows[2] is record 2 and field 0 its title.
            QCOMPARE(rows.size(), 3);
            text = rows[2].fields[0].text;
            break;
        }
        case ExportFormat::CsvGb18030:
            QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
            // The GB18030 bytes are decoded back to text so that the Chinese title can be
            // searched.
            text = ReferenceFromGb18030(bytes);
            break;
        case ExportFormat::Html:
            text = QString::fromUtf8(bytes);
            // The page heading names the catalogue file.
            QVERIFY(text.contains(QStringLiteral("碟片清单 — Anime.ini")));
            break;
        case ExportFormat::Json:
            // The JSON is an array of records, so index 1 is the edited second record.
            text = QJsonDocument::fromJson(bytes).array().at(1).toObject()[u"title"].toString();
            break;
        case ExportFormat::Xlsx: {
            Workbook::Sheet sheet;
            QString error;
            // On failure the reader's error text is printed.
            QVERIFY2(Workbook::readBytes(bytes, &sheet, &error), qPrintable(error));
            QCOMPARE(sheet.rows.size(), 3);
            // Row 0 is the header, so row 2 column 0 is the edited title.
            text = sheet.rows[2].value(0);
            break;
        }
        }
        // On failure the first 300 characters of what was found are printed.
        QVERIFY2(text.contains(QStringLiteral("未保存的片名")), qPrintable(text.left(300)));
        // What the command line writes for the same catalogue; a workbook
        // says when it was made, so its cells are compared.
        const ExportMade made =
            ExportBytes(*m_state, ExportFormat(format), QStringLiteral("Anime.ini"));
        // Neither an error nor a note is expected for this small catalogue.
        QVERIFY(made.error.isEmpty());
        QVERIFY(made.note.isEmpty());
        if (ExportFormat(format) == ExportFormat::Xlsx) {
            Workbook::Sheet here, there;
            QString error;
            QVERIFY(Workbook::readBytes(bytes, &here, &error));
            QVERIFY(Workbook::readBytes(made.bytes, &there, &error));
            QCOMPARE(here.rows, there.rows);
        } else {
            QCOMPARE(bytes, made.bytes);
        }

        // A single box: the target did not exist before, so no replace question comes first.
        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(screen.boxes[0].title, QStringLiteral("导出碟库"));
        // The done message gives the record count and the full path with the extension added.
        QCOMPARE(screen.boxes[0].text, Text::ExportDone(2, p(file)));
        QVERIFY(screen.boxes[0].text.contains(QStringLiteral("2 条记录")));
        // The catalogue itself is the save's business.
        QCOMPARE(read(QStringLiteral("Anime.ini")), catalogue);
        // Only the catalogue and the export are in the folder, so no temporary file is left
        // behind.
        QCOMPARE(entries(), QStringList({"Anime.ini", file}));
    }

    void typedNameAndChosenFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        const int utf8 = int(ExportFormat::CsvUtf8), gb = int(ExportFormat::CsvGb18030),
                  html = int(ExportFormat::Html), json = int(ExportFormat::Json),
                  xlsx = int(ExportFormat::Xlsx);
        // The rule these rows check: a typed extension that names a format wins, in any letter
        // case. A typed .csv keeps the chosen filter's encoding if that filter is a CSV one, and
        // is UTF-8 otherwise. Any other extension, or none, gets the filter's suffix appended:
        // "/d/Anime.ini" under UTF-8 becomes "/d/Anime.ini.csv".
        QTest::newRow("no extension: the filter's") << "/d/list" << gb << "/d/list.csv" << gb;
        QTest::newRow("no extension, html") << "/d/list" << html << "/d/list.html" << html;
        QTest::newRow("typed json wins") << "/d/list.json" << utf8 << "/d/list.json" << json;
        QTest::newRow("typed html, any case") << "/d/L.HTML" << json << "/d/L.HTML" << html;
        QTest::newRow("typed htm") << "/d/l.htm" << utf8 << "/d/l.htm" << html;
        QTest::newRow("typed csv keeps the CSV filter's encoding")
            << "/d/l.csv" << gb << "/d/l.csv" << gb;
        QTest::newRow("typed csv under another filter: UTF-8")
            << "/d/l.Csv" << json << "/d/l.Csv" << utf8;
        QTest::newRow("another extension gets the filter's")
            << "/d/Anime.ini" << utf8 << "/d/Anime.ini.csv" << utf8;
        // Only the last path component is searched for an extension, so "v1.2" does not count.
        QTest::newRow("a dot in a folder name is no extension")
            << "/d/v1.2/list" << json << "/d/v1.2/list.json" << json;
        QTest::newRow("no extension, workbook") << "/d/list" << xlsx << "/d/list.xlsx" << xlsx;
        QTest::newRow("typed xlsx wins") << "/d/list.XLSX" << gb << "/d/list.XLSX" << xlsx;
        QTest::newRow("typed csv under the workbook filter: UTF-8")
            << "/d/list.csv" << xlsx << "/d/list.csv" << utf8;
        // ".xls" is not ".xlsx", so it is treated like any other extension and ".xlsx" is appended
        // after it.
        QTest::newRow("an old .xls is another extension")
            << "/d/list.xls" << xlsx << "/d/list.xls.xlsx" << xlsx;
    }
    void typedNameAndChosenFilter()
    {
        QFETCH(QString, typed);
        QFETCH(int, chosen);
        // Only path and format are worked out here; the paths under /d never have to exist.
        const ExportTarget t = ExportTargetOf(typed, ExportFormat(chosen));
        // QTEST compares with the data column of that name.
        QTEST(t.path, "path");
        QTEST(int(t.format), "format");
    }

    void replacingAFileIsAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("yes") << int(Answer::Yes) << true;
        QTest::newRow("no") << int(Answer::No) << false;
    }
    void replacingAFileIsAsked()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        // Typing "old" with the JSON filter gets ".json" appended and lands on this existing file,
        // so the question must come.
        write(QStringLiteral("old.json"), "old");
        ScriptedScreen screen;
        // The one answer the scripted screen gives to the replace question.
        screen.answers = {Answer(answer)};
        QCOMPARE(ExportToFile(*m_state, screen, p(QStringLiteral("old")), ExportFormat::Json),
                 replaced);
        // Whatever the answer, the first box is the question, naming the full path.
        QCOMPARE(screen.boxes[0].text, Text::ExportReplaceQuestion(p(QStringLiteral("old.json"))));
        // After yes, the done message follows; after no, nothing more is shown.
        QCOMPARE(screen.boxes.size(), replaced ? 2 : 1);
        // The old content survives only when the user declined.
        QCOMPARE(read(QStringLiteral("old.json")) == "old", !replaced);
    }

    // The reason reaches the box; the old file stays whole and nothing is
    // left beside it.
    void failedWriteSaysWhyAndLeavesNoHalfFile()
    {
#ifdef Q_OS_WIN
        QSKIP("No limit of a file's size a test can set on Windows");
#else
        // An existing file for the export to replace: its content must survive the failed write.
        write(QStringLiteral("list.html"), "the old list");
        // Slots 3 to 400 get long titles so the export runs well past the 16384-byte limit set
        // below.
        for (int slot = 3; slot <= 400; ++slot) {
            m_state->at(Field::Id, slot) = Cell(slot);
            m_state->at(Field::Title, slot) = Cell(QStringLiteral("一个很长的片名%1").arg(slot));
        }
        // The record count is raised to the last slot filled.
        m_state->RecCount = 400;
        ScriptedScreen screen;
        screen.answers = {Answer::Yes};
        // The current limit is saved so it can be restored.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Passing RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the
        // signal ignored, the write fails with EFBIG instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered, so the old value can be put back.
        small.rlim_cur = 16384;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written =
            ExportToFile(*m_state, screen, p(QStringLiteral("list.html")), ExportFormat::Json);
        // Restored before any check, because a failing QCOMPARE returns at once and would
        // otherwise leave the limit in force.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        // The replace question, answered yes, then the error.
        QCOMPARE(screen.boxes.size(), 2);
        QCOMPARE(screen.boxes[1].icon, MsgIcon::Error);
        // The error box carries the system's own text for EFBIG.
        QCOMPARE(screen.boxes[1].text, Text::ExportFailed(p(QStringLiteral("list.html")),
                                                          QString::fromLocal8Bit(strerror(EFBIG))));
        // The old file keeps its bytes and no partial file is left beside it.
        QCOMPARE(read(QStringLiteral("list.html")), QByteArray("the old list"));
        QCOMPARE(entries(), QStringList({"Anime.ini", "list.html"}));
#endif
    }

    void folderThatIsNotThere()
    {
        ScriptedScreen screen;
        // The folder "gone" does not exist.
        const QString where = p(QStringLiteral("gone/list"));
        // With no file to replace, no question is asked; the only box is the error.
        QVERIFY(!ExportToFile(*m_state, screen, where, ExportFormat::CsvUtf8));
        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
#ifdef Q_OS_WIN
        // The expected reason is the platform's message for a missing path: ERROR_PATH_NOT_FOUND
        // on Windows, ENOENT elsewhere.
        const QString missing = qt_error_string(ERROR_PATH_NOT_FOUND);
#else
        const QString missing = QString::fromLocal8Bit(strerror(ENOENT));
#endif
        // The reported path already has ".csv" added.
        QCOMPARE(screen.boxes[0].text, Text::ExportFailed(where + QStringLiteral(".csv"), missing));
        // Nothing is created, not even the missing folder.
        QCOMPARE(entries(), QStringList({"Anime.ini"}));
    }
    // The catalogue, its backup and its recovery file are refused under any
    // name, and a pipe or a device is never replaced by a file; nothing is
    // asked and nothing written.
    void refusesWhatAnExportMustNotReplace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // One reason covers every route that reaches the catalogue file.
        const QString catalogue = QStringLiteral("这是碟库文件本身");
        // "link" is a symbolic link straight to the target, "link2" goes through a second link,
        // "hard" is a second name of the same file, and "dirlink" reaches the catalogue through a
        // linked folder.
        QTest::newRow("link to the catalogue") << "link"
                                               << "Anime.ini" << catalogue;
        QTest::newRow("link to a link to the catalogue") << "link2"
                                                         << "Anime.ini" << catalogue;
        QTest::newRow("hard link to the catalogue") << "hard"
                                                    << "Anime.ini" << catalogue;
        QTest::newRow("link through a linked folder") << "dirlink"
                                                      << "Anime.ini" << catalogue;
        QTest::newRow("link to the backup")
            << "link"
            << "Backup.txt" << QStringLiteral("这是碟库的备份 Backup.txt");
        // The recovery file does not exist, so this link dangles and is still refused.
        QTest::newRow("link to a recovery file not made yet")
            << "link"
            << "Anime.ini.recovery" << QStringLiteral("这是碟库未保存修改的恢复文件");
        const QString notFile =
            QStringLiteral("它不是普通文件（是文件夹、命名管道或设备），不能用导出的文件替换");
        // A pipe or a device has no target file, so the target column is empty.
        QTest::newRow("named pipe") << "fifo"
                                    << "" << notFile;
        QTest::newRow("device") << "device"
                                << "" << notFile;
        QTest::newRow("link to a device") << "devlink"
                                          << "" << notFile;
    }
    void refusesWhatAnExportMustNotReplace()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        // A real backup file, so the links that point to it lead somewhere.
        write(QStringLiteral("Backup.txt"), "backup");
        const QString shelf = p(QStringLiteral("shelf.csv"));
        // The POSIX calls take local 8-bit names.
        const QByteArray to = QFile::encodeName(p(target));
        const QByteArray at = QFile::encodeName(shelf);
#ifdef Q_OS_WIN
        // A hard link is the only kind made on Windows; every other row is skipped there.
        if (kind != u"hard")
            QSKIP("No symbolic link, named pipe or device a test can make on Windows");
        // CreateHardLinkW takes the new name first, then the existing file.
        QVERIFY(::CreateHardLinkW(reinterpret_cast<const wchar_t*>(shelf.utf16()),
                                  reinterpret_cast<const wchar_t*>(p(target).utf16()), nullptr));
#else
        if (kind == u"link") {
            QCOMPARE(symlink(to.constData(), at.constData()), 0);
        } else if (kind == u"link2") {
            // A relative link is resolved from the folder it sits in, so "between" leads to the
            // target and shelf.csv leads to "between".
            QCOMPARE(symlink(to.constData(), QFile::encodeName(p("between")).constData()), 0);
            QCOMPARE(symlink("between", at.constData()), 0);
        } else if (kind == u"hard") {
            QCOMPARE(link(to.constData(), at.constData()), 0);
        } else if (kind == u"dirlink") {
            // "here" points at the folder itself, so shelf.csv reaches the catalogue by a path
            // that does not name the catalogue's folder.
            QCOMPARE(symlink(".", QFile::encodeName(p("here")).constData()), 0);
            QCOMPARE(symlink("here/Anime.ini", at.constData()), 0);
        } else if (kind == u"fifo") {
            QCOMPARE(mkfifo(at.constData(), 0600), 0);
        } else if (kind == u"device" || kind == u"devlink") {
            // A null device of its own, where the system lets a test make one.
            const QByteArray node = QFile::encodeName(p("null"));
            // Making a device node usually needs privileges; when the system refuses, the row is
            // skipped.
            if (mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("cannot make a device node here");
            if (kind == u"device")
                QCOMPARE(rename(node.constData(), at.constData()), 0);
            else
                QCOMPARE(symlink("null", at.constData()), 0);
        }
#endif
        // Taken before any attempt, to prove afterwards that nothing was added, removed or
        // changed.
        const QStringList before = entries();
        const QByteArray catalogue = read(QStringLiteral("Anime.ini"));

        // Each format is tried both with a screen and through ExportCatalogue.
        for (ExportFormat format :
             {ExportFormat::CsvUtf8, ExportFormat::Json, ExportFormat::Xlsx}) {
            ScriptedScreen screen;
            const bool csv = format == ExportFormat::CsvUtf8;
            // CSV uses shelf.csv as it is; the other formats get the extension they want, so the
            // typed name is not changed before the check.
            const QString typed = csv ? shelf : p("shelf." + ExportSuffix(format));
            if (!csv) // the same file under the name the format wants
                QCOMPARE(rename(at.constData(), QFile::encodeName(typed).constData()), 0);
            // Refused without asking: a single error box and no replace question.
            QVERIFY(!ExportToFile(*m_state, screen, typed, format));
            QCOMPARE(screen.boxes.size(), 1);
            QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
            QCOMPARE(screen.boxes[0].text, Text::ExportRefused(typed, reason));
            QString why;
            // The call without a screen reports the same reason through why.
            QVERIFY(!ExportCatalogue(*m_state, format, typed, p("Anime.ini"), &why));
            QCOMPARE(why, reason);
            if (!csv)
                QCOMPARE(rename(QFile::encodeName(typed).constData(), at.constData()), 0);
        }
        QCOMPARE(entries(), before);
        QCOMPARE(read(QStringLiteral("Anime.ini")), catalogue);
        QCOMPARE(read(QStringLiteral("Backup.txt")), QByteArray("backup"));
        QVERIFY(!QFileInfo::exists(p(QStringLiteral("Anime.ini.recovery"))));
        const QFileInfo still(shelf);
        // A symbolic link is still a link afterwards, so no regular file has replaced it; a hard
        // link never reports as one.
        QCOMPARE(still.isSymLink(), kind.contains(u"link") && kind != u"hard");
        // The pipe and the device node are still not regular files.
        if (kind == u"fifo" || kind == u"device")
            QVERIFY(!still.isFile());
    }

    // A second name of the catalogue is known for it where the folder's path
    // passes 260 characters too.
    void hardLinkInADeepFolderRefused()
    {
        // DeepFolder is asked for 300; an empty path means the folder could not be made.
        const QString dir = DeepFolder(m_dir->path(), 300);
        QVERIFY(!dir.isEmpty());
        const QString catalogue = dir + QStringLiteral("/Anime.ini");
        const QString shelf = dir + QStringLiteral("/shelf.csv");
        WriteFileBytes(catalogue, read(QStringLiteral("Anime.ini")));
#ifdef Q_OS_WIN
        const auto longForm = [](const QString& path) {
            return L"\\\\?\\" + QDir::toNativeSeparators(path).toStdWString();
        };
        QVERIFY(::CreateHardLinkW(longForm(shelf).c_str(), longForm(catalogue).c_str(), nullptr));
#else
        QCOMPARE(
            link(QFile::encodeName(catalogue).constData(), QFile::encodeName(shelf).constData()),
            0);
#endif
        // The data folder follows the catalogue into the deep folder.
        m_state->DataDir = dir;
        QString why;
        // The catalogue's path is passed outright, not built with p.
        QVERIFY(!ExportCatalogue(*m_state, ExportFormat::CsvUtf8, shelf, catalogue, &why));
        QCOMPARE(why, QStringLiteral("这是碟库文件本身"));
        QCOMPARE(ReadFileBytes(catalogue), read(QStringLiteral("Anime.ini")));
        // The deep folder holds only the catalogue and its second name: nothing was written beside
        // them.
        QCOMPARE(FolderEntries(dir), QStringList({"Anime.ini", "shelf.csv"}));
    }

    // A file of the same bytes as the catalogue is not the catalogue.
    void copyOfTheCatalogueIsReplaced()
    {
        // A separate file whose content equals the catalogue's.
        write(QStringLiteral("copy.csv"), read(QStringLiteral("Anime.ini")));
        ScriptedScreen screen;
        screen.answers = {Answer::Yes};
        // Replaced after yes: the refusal depends on which file a name leads to, not on what it
        // holds.
        QVERIFY(ExportToFile(*m_state, screen, p("copy.csv"), ExportFormat::CsvUtf8));
        QCOMPARE(read(QStringLiteral("copy.csv")),
                 ExportBytes(*m_state, ExportFormat::CsvUtf8, QStringLiteral("Anime.ini")).bytes);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestExportCatalogue)
#include "tst_export_catalogue.moc"

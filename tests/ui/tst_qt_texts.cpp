#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtTest/QTest>

#include "app_setup.h"

// Qt's own dialogs (choosing a file, printing) speak Chinese with the rest.
// The Windows folder carries Qt's translations beside the program, where Qt
// itself does not look: its library path points outside the folder.
class TestQtTexts : public QObject
{
    Q_OBJECT
    QString m_folder;

private slots:
    void initTestCase()
    {
        const QString qt =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
        if (!QFile::exists(qt))
            QSKIP("Qt's Chinese translation is not installed here");
        m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
        QVERIFY(!QDir(m_folder).exists());
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::copy(qt, m_folder + QStringLiteral("/qtbase_zh_CN.qm")));
    }
    void cleanupTestCase()
    {
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
    }

    void translationBesideTheProgramIsUsed()
    {
        setupApplication(*qApp);
        const QList<QTranslator*> translators = qApp->findChildren<QTranslator*>();
        QCOMPARE(translators.size(), 1);
        QCOMPARE(QFileInfo(translators.first()->filePath()).absolutePath(),
                 QFileInfo(m_folder).absoluteFilePath());
        const QString open = QCoreApplication::translate("QFileDialog", "&Open");
        QVERIFY2(open.contains(QStringLiteral("打开")), qPrintable(open));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestQtTexts t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_qt_texts.moc"

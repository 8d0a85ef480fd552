#include <QApplication>
#include <QDirIterator>
#include <QPixmap>
#include <QtTest/QTest>

#include "pictures.h"

// On a screen scaled by two every picture comes from its "@2x" version and
// keeps its logical size.
class TestHiDpi : public QObject
{
    Q_OBJECT
private slots:
    void everyPictureHasASharpVersion()
    {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        int checked = 0;
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.jpg"), QStringLiteral("*.png")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Qt's own resources are not ours to redraw; the program icon comes
            // in explicit sizes, one file each, and the icon picks among them.
            if (path.contains(QLatin1String("@2x")) || path.startsWith(QLatin1String(":/qt-project.org")) ||
                path.startsWith(QLatin1String(":/icons/mirelda-")))
                continue;
            QImage plain(path);
            const QPixmap chosen = LoadPicture(path);
            QVERIFY2(!plain.isNull(), qPrintable(path));
            QVERIFY2(chosen.devicePixelRatio() == 2.0, qPrintable(path));
            QCOMPARE(chosen.deviceIndependentSize().toSize(), plain.size());
            ++checked;
        }
        QVERIFY(checked > 100);
    }
};

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_hidpi.moc"

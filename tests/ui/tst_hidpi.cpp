#include <QApplication>
#include <QDirIterator>
#include <QPixmap>
#include <QtTest/QTest>

#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "drawer.h"
#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lists.h"
#include "pictures.h"
#include "skins.h"

#include <QLabel>

// On a scaled screen every picture comes from its "@2x" version, keeps its
// logical size and is drawn pixel for pixel: at 125 % or 150 % a picture made
// for twice the size would be thinned out when drawn, dropping whole rows and
// columns of its strokes. CTest runs the suite at 2, 1.5 and 1.25.
class TestHiDpi : public QObject
{
    Q_OBJECT
private slots:
    void everyPictureHasASharpVersion()
    {
        const qreal ratio = qApp->devicePixelRatio();
        QVERIFY(ratio > 1.0);
        int checked = 0;
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.jpg"), QStringLiteral("*.png")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Qt's own resources are not ours to redraw; the program icon comes
            // in explicit sizes, one file each, and the icon picks among them.
            if (path.contains(QLatin1String("@2x")) ||
                path.startsWith(QLatin1String(":/qt-project.org")) ||
                path.startsWith(QLatin1String(":/icons/mirelda-")))
                continue;
            QImage plain(path);
            const QPixmap chosen = LoadPicture(path);
            QVERIFY2(!plain.isNull(), qPrintable(path));
            QVERIFY2(qFuzzyCompare(chosen.devicePixelRatio(), ratio), qPrintable(path));
            QCOMPARE(chosen.size(), (QSizeF(plain.size()) * ratio).toSize());
            QCOMPARE(chosen.deviceIndependentSize().toSize(), plain.size());
            ++checked;
        }
        QVERIFY(checked > 100);
    }

    // Every picture a window shows came through the loader: a picture loaded
    // any other way is blurred up from its small version.
    void everyWindowShowsSharpPictures_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("day") << 1;
        QTest::newRow("night") << 2;
    }
    void everyWindowShowsSharpPictures()
    {
        QFETCH(int, skin);
        setupApplication(*qApp);
        auto state = StateWith({{"晴空", "DVD-9", 3, "冒险", "★★★★", "A-1", "", "", 1}});
        AppScreen screen(*state);
        screen.showSplash();
        screen.splash()->timer()->stop();
        screen.createHiddenWindows();
        screen.showMain();
        if (skin == 1)
            SkinDay(*state, screen);
        else
            SkinNight(*state, screen);
        state->ViewMode = View::All;
        RefreshList(*state, screen);

        QList<std::pair<QString, QPixmap>> pictures;
        const QList<QWidget*> windows = {screen.splash(), screen.mainWindow(), screen.editor(),
                                         screen.findWindow()};
        pictures << std::pair{QStringLiteral("Form0"), screen.splash()->backgroundPicture()}
                 << std::pair{QStringLiteral("Form1"), screen.mainWindow()->backgroundPicture()}
                 << std::pair{QStringLiteral("ComBox"),
                              screen.mainWindow()->drawer()->backgroundPicture()}
                 << std::pair{QStringLiteral("Form2"), screen.editor()->backgroundPicture()}
                 << std::pair{QStringLiteral("Form3"), screen.findWindow()->backgroundPicture()};
        for (QWidget* window : windows) {
            QList<QWidget*> widgets = window->findChildren<QWidget*>();
            widgets.prepend(window);
            for (QWidget* w : widgets) {
                const QString name = w->objectName();
                if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull())
                    pictures << std::pair{name, label->pixmap()};
                if (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::BitmapCursor)
                    pictures << std::pair{name + QStringLiteral(" cursor"), w->cursor().pixmap()};
            }
        }
        int labels = 0;
        for (const auto& [name, picture] : pictures) {
            QVERIFY2(!picture.isNull(), qPrintable(name));
            QVERIFY2(qFuzzyCompare(picture.devicePixelRatio(), qApp->devicePixelRatio()),
                     qPrintable(name));
            labels += !name.endsWith(QLatin1String("cursor"));
        }
        // The drawer's 26 pictures, the editor's 36, the find window's
        // 10, the two list covers and the five backgrounds.
        QVERIFY2(labels >= 79, qPrintable(QString::number(labels)));
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_hidpi.moc"

// Texts that share one block must still behave as independent QStrings:
// changing one leaves the others alone, and they outlive the pool.
#include "catalogue_codec.h"
#include "code_page_reference.h"
#include "text_pool.h"

#include <QtTest/QTest>

#include <memory>

class TestTextPool : public QObject
{
    Q_OBJECT

private slots:
    void textsAreIndependent_data();
    void textsAreIndependent();
    void lastTextGrowsAlone();
    void overflowGetsItsOwnAllocation();
    void loadedCellsAreIndependent();
};

namespace {

QString add(TextPool& pool, const QString& s)
{
    return pool.add(s.constData(), s.size());
}

} // namespace

// Each way of changing a text, applied to the middle one of three.
void TestTextPool::textsAreIndependent_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("append") << 0 << QStringLiteral("乙二x");
    QTest::newRow("prepend") << 1 << QStringLiteral("x乙二");
    QTest::newRow("replace") << 2 << QStringLiteral("乙x");
    QTest::newRow("write a character") << 3 << QStringLiteral("x二");
    QTest::newRow("clear") << 4 << QString();
}

void TestTextPool::textsAreIndependent()
{
    QFETCH(int, change);
    QFETCH(QString, expected);
    auto pool = std::make_unique<TextPool>(64);
    QString a = add(*pool, QStringLiteral("甲一"));
    QString b = add(*pool, QStringLiteral("乙二"));
    QString c = pool->addLatin1("DVD-9", 5);
    pool.reset(); // the texts keep the block alive
    switch (change) {
    case 0:
        b += u'x';
        break;
    case 1:
        b.prepend(u'x');
        break;
    case 2:
        b.replace(u'二', u'x');
        break;
    case 3:
        b[0] = u'x';
        break;
    case 4:
        b.clear();
        break;
    }
    QCOMPARE(b, expected);
    QCOMPARE(a, QStringLiteral("甲一"));
    QCOMPARE(c, QStringLiteral("DVD-9"));
    // Terminated, for code that reads utf16() as a C string.
    QCOMPARE(a.utf16()[a.size()], u'\0');
    QCOMPARE(c.utf16()[c.size()], u'\0');
}

// With every other text gone, the one left owns the block and may grow into
// the rest of it.
void TestTextPool::lastTextGrowsAlone()
{
    QString kept;
    {
        TextPool pool(1024);
        QString first = add(pool, QStringLiteral("前"));
        kept = add(pool, QStringLiteral("中"));
        QString after = add(pool, QStringLiteral("后"));
    }
    for (int i = 0; i < 500; ++i)
        kept += u'字';
    QCOMPARE(kept.size(), 501);
    QCOMPARE(kept.front(), u'中');
    QCOMPARE(kept.back(), u'字');
}

void TestTextPool::overflowGetsItsOwnAllocation()
{
    TextPool pool(8);
    const QString a = add(pool, QStringLiteral("一二三四五"));
    const QString b = add(pool, QStringLiteral("六七八九十"));
    const QString c = pool.addLatin1("ABCDEFGHIJ", 10);
    QCOMPARE(a, QStringLiteral("一二三四五"));
    QCOMPARE(b, QStringLiteral("六七八九十"));
    QCOMPARE(c, QStringLiteral("ABCDEFGHIJ"));
}

// The table after a load: cells changed, copied and replaced the ways the
// editor and the clipboard do, the others keep their texts.
void TestTextPool::loadedCellsAreIndependent()
{
    const QByteArray file = ReferenceGb18030(
        QStringLiteral("\"2003-12-24\"\r\n"
                       "1,\"甲\",\"DVD-9\",2,\"科幻\",\"★★\",\"A-1\",\"简介一\",\"A-1\",0\r\n"
                       "2,\"乙\",\"DVD-5\",1,\"冒险\",\"★\",\"B\",\"简介二\",\"B-2\",1\r\n"));
    auto s = State::create();
    QCOMPARE(Catalogue::parseCatalogue(file, *s).result, Catalogue::ParseResult::Loaded);
    const Cell copied = s->at(Field::Synopsis, 1);
    QString grown = s->at(Field::Title, 1).text();
    grown += QStringLiteral("传");
    s->at(Field::Title, 1) = Cell(grown);
    s->at(Field::Genre, 2) = Cell(QStringLiteral("奇幻"));

    QCOMPARE(s->at(Field::Title, 1).text(), QStringLiteral("甲传"));
    QCOMPARE(s->at(Field::Media, 1).text(), QStringLiteral("DVD-9"));
    QCOMPARE(s->at(Field::Title, 2).text(), QStringLiteral("乙"));
    QCOMPARE(s->at(Field::Genre, 2).text(), QStringLiteral("奇幻"));
    QCOMPARE(copied.text(), QStringLiteral("简介一"));

    // A second load replaces every text; the copy taken before still reads.
    QCOMPARE(Catalogue::parseCatalogue(file, *s).result, Catalogue::ParseResult::Loaded);
    QCOMPARE(copied.text(), QStringLiteral("简介一"));
    QCOMPARE(s->at(Field::Title, 1).text(), QStringLiteral("甲"));
}

QTEST_GUILESS_MAIN(TestTextPool)
#include "tst_text_pool.moc"

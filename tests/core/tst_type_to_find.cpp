/*
 * Tests finding a row by typing. TitleBeginsWithTyped matches a title against typed text through
 * the readings ReadingsOf gives, and TypedRow picks the row of the main or waiting list that the
 * text leads to. TypeToFindChar decides which key presses are collected, and TypedText joins the
 * keys that come within an interval. TypedRow works on the list a State keeps in ListIndex or
 * WaitIndex, so the tests fill those by hand over records placed with PutRecord or StateWith.
 */
#include "code_page_reference.h"
#include "keys.h"
#include "lists.h"
#include "pinyin.h"
#include "tst_views_fixture.h"

#include <QtTest/QTest>

// Finding a row by typing: the pinyin rule for titles, the row it leads to,
// and which keys are collected.
class TestTypeToFind : public QObject
{
    Q_OBJECT

private slots:
    // Each typed letter must either continue the reading of the current character or begin the
    // reading of the next one, starting from the title's first character. Any prefix of a reading
    // counts, so chg is ch of one reading and g of the next.
    void titleBeginsWithTyped_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        const QString chenguang = QStringLiteral("晨光列车");
        QTest::newRow("initials") << chenguang << "cglc" << true;
        QTest::newRow("full pinyin") << chenguang << "chenguanglieche" << true;
        QTest::newRow("whole, then initials") << chenguang << "chenglc" << true;
        QTest::newRow("initial, then whole") << chenguang << "cguanglc" << true;
        QTest::newRow("part of a reading") << chenguang << "chg" << true;
        QTest::newRow("first letter only") << chenguang << "c" << true;
        QTest::newRow("not from the start") << chenguang << "glc" << false;
        QTest::newRow("longer than the title") << chenguang << "cglcx" << false;
        // Within a reading the letters must match in order: chan fails at a, where the reading has
        // e.
        QTest::newRow("wrong letter inside a reading") << chenguang << "chan" << false;
        // Readings carry no tone, and ü may be typed as v or as u, as the two 女 rows show.
        QTest::newRow("tone-free") << QStringLiteral("绿") << "lv" << true;
        QTest::newRow("one reading, 长 chang") << QStringLiteral("长门有希") << "cmyx" << true;
        QTest::newRow("other reading, 长 zhang")
            << QStringLiteral("长门有希") << "zhangmen" << true;
        QTest::newRow("several readings in one title")
            << QStringLiteral("重装机兵") << "chongzhuangjb" << true;
        QTest::newRow("no historical readings, 刺 qi")
            << QStringLiteral("刺客伍六七") << "q" << false;
        QTest::newRow("ü as v") << QStringLiteral("女神异闻录") << "nvsywl" << true;
        QTest::newRow("ü as u") << QStringLiteral("女神异闻录") << "nushen" << true;
        QTest::newRow("traditional characters") << QStringLiteral("進擊的巨人") << "jjdjr" << true;
        QTest::newRow("Latin, any case") << QStringLiteral("EVA新世纪福音战士") << "evaxsj" << true;
        // Latin letters are matched one by one in any case, so a Latin word is never shortened to
        // its initial. Spaces, dashes and punctuation are passed over, while digits must be typed.
        QTest::newRow("Latin letters are not initials")
            << QStringLiteral("Code Geass 反叛的鲁路修") << "cg" << false;
        QTest::newRow("Latin words, spaces passed over")
            << QStringLiteral("Code Geass 反叛的鲁路修") << "codegeassf" << true;
        QTest::newRow("digits") << QStringLiteral("86—不存在的战区") << "86bcz" << true;
        QTest::newRow("punctuation passed over")
            << QStringLiteral("「Re:从零开始」") << "recl" << true;
        // Full-width and accented Latin letters match as the plain letter.
        QTest::newRow("full-width Latin")
            << QStringLiteral("ＳＨＩＲＯＢＡＫＯ") << "shiro" << true;
        QTest::newRow("accented Latin") << QStringLiteral("Pokémon 超梦") << "pokemonc" << true;
        // A character without a reading stops the match: 魔法少女 gives mfsn, and the fifth letter m
        // fails at まどか.
        QTest::newRow("kana have no reading")
            << QStringLiteral("魔法少女まどか☆マギカ") << "mfsnm" << false;
        // The first character is stored as a surrogate pair and must still be read as one
        // character.
        QTest::newRow("outside the basic plane")
            << QStringLiteral("\U0002A6A5野") << "zhey" << true;
        QTest::newRow("compatibility ideograph") << QStringLiteral("\uF929月") << "langy" << true;
        // Empty typed text and an empty title never match.
        QTest::newRow("nothing typed") << chenguang << "" << false;
        QTest::newRow("empty title") << QString() << "a" << false;
        // Typed text longer than MaxTyped never matches, even against the 40-character title;
        // exactly MaxTyped letters still match.
        QTest::newRow("more than can be typed")
            << QStringLiteral("晨").repeated(40) << QStringLiteral("c").repeated(MaxTyped + 1)
            << false;
        QTest::newRow("as much as can be typed")
            << QStringLiteral("晨").repeated(40) << QStringLiteral("c").repeated(MaxTyped) << true;
    }
    void titleBeginsWithTyped()
    {
        QFETCH(QString, title);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(TitleBeginsWithTyped(title, typed), matches);
    }

    // Every hanzi of GB2312 has a reading, and nearly all of the CJK block.
    void readingsCoverTheCharacters()
    {
        // Builds every two-byte code with a first byte from 0xB0 to 0xF7 and a second from 0xA1 to
        // 0xFE, which is 72 × 94 = 6768 codes. It leaves out the five codes after 0xF9 in row
        // 0xD7, which gives the 6763 characters counted below.
        QByteArray gb;
        for (int hi = 0xB0; hi <= 0xF7; ++hi)
            for (int lo = 0xA1; lo <= 0xFE; ++lo)
                if (!(hi == 0xD7 && lo > 0xF9))
                    gb.append(char(hi)).append(char(lo));
        const QString hanzi = ReferenceFromGb18030(gb);
        QCOMPARE(hanzi.size(), 6763);
        for (QChar c : hanzi)
            QVERIFY2(!ReadingsOf(c.unicode()).isEmpty(), qPrintable(QString(c)));
        int without = 0;
        // Over U+4E00 to U+9FA5, fewer than 50 characters may lack a reading; the count is printed
        // if the check fails.
        for (char32_t c = 0x4E00; c <= 0x9FA5; ++c)
            without += ReadingsOf(c).isEmpty();
        QVERIFY2(without < 50, qPrintable(QString::number(without)));

        // A character with several readings yields each of them, and 长 must yield both.
        const Readings chang = ReadingsOf(U'长');
        QStringList all;
        for (int i = 0; i < chang.size(); ++i)
            all << QString(chang.at(i));
        QVERIFY(all.contains(QStringLiteral("chang")) && all.contains(QStringLiteral("zhang")));
        // Latin letters and kana have no readings.
        QVERIFY(ReadingsOf(U'a').isEmpty() && ReadingsOf(U'ま').isEmpty());
    }

    void typedRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<int>("expected");
        // Rows 0..5: 晨光 长门 Clannad 晨曦 进击 长门(again)
        QTest::newRow("first match after the current row") << "c" << 0 << false << 1;
        QTest::newRow("growing text starts at the current row") << "ch" << 1 << true << 1;
        QTest::newRow("new text starts after it") << "cm" << 1 << false << 5;
        QTest::newRow("wraps round") << "cg" << 3 << false << 0;
        QTest::newRow("finds the current row last") << "jj" << 4 << false << 4;
        QTest::newRow("Latin") << "clan" << 0 << false << 2;
        QTest::newRow("no match") << "xyz" << 2 << false << -1;
        QTest::newRow("no current row") << "c" << -1 << false << 0;
        // Digits alone are a record id, not a row: 14 is the id shown at row 3, 12 is an id that
        // isn't listed, and 0 is no id. 00014 is refused for its length although its value is 14.
        QTest::newRow("row number") << "14" << 0 << false << 3;
        QTest::newRow("row number of a record not listed") << "12" << 0 << false << -1;
        QTest::newRow("row number 0") << "0" << 0 << false << -1;
        QTest::newRow("too many digits") << "00014" << 0 << false << -1;
        // Mixed with letters, digits are matched against titles, and no title begins with 4.
        QTest::newRow("digits with letters are a title") << "4c" << 0 << false << -1;
    }
    void typedRow()
    {
        QFETCH(QString, typed);
        QFETCH(int, from);
        QFETCH(bool, grows);
        QFETCH(int, expected);
        auto s = LoadedState();
        // The rows show ids 3, 7, 9, 14, 20, 21: a filter's list, not the table's order.
        const QList<std::pair<int, QString>> rows = {{3, "晨光列车"},    {7, "长门"},
                                                     {9, "Clannad"},     {14, "晨曦"},
                                                     {20, "进击的巨人"}, {21, "长门有希"}};
        // ListIndex counts from 1, so row k in TypedRow's numbering is ListIndex[k + 1], and
        // ListCount bounds the search.
        s->ListCount = int(rows.size());
        for (int k = 0; k < rows.size(); ++k) {
            PutRecord(*s, rows[k].first, {.title = rows[k].second});
            s->ListIndex[k + 1] = rows[k].first;
        }
        QCOMPARE(TypedRow(*s, ActiveList::Main, typed, from, grows), expected);
    }

    void typedRowOfTheWaitingList()
    {
        // The waiting list shows record 3 at row 0 and record 1 (甲) at row 1. 乙 is in neither
        // list, and a ListCount of 0 leaves the main list empty, so the last two searches find
        // nothing.
        auto s = StateWith({{.title = "甲"}, {.title = "乙"}, {.title = "丙"}});
        s->WaitCount = 2;
        s->WaitIndex[1] = 3;
        s->WaitIndex[2] = 1;
        s->ListCount = 0;
        QCOMPARE(TypedRow(*s, ActiveList::Wait, u"j", 0, false), 1);
        // Id 3 is at row 0, reached by wrapping round from row 1.
        QCOMPARE(TypedRow(*s, ActiveList::Wait, u"3", 1, false), 0);
        QCOMPARE(TypedRow(*s, ActiveList::Wait, u"y", 0, false), -1);
        QCOMPARE(TypedRow(*s, ActiveList::Main, u"j", 0, false), -1);
    }

    void collectedKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ctrlOrAlt");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("collected");
        // Only letters and the main digit keys are collected, capitals as lower case. Keypad
        // digits, keys held with Ctrl or Alt, space, Enter, punctuation and an empty key text give
        // 0.
        QTest::newRow("letter") << "c" << false << false << "c";
        QTest::newRow("capital") << "C" << false << false << "c";
        QTest::newRow("digit") << "7" << false << false << "7";
        QTest::newRow("keypad digit") << "0" << false << true << "";
        QTest::newRow("Ctrl or Alt letter") << "c" << true << false << "";
        QTest::newRow("space") << " " << false << false << "";
        QTest::newRow("Enter") << "\r" << false << false << "";
        QTest::newRow("punctuation") << "." << false << false << "";
        QTest::newRow("no text") << "" << false << false << "";
    }
    void collectedKeys()
    {
        QFETCH(QString, text);
        QFETCH(bool, ctrlOrAlt);
        QFETCH(bool, keypad);
        QFETCH(QString, collected);
        const char16_t c = TypeToFindChar(text, ctrlOrAlt, keypad);
        // A 0 from TypeToFindChar means nothing was collected and is compared as an empty string.
        QCOMPARE(c ? QString(QChar(c)) : QString(), collected);
    }

    void typedTextFollowsTheInterval()
    {
        TypedText t;
        // add returns true when the key joins the current text and false when it starts a new one.
        QVERIFY(!t.add(u'c', 1000, 400));
        // 1400 is exactly 400 after 1000 and still joins, so the interval includes its end.
        QVERIFY(t.add(u'g', 1400, 400));
        QVERIFY(t.add(u'l', 1500, 400));
        QCOMPARE(t.text(), QStringLiteral("cgl"));
        // 1901 is 401 after the key at 1500: the gap is measured from the last key, not the first,
        // so x starts a new text.
        QVERIFY(!t.add(u'x', 1901, 400));
        QCOMPARE(t.text(), QStringLiteral("x"));
        for (int i = 0; i < 2 * MaxTyped; ++i)
            t.add(u'a', 2000 + i, 400);
        // However many keys come within the interval, the text never grows past MaxTyped.
        QCOMPARE(t.text().size(), MaxTyped);
        t.clear();
        // After clear, the next key always starts a new text.
        QVERIFY(!t.add(u'q', 2100, 400));
        QCOMPARE(t.text(), QStringLiteral("q"));
    }
};

QTEST_GUILESS_MAIN(TestTypeToFind)
#include "tst_type_to_find.moc"

/*
 * Checks how rows of the main and waiting record lists look when painted, comparing the row
 * grabbed from the screen with the same row painted by the list's own delegate with no text or
 * with substitute text. The current row's letters must contrast with the bar behind them in both
 * skins and both focus states. The location tag's area must keep the bar picture's pixels.
 * One-to-four-digit numbers must leave titles at a fixed start, long titles must stop before the
 * tag, and huge values must be cut short in the row, its tooltip and the details panel. Each test
 * gets a fresh state and screen from init and loses them in cleanup.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "details.h"
#include "fit_text.h"
#include "form1.h"
#include "lists.h"
#include "pictures.h"
#include "record_list.h"
#include "skins.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

namespace {

// Turns an 8-bit sRGB channel into linear light with the sRGB transfer curve: small values are
// divided by 12.92, the rest go through the 2.4 power, so 255 gives 1.0 and 0 gives 0.
double channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance from 0 (black) to 1 (white), weighting green most and blue least.
double luminance(QRgb p)
{
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

// Contrast ratio of the lighter luminance plus 0.05 over the darker plus 0.05, independent of
// argument order; white against black gives 1.05 / 0.05 = 21, equal colours give 1.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mean difference per channel between two equally sized pictures over `area`.
double meanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    // Both pictures are read over the same area, so they must both cover it; QRect's right and
    // bottom are inclusive, so every pixel of the area is counted.
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
            // Counts channels, not pixels: one pixel off by 30 in red alone averages to 10.
            n += 3;
        }
    }
    // An empty area yields 0 rather than dividing by zero.
    return n ? sum / n : 0;
}

} // namespace

// How the rows of the two lists look: the current row must read well on every
// bar, and no row text may run over the location tag.
class TestRowLook : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_state;
    // Owns the windows built on m_state, so cleanup resets it before the state.
    std::unique_ptr<AppScreen> m_screen;
    // Not owned; points into m_screen's main window and is stale after cleanup.
    Form1* m_w = nullptr;

    // The row exactly as on screen, cut out of the viewport at its visual rectangle and converted
    // to RGB32 so its pixels compare directly with the delegate-painted images.
    QImage rowAsShown(RecordList* list, int row)
    {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The same row drawn by the list's own delegate without any text: what
    // lies behind the letters.
    QImage rowWithoutText(RecordList* list, int row, bool current)
    {
        // An empty display text leaves only the bar, picture and active look for the delegate to
        // draw.
        return rowWithText(list, row, current, QString());
    }
    // The row drawn by the list's own delegate with `text` in place of its own.
    QImage rowWithText(RecordList* list, int row, bool current, const QString& text)
    {
        // A one-cell model carries just the display text plus the real row's picture and active
        // roles, so the delegate draws the same background while the text is under the test's
        // control.
        const QModelIndex real = list->model()->index(row, 0);
        QStandardItemModel bare(1, 1);
        QStandardItem* item = new QStandardItem;
        item->setData(text, Qt::DisplayRole);
        item->setData(real.data(RecordListModel::PictureRole), RecordListModel::PictureRole);
        item->setData(real.data(RecordListModel::ActiveRole), RecordListModel::ActiveRole);
        // The model takes the item; both go away when `bare` leaves scope after painting.
        bare.setItem(0, 0, item);

        const QRect r = list->visualRect(real);
        QStyleOptionViewItem opt;
        opt.initFrom(list->viewport());
        // Painting at the origin makes the image's coordinates match those of rowAsShown's grab.
        opt.rect = QRect(QPoint(0, 0), r.size());
        opt.font = list->font();
        opt.fontMetrics = QFontMetrics(list->font());
        // A current row is painted selected; otherwise it gets only the enabled state.
        opt.state = QStyle::State_Enabled | (current ? QStyle::State_Selected : QStyle::State_None);
        QImage img(r.size(), QImage::Format_RGB32);
        // Pixels the delegate leaves untouched stay white in both images.
        img.fill(Qt::white);
        QPainter p(&img);
        list->itemDelegate()->paint(&p, opt, bare.index(0, 0));
        return img;
    }

private slots:
    void initTestCase() { setupApplication(*qApp); }

    void init()
    {
        // Seven records cycle through these six locations, so the seventh is at "A-1" again and
        // the sixth has none; the seventh also has no rating, and every record is marked waiting.
        const QString locations[] = {QStringLiteral("A-1"), QStringLiteral("A-2"),
                                     QStringLiteral("B"),   QStringLiteral("C"),
                                     QStringLiteral("D"),   QString()};
        QList<Rec> recs;
        for (int i = 0; i < 7; ++i) {
            Rec r;
            r.title = QStringLiteral("晨光列车%1号").arg(i + 1);
            r.location = locations[i % 6];
            r.rating = i == 6 ? QString() : QStringLiteral("★★★");
            r.waiting = 1;
            recs << r;
        }
        m_state = StateWith(recs);
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_screen->showMain();
        m_w = m_screen->mainWindow();
        // The list is refreshed only after the view mode is set to show all records.
        m_state->ViewMode = View::All;
        RefreshList(*m_state, *m_screen);
    }
    void cleanup()
    {
        m_screen.reset();
        m_state.reset();
    }

    void currentRowReadsWell_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<bool>("waitList");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("row");
        // Two skins by seven rows by two focus states by two lists gives 56 cases.
        for (int skin : {1, 2}) {
            const char* sk = skin == 1 ? "day" : "night";
            for (int row = 0; row < 7; ++row) {
                for (bool active : {true, false}) {
                    const char* ac = active ? "active" : "inactive";
                    QTest::addRow("%s main %s row %d", sk, ac, row)
                        << skin << false << active << row;
                    QTest::addRow("%s waiting %s row %d", sk, ac, row)
                        << skin << true << active << row;
                }
            }
        }
    }
    void currentRowReadsWell()
    {
        QFETCH(int, skin);
        QFETCH(bool, waitList);
        QFETCH(bool, active);
        QFETCH(int, row);
        if (skin == 1)
            SkinDay(*m_state, *m_screen);
        else
            SkinNight(*m_state, *m_screen);
        RecordList* list = waitList ? m_w->subBox() : m_w->animeBox();
        list->setCurrentGridRow(row);
        // The list under test holds the focus exactly when `active` is true: waiting list and
        // active gives Wait, main list and active gives Main, and an inactive case gives the other
        // list the focus.
        m_state->FocusList = (waitList == active) ? ActiveList::Wait : ActiveList::Main;
        // The background is set after the current row and the focus, and before anything is
        // grabbed.
        SetBackground(*m_state, *m_screen);
        QCOMPARE(list->currentGridRow(), row);

        const QImage shown = rowAsShown(list, row);
        const QImage behind = rowWithoutText(list, row, true);
        QCOMPARE(shown.size(), behind.size());

        // The letters are where the picture changed most; their cores set the
        // contrast, their soft edges do not.
        double most = 0;
        // The strongest luminance change between the shown row and its text-less twin marks the
        // letters' cores.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                most = std::max(
                    most, std::abs(luminance(shown.pixel(x, y)) - luminance(behind.pixel(x, y))));
        QList<double> ratios;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = behind.pixel(x, y);
                // Only pixels within a quarter of that strongest change count; with most at 0.8
                // the cut-off is 0.6, so antialiased edges are left out.
                if (std::abs(luminance(a) - luminance(b)) >= 0.75 * most)
                    ratios << contrast(a, b);
            }
        }
        // Demands a clear change and at least ten core pixels, so a row where nothing was drawn
        // fails here instead of passing on a handful of stray pixels.
        QVERIFY2(most > 0.3 && ratios.size() >= 10, "no text found in the current row");
        std::sort(ratios.begin(), ratios.end());
        // The upper middle of the sorted ratios; with 11 ratios it is index 5, the sixth smallest,
        // so a few odd pixels cannot decide the result.
        const double median = ratios[ratios.size() / 2];
        QVERIFY2(median >= 4.5, qPrintable(QStringLiteral("contrast %1:1").arg(median, 0, 'f', 2)));

        // The location tag at the right end is left as drawn.
        const QPixmap bar = LoadPicture(
            QStringLiteral(":/%1.jpg")
                .arg(list->model()->index(row, 0).data(RecordListModel::PictureRole).toString()));
        // The bar picture named by the row's picture role, cropped from its top-left to the row's
        // size, stands for what the tag area must look like.
        QImage picture = bar.toImage().convertToFormat(QImage::Format_RGB32);
        picture = picture.copy(0, 0, shown.width(), shown.height());
        // Fixed rectangle in row coordinates; the next check keeps it inside the grabbed row so
        // meanDifference reads only valid pixels.
        const QRect tag(304, 3, 28, 14);
        QVERIFY(tag.right() < shown.width());
        QVERIFY2(meanDifference(shown, picture, tag) < 6.0, "the tag is hidden in the current row");
    }

    // Numbers of one to four digits: each title starts at the same place, and
    // no number reaches into it.
    void titlesStartAfterTheWidestNumber()
    {
        const QString title = QStringLiteral("晨光列车");
        // One number each of one, two, three and four digits, plus a second four-digit one.
        const int ids[] = {7, 42, 512, 1606, 5000};
        m_state->ListCount = 0;
        for (int id : ids) {
            PutRecord(*m_state, id, {.title = title, .rating = "★", .location = "B"});
            // ListIndex is filled from 1: the pre-increment stores the first id at index 1 and
            // leaves ListCount equal to the number stored.
            m_state->ListIndex[++m_state->ListCount] = id;
        }
        m_w->fillMainList(m_state->ListCount);
        RecordList* list = m_w->animeBox();
        list->setCurrentGridRow(0);
        for (int row = 0; row < m_state->ListCount; ++row) {
            const QString text = list->model()->index(row, 0).data().toString();
            // The model's text must be exactly the row text built for that id before its parts are
            // drawn separately.
            QCOMPARE(text, RowText(*m_state, ids[row]));
            const bool current = row == 0;
            const QImage full = rowWithText(list, row, current, text);
            const QImage titleAlone =
                rowWithText(list, row, current, text.mid(RowTitleStart(text)));
            const QImage behind = rowWithoutText(list, row, current);
            // Where the title's ink begins when it is drawn without its number.
            int titleLeft = -1;
            // Scans columns from the left and stops at the first whose mean difference from the
            // bare row exceeds 3, which is where the title's ink starts.
            for (int x = 0; x < full.width() && titleLeft < 0; ++x)
                if (meanDifference(titleAlone, behind, QRect(x, 0, 1, full.height())) > 3)
                    titleLeft = x;
            QVERIFY(titleLeft > 0);
            const QRect titlePart(titleLeft, 0, full.width() - titleLeft, full.height());
            const QRect numberPart(0, 0, titleLeft, full.height());
            // From that column right, the full row must match the title-alone image pixel for
            // pixel: the number neither moved the title nor drew into it.
            QVERIFY2(meanDifference(full, titleAlone, titlePart) == 0.0,
                     qPrintable(QStringLiteral("row %1: the title moved or the number reached it")
                                    .arg(ids[row])));
            // Left of the title some ink must remain, so the number really was drawn.
            QVERIFY2(meanDifference(full, behind, numberPart) > 1.0,
                     qPrintable(QStringLiteral("row %1: no number").arg(ids[row])));
        }
    }

    void longTitleStopsBeforeTheTag_data()
    {
        QTest::addColumn<bool>("waitList");
        QTest::addColumn<bool>("current");
        QTest::newRow("main") << false << false;
        QTest::newRow("main, current") << false << true;
        QTest::newRow("waiting") << true << false;
        QTest::newRow("waiting, current") << true << true;
    }
    void longTitleStopsBeforeTheTag()
    {
        QFETCH(bool, waitList);
        QFETCH(bool, current);
        const QString title = QStringLiteral("一部片名非常非常长的动画片，长到一行放不下也看不完");
        // Record 2 is the second listed, which is why row 1 is checked below.
        m_state->at(Field::Title, 2) = Cell(title);
        RefreshList(*m_state, *m_screen);
        RecordList* list = waitList ? m_w->subBox() : m_w->animeBox();
        list->setCurrentGridRow(current ? 1 : 0);
        const QModelIndex index = list->model()->index(1, 0);
        // The title must be wider than the tag's left edge plus 40 pixels, so the delegate has to
        // cut it.
        QVERIFY(QFontMetrics(list->font()).horizontalAdvance(index.data().toString()) >
                RowDelegate::TextRight + 40);
        // The tooltip still carries the whole title.
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), title);

        const QImage shown = rowAsShown(list, 1);
        const QImage behind = rowWithoutText(list, 1, current);
        // Letters reach close to the tag, but neither it nor the gap before it.
        const QRect beforeTag(RowDelegate::TextRight - 40, 2, 30, 16);
        const QRect tagAndGap(RowDelegate::TextRight, 0, shown.width() - RowDelegate::TextRight,
                              shown.height());
        QVERIFY(meanDifference(shown, behind, beforeTag) > 5.0);
        QCOMPARE(meanDifference(shown, behind, tagAndGap), 0.0);
    }

    // A huge title or genre reaches the row, its tip and the details panel
    // only as far as a line can show: measured whole, one repaint took a
    // minute. The row still shows its start, cut with "…", before the tag.
    void hugeValuesAreCutBeforeTheyAreDrawn_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("Chinese") << QStringLiteral("晨光列车");
        QTest::newRow("one Latin word") << QStringLiteral("abcd");
        QTest::newRow("outside the basic plane") << QStringLiteral("𠀋𠀋");
    }
    void hugeValuesAreCutBeforeTheyAreDrawn()
    {
        QFETCH(QString, unit);
        // Each unit is repeated one million divided by its length times: four UTF-16 units,
        // 250,000 times, so each case is one million code units, including the surrogate pairs of
        // the last unit.
        const QString huge = unit.repeated(1'000'000 / unit.size());
        m_state->at(Field::Title, 2) = Cell(huge);
        m_state->at(Field::Genre, 2) = Cell(huge);
        RefreshList(*m_state, *m_screen);
        RecordList* list = m_w->animeBox();
        list->setCurrentGridRow(1);
        // Selecting row 1 fills the details panel checked at the end.
        AnimeBoxSelChange(*m_state, *m_screen, 1);

        const QModelIndex index = list->model()->index(1, 0);
        const QString row = index.data().toString();
        // The row text stays within 16 characters of MeasuredAtMost and begins with the first 200
        // characters of the record's normal row text.
        QVERIFY2(row.size() <= MeasuredAtMost + 16, qPrintable(QString::number(row.size())));
        QVERIFY(row.startsWith(RowText(*m_state, 2).left(200)));
        const QString tip = index.data(Qt::ToolTipRole).toString();
        // The tooltip is cut to ToolTipAtMost plus one ellipsis, its body is a prefix of the
        // value, and the character before the ellipsis is no high surrogate, so no pair is split.
        QVERIFY(tip.size() <= RecordListModel::ToolTipAtMost + 1 && tip.endsWith(u'…'));
        QVERIFY(tip.size() > 100 && huge.startsWith(tip.chopped(1)));
        QVERIFY(!tip.at(tip.size() - 2).isHighSurrogate());

        const QImage shown = rowAsShown(list, 1);
        const QImage behind = rowWithoutText(list, 1, true);
        const QRect beforeTag(RowDelegate::TextRight - 40, 2, 30, 16);
        const QRect tagAndGap(RowDelegate::TextRight, 0, shown.width() - RowDelegate::TextRight,
                              shown.height());
        QVERIFY(meanDifference(shown, behind, beforeTag) > 5.0);
        QCOMPARE(meanDifference(shown, behind, tagAndGap), 0.0);

        // The panel: the title cut with "…》", the genre no longer than a line.
        auto* title = qobject_cast<FitLabel*>(m_w->detailLabel(DetailLabel::Data1));
        QVERIFY(title);
        const QString cut = title->shownText();
        QVERIFY2(cut.endsWith(QStringLiteral("…》")), qPrintable(cut));
        // Dropping the first character and the closing two leaves a prefix of the value.
        QVERIFY(cut.size() > 3 && huge.startsWith(cut.mid(1, cut.size() - 3)));
        const QString genre = m_w->detailLabel(DetailLabel::Data4)->text();
        QVERIFY(genre.size() <= MeasuredAtMost && huge.startsWith(genre));
        // The genre is a non-empty prefix at most MeasuredAtMost long and does not end in half a
        // surrogate pair.
        QVERIFY(!genre.isEmpty() && !genre.back().isHighSurrogate());
    }
};

QTEST_MAIN(TestRowLook)
#include "tst_row_look.moc"

// The splash picture, the window icons and the three mouse pointers.
#include "pictures.h"
#include "scenery.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace art {

namespace {

// Paints the 500×300 splash: a dusk landscape, a tilted film strip, the disc with a glow behind
// it, the title block and a status line at the foot.
void splash(QPainter& p)
{
    const QRectF r(0, 0, 500, 300);
    // Dusk over the fields: the two skins meeting in one picture.
    Skin dusk = night();
    dusk.skyTop = QColor(34, 40, 96);
    dusk.skyMid = QColor(160, 86, 120);
    dusk.skyLow = QColor(255, 184, 110);
    landscape(p, r, dusk, 218, 9001, QPointF(380, 214), 22);
    grass(p, QRectF(0, 268, 500, 32), dusk, 9002, 1.6, 22);

    // A film strip sweeping behind the disc.
    p.save();
    // Until restore, drawing happens in a frame moved to 150,150 and turned 18° counter-clockwise.
    // There the strip spans x -220..80 and is 52 tall about its axis.
    p.translate(150, 150);
    p.rotate(-18);
    const QRectF strip(-220, -26, 300, 52);
    shadow(p, rounded(strip, 3), QColor(0, 0, 0, 120), 5, {0, 4});
    p.fillRect(strip, QColor(28, 24, 30, 235));
    // Sprocket holes of 7×6 every 14 px, 4 px in from each long edge: y -22..-16 and 16..22.
    for (double x = strip.left() + 6; x < strip.right(); x += 14) {
        p.fillPath(rounded(QRectF(x, -22, 7, 6), 1.5), QColor(250, 236, 210, 220));
        p.fillPath(rounded(QRectF(x, 16, 7, 6), 1.5), QColor(250, 236, 210, 220));
    }
    const QColor frames[] = {QColor(90, 150, 230), QColor(240, 180, 70), QColor(110, 190, 100),
                             QColor(230, 110, 130), QColor(150, 120, 220)};
    int k = 0;
    // Frames 50 wide are placed every 56 px while x stays below right - 50. That gives x -216,
    // -160, -104, -48 and 8: five frames, each colour used once.
    for (double x = strip.left() + 4; x < strip.right() - 50; x += 56, ++k) {
        QLinearGradient g(0, -13, 0, 13);
        g.setColorAt(0, frames[k % 5].lighter(130));
        g.setColorAt(1, frames[k % 5].darker(120));
        p.fillPath(rounded(QRectF(x, -13, 50, 26), 2), g);
    }
    p.restore();

    // The halo shares the disc's centre and reaches 92 px, so the glow shows past the rim.
    QPainterPath halo;
    halo.addEllipse(QPointF(118, 132), 92, 92);
    glow(p, halo, QColor(255, 230, 180, 150), 14);
    disc(p, QPointF(118, 132), 84, 20);

    // Title block.
    logo(p, 476, 104, 58, nullptr);
    QFont sub = cjk(24, true);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    text(p, QRectF(226, 114, 252, 34), Qt::AlignRight | Qt::AlignVCenter,
         QString::fromUtf8("动画碟片收藏管理"), sub, QColor(255, 250, 238), QColor(70, 30, 60, 210),
         2.6);
    p.setPen(QPen(QColor(255, 236, 190, 200), 1));
    // A y of 154.5 puts the 1 px rule on a single pixel row; the rim's half-pixel rectangle below
    // does the same.
    p.drawLine(QPointF(262, 154.5), QPointF(476, 154.5));
    text(p, QRectF(226, 158, 250, 20), Qt::AlignRight | Qt::AlignVCenter,
         QStringLiteral("Version 2.10"), sans(13, true), QColor(255, 240, 210),
         QColor(70, 30, 60, 180), 1.8);
    text(p, QRectF(10, 270, 480, 24), Qt::AlignCenter, QString::fromUtf8("资料库处理中，请稍候……"),
         cjk(14, true), QColor(255, 255, 245), QColor(40, 30, 20, 200), 2.2);
    // A thin light rim around the window.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 499, 299));
}

// The program icon, drawn for a target size so small sizes stay simple.
void programIcon(QPainter& p, int size)
{
    // All geometry lives in a 256-unit square scaled to the target size; 32 gives 0.125. Sizes up
    // to 24 drop the film strip, and sprocket holes appear only from 48.
    p.save();
    p.scale(size / 256.0, size / 256.0);
    const bool small = size <= 24;
    if (!small) {
        // A film strip crossing under the disc.
        p.save();
        p.translate(128, 182);
        p.rotate(-24);
        const QRectF strip(-100, -26, 200, 52);
        shadow(p, rounded(strip, 6), QColor(0, 0, 0, 120), 8, {0, 5});
        p.fillPath(rounded(strip, 6), QColor(36, 30, 40));
        if (size >= 48) {
            for (double x = strip.left() + 8; x < strip.right() - 8; x += 20) {
                p.fillPath(rounded(QRectF(x, -24, 10, 9), 2), QColor(250, 236, 210));
                p.fillPath(rounded(QRectF(x, 15, 10, 9), 2), QColor(250, 236, 210));
            }
        }
        const QColor frames[] = {QColor(90, 150, 230), QColor(240, 180, 70), QColor(230, 110, 130),
                                 QColor(110, 190, 100)};
        for (int k = 0; k < 4; ++k) {
            QLinearGradient g(0, -13, 0, 13);
            g.setColorAt(0, frames[k].lighter(130));
            g.setColorAt(1, frames[k].darker(115));
            // Four frames 43 wide every 47 units from x -92; the last ends at 92, 8 short of the
            // strip's end.
            p.fillPath(rounded(QRectF(strip.left() + 8 + k * 47, -13, 43, 26), 3), g);
        }
        p.restore();
    }
    disc(p, small ? QPointF(128, 128) : QPointF(116, 106), small ? 120 : 98, 0, size >= 48);
    // A gold star: a collection worth keeping.
    const QPointF sc = small ? QPointF(196, 62) : QPointF(200, 56);
    // On small icons the star is larger and fatter, so it survives the downscale.
    const QPainterPath st = star(sc, small ? 56 : 46, small ? 24 : 19);
    shadow(p, st, QColor(0, 0, 0, 110), 6, {2, 4});
    QLinearGradient sg(sc.x(), sc.y() - 46, sc.x(), sc.y() + 46);
    sg.setColorAt(0, QColor(255, 246, 170));
    sg.setColorAt(1, QColor(240, 160, 20));
    p.fillPath(st, sg);
    // The outline comes out at 0.5 px at both 16 (8 × 16/256) and 32 (4 × 32/256), and at 0.75 px
    // at 48.
    p.setPen(QPen(QColor(170, 100, 0), small ? 8 : 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(st);
    p.restore();
}

void trayIcon(QPainter& p)
{
    // An in-tray with a green arrow dropping into it.
    QPainterPath tray;
    tray.moveTo(3, 18);
    tray.lineTo(9, 18);
    tray.lineTo(11, 22);
    tray.lineTo(21, 22);
    tray.lineTo(23, 18);
    tray.lineTo(29, 18);
    tray.lineTo(29, 28);
    tray.quadTo(29, 30, 27, 30);
    tray.lineTo(5, 30);
    tray.quadTo(3, 30, 3, 28);
    tray.closeSubpath();
    QPainterPath back;
    back.moveTo(6, 12);
    back.lineTo(26, 12);
    back.lineTo(29, 18);
    back.lineTo(3, 18);
    back.closeSubpath();
    // One shadow for the united outline, so back and front do not each cast their own shadow at
    // the seam.
    shadow(p, tray.united(back), QColor(0, 0, 0, 110), 1.2, {0.5, 1});
    QLinearGradient bg(0, 12, 0, 18);
    bg.setColorAt(0, QColor(140, 110, 70));
    bg.setColorAt(1, QColor(90, 66, 40));
    // The back face goes first, so the front of the tray covers its lower edge at y 18.
    p.fillPath(back, bg);
    QLinearGradient tg(0, 18, 0, 30);
    tg.setColorAt(0, QColor(250, 228, 170));
    tg.setColorAt(1, QColor(214, 170, 96));
    p.fillPath(tray, tg);
    p.setPen(QPen(QColor(120, 80, 30), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tray);
    QPainterPath arrow;
    // The arrow's tip at y 19 passes the tray rim at 18; drawn last, it lies over the tray.
    arrow.moveTo(13, 2);
    arrow.lineTo(19, 2);
    arrow.lineTo(19, 10);
    arrow.lineTo(24, 10);
    arrow.lineTo(16, 19);
    arrow.lineTo(8, 10);
    arrow.lineTo(13, 10);
    arrow.closeSubpath();
    shadow(p, arrow, QColor(0, 0, 0, 100), 1, {0.5, 1});
    QLinearGradient ag(8, 0, 24, 0);
    ag.setColorAt(0, QColor(120, 220, 110));
    ag.setColorAt(1, QColor(30, 140, 50));
    p.fillPath(arrow, ag);
    p.setPen(QPen(QColor(20, 100, 40), 1));
    p.drawPath(arrow);
}

void trophyIcon(QPainter& p)
{
    QPainterPath cup;
    cup.moveTo(8, 3);
    cup.lineTo(24, 3);
    cup.cubicTo(24, 14, 20, 17, 17.5, 18);
    cup.lineTo(17.5, 23);
    cup.lineTo(21, 25);
    cup.lineTo(11, 25);
    cup.lineTo(14.5, 23);
    cup.lineTo(14.5, 18);
    cup.cubicTo(12, 17, 8, 14, 8, 3);
    cup.closeSubpath();
    QPainterPath handles;
    // Each handle is a ring, a 4.2 disc minus a 2.4 hole, centred at x 7.5 or 24.5 and y 8. The
    // rings are united with the cup so the gold gets a single outline.
    for (int side : {-1, 1}) {
        QPainterPath h;
        const QPointF c(16 + side * 8.5, 8);
        h.addEllipse(c, 4.2, 4.2);
        QPainterPath hole;
        hole.addEllipse(c, 2.4, 2.4);
        handles = handles.united(h.subtracted(hole));
    }
    const QPainterPath gold = cup.united(handles);
    QPainterPath base;
    base.addRoundedRect(QRectF(8, 25, 16, 5), 1.2, 1.2);
    shadow(p, gold.united(base), QColor(0, 0, 0, 110), 1.2, {0.6, 1});
    QLinearGradient g(7, 0, 25, 0);
    g.setColorAt(0, QColor(200, 130, 10));
    g.setColorAt(0.4, QColor(255, 240, 150));
    g.setColorAt(0.6, QColor(250, 196, 40));
    g.setColorAt(1, QColor(180, 110, 0));
    p.fillPath(gold, g);
    p.setPen(QPen(QColor(140, 84, 0), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawPath(gold);
    QLinearGradient bgr(0, 25, 0, 30);
    bgr.setColorAt(0, QColor(130, 80, 50));
    bgr.setColorAt(1, QColor(80, 46, 28));
    p.fillPath(base, bgr);
    p.fillPath(star(QPointF(16, 9.5), 3.6, 1.5), QColor(255, 252, 230));
}

// Pointers: white bodies with dark outlines and a soft shadow, so they show on any skin.
void pointerBody(QPainter& p, const QPainterPath& body, const QColor& top, const QColor& low)
{
    shadow(p, body, QColor(0, 0, 0, 120), 1.2, {1, 1.4});
    QLinearGradient g(body.boundingRect().topLeft(), body.boundingRect().bottomRight());
    g.setColorAt(0, top);
    g.setColorAt(1, low);
    p.fillPath(body, g);
    p.setPen(QPen(QColor(24, 36, 64), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
}

void mainCursor(QPainter& p)
{
    // Hot spot (6, 7): the arrow's tip.
    QPainterPath a;
    // The path starts at the tip, which has to stay at the hot spot named in its role text in
    // addEmblems.
    a.moveTo(6, 7);
    a.lineTo(6, 25);
    a.lineTo(10.2, 21);
    a.lineTo(13.6, 28.4);
    a.lineTo(16.6, 27);
    a.lineTo(13.3, 19.8);
    a.lineTo(19, 19.6);
    a.closeSubpath();
    pointerBody(p, a, QColor(255, 255, 255), QColor(214, 230, 250));
    // A gold fleck at the tip's edge, the program's colour.
    p.fillPath(star(QPointF(9.5, 16), 2.2, 0.9), QColor(240, 170, 20));
}

void drawerCursor(QPainter& p)
{
    // Hot spot (11, 5): the tip of the pointing finger.
    QPainterPath hand;
    // The index finger spans x 8.7..13.3 from y 4.2, which puts its tip at the hot spot.
    hand.addRoundedRect(QRectF(8.7, 4.2, 4.6, 15), 2.3, 2.3);     // index finger
    hand.addRoundedRect(QRectF(12.6, 11.2, 4.2, 8), 2.1, 2.1);    // middle
    hand.addRoundedRect(QRectF(16.2, 12.2, 4.0, 7.5), 2.0, 2.0);  // ring
    hand.addRoundedRect(QRectF(19.5, 13.4, 3.6, 7), 1.8, 1.8);    // little
    hand.addRoundedRect(QRectF(8.7, 16.5, 14.4, 11.5), 4.5, 4.5); // palm
    QPainterPath thumb;
    // The thumb is built around the origin so the rotation turns it about its own centre; the
    // translation then places it at 7.6,19.6.
    thumb.addRoundedRect(QRectF(-2.2, -2, 4.4, 9), 2.2, 2.2);
    thumb = QTransform().translate(7.6, 19.6).rotate(-48).map(thumb);
    // simplified merges the overlapping pieces into one contour, so the outline does not trace
    // seams inside the hand.
    hand = hand.united(thumb).simplified();
    pointerBody(p, hand, QColor(255, 250, 240), QColor(246, 222, 190));
    p.setPen(QPen(QColor(150, 110, 70, 110), 0.6));
    p.drawLine(QPointF(12.9, 16.5), QPointF(12.9, 18.5));
    p.drawLine(QPointF(16.5, 17), QPointF(16.5, 18.8));
    p.drawLine(QPointF(19.8, 17.6), QPointF(19.8, 19.2));
}

void penCursor(QPainter& p)
{
    // Hot spot (5, 5): the pen's point; the pen lies along the diagonal.
    p.save();
    // After moving to the hot spot and turning 45°, +x runs down and to the right. The nib covers
    // x 0..6, the body 6..25 and the cap 24..30, overlapping the body by 1.
    p.translate(5, 5);
    p.rotate(45);
    // Along +x from the point.
    QPainterPath nib;
    nib.moveTo(0, 0);
    nib.lineTo(6, -1.9);
    nib.lineTo(6, 1.9);
    nib.closeSubpath();
    QPainterPath body;
    body.addRoundedRect(QRectF(6, -2.1, 19, 4.2), 1.2, 1.2);
    QPainterPath cap;
    cap.addRoundedRect(QRectF(24, -2.3, 6, 4.6), 1.5, 1.5);
    // The united shape gets one shadow and later one outline, while each piece gets its own
    // gradient across the pen's width.
    shadow(p, nib.united(body).united(cap), QColor(0, 0, 0, 120), 1, {1, 1});
    QLinearGradient ng(0, -2, 0, 2);
    ng.setColorAt(0, QColor(240, 240, 246));
    ng.setColorAt(1, QColor(150, 154, 170));
    p.fillPath(nib, ng);
    QLinearGradient bg(0, -2.1, 0, 2.1);
    bg.setColorAt(0, QColor(90, 180, 150));
    bg.setColorAt(0.5, QColor(24, 120, 96));
    bg.setColorAt(1, QColor(14, 80, 64));
    p.fillPath(body, bg);
    QLinearGradient cg(0, -2.3, 0, 2.3);
    cg.setColorAt(0, QColor(255, 230, 140));
    cg.setColorAt(1, QColor(200, 140, 20));
    p.fillPath(cap, cg);
    p.setPen(QPen(QColor(24, 36, 64), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(nib.united(body).united(cap));
    p.fillRect(QRectF(0, -0.5, 2, 1), QColor(20, 30, 60));
    p.restore();
}

} // namespace

void addEmblems()
{
    add(QStringLiteral("Splash.jpg"), {500, 300}, QStringLiteral("splash window picture (Form0)"),
        [](QPainter& p) { splash(p); });
    add(QStringLiteral("icons/mirelda.png"), {32, 32}, QStringLiteral("main window icon (32 x 32)"),
        [](QPainter& p) { programIcon(p, 32); });
    for (int size : {16, 32, 48, 64, 128, 256}) {
        Job& j =
            add(QStringLiteral("icons/mirelda-%1.png").arg(size), {size, size},
                QStringLiteral("program icon, %1 px%2")
                    .arg(size)
                    .arg(size == 256 ? " (no @2x: 512 px would add a megabyte for nothing)" : ""),
                [size](QPainter& p) { programIcon(p, size); });
        // j refers into the job list and stays valid only until the next add, so the flag is set
        // at once. Sizes below 256 also get a double-size file.
        j.hiDpi = size < 256;
    }
    add(QStringLiteral("icons/form2.png"), {32, 32},
        QStringLiteral("editor window icon: a tray with a downward arrow"),
        [](QPainter& p) { trayIcon(p); });
    add(QStringLiteral("icons/form3.png"), {32, 32},
        QStringLiteral("find window icon: a trophy cup"), [](QPainter& p) { trophyIcon(p); });
    // The hot spot lives only in the role text; the picture itself does not carry it.
    add(QStringLiteral("cursors/main.png"), {32, 32},
        QStringLiteral("main window and find window pointer, hot spot 6,7"),
        [](QPainter& p) { mainCursor(p); });
    add(QStringLiteral("cursors/drawer.png"), {32, 32},
        QStringLiteral("drawer pointer (pointing hand), hot spot 11,5"),
        [](QPainter& p) { drawerCursor(p); });
    add(QStringLiteral("cursors/pen.png"), {32, 32},
        QStringLiteral("editor pointer (pen), hot spot 5,5"), [](QPainter& p) { penCursor(p); });
}

} // namespace art

// The main window: backgrounds, list covers and the drawer cover.
#include "pictures.h"
#include "scenery.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace art {

namespace {

// Control places on the main window, in pixels (twips / 15).
const QRectF kDetails(8, 50, 233, 165);
const QRectF kDrawer(16, 232, 217, 233);
const QRectF kMainList(256, 56, 353, 305);
const QRectF kWaitList(256, 392, 353, 57);
// What the window shows of its 640 x 480 background: its client area.
constexpr double kClientBottom = 452;
// The drawer runs 13 px past the window's lower edge; its own picture closes
// it with a rim of this height just above that edge.
constexpr double kDrawerRim = 3;

struct Caption
{
    const char* text;
    QPointF label; // left, top of the value label it names
    double width;  // the label's width
};
const Caption kCaptions[] = {
    {"类型", {104, 88}, 49},  {"位置", {184, 88}, 41},  {"等级", {104, 112}, 49},
    {"碟数", {184, 112}, 41}, {"载体", {104, 136}, 49}, {"碟号", {184, 136}, 41},
};

void detailsPanel(QPainter& p, const Skin& s)
{
    PanelStyle st;
    st.fill = s.panelFill;
    st.edge = s.no == 1 ? s.frame : s.frame.darker(125);
    st.edgeWidth = 2;
    st.radius = 10;
    panel(p, kDetails, st);

    // A soft band behind the title.
    // The night panel is beige already: its accents take the deeper frame colour.
    const QColor tint = s.no == 1 ? s.frameLight : s.frame;
    QLinearGradient band(12, 0, 237, 0);
    band.setColorAt(0, alpha(tint, 0.0));
    band.setColorAt(0.15, alpha(tint, 0.55));
    band.setColorAt(0.85, alpha(tint, 0.55));
    band.setColorAt(1, alpha(tint, 0.0));
    p.fillPath(rounded(QRectF(12, 62, 225, 21), 6), band);

    // Narrow enough to leave air on both sides: the value to its left may be
    // a full "★★★★".
    const QFont capFont = cjk(10.5, true);
    for (const Caption& c : kCaptions) {
        const QRectF pill(c.label.x() - 29, c.label.y() - 1.5, 26, 15);
        QLinearGradient g(pill.topLeft(), pill.bottomLeft());
        g.setColorAt(0, mix(tint, Qt::white, 0.55));
        g.setColorAt(1, mix(tint, Qt::white, s.no == 1 ? 0.15 : 0.3));
        p.fillPath(rounded(pill, 4), g);
        p.setPen(QPen(alpha(s.no == 1 ? s.frame : s.frame.darker(130), 0.9), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(pill.adjusted(0.4, 0.4, -0.4, -0.4), 4));
        text(p, pill.adjusted(0, 0.5, 0, 0.5), Qt::AlignCenter, QString::fromUtf8(c.text), capFont,
             s.caption);
        // A dotted base line under the value.
        p.setPen(QPen(alpha(s.caption, 0.45), 0.8, Qt::DotLine));
        p.drawLine(QPointF(c.label.x(), c.label.y() + 13.5),
                   QPointF(c.label.x() + c.width - 2, c.label.y() + 13.5));
    }

    // Ruled lines for the three synopsis lines, and a divider above them.
    p.setPen(QPen(alpha(s.frame, 0.65), 1, Qt::DashLine));
    p.drawLine(QPointF(18, 153.5), QPointF(231, 153.5));
    p.setPen(QPen(alpha(s.caption, 0.22), 0.8));
    for (double y : {173.5, 189.5, 205.5})
        p.drawLine(QPointF(22, y), QPointF(227, y));
    // A leaf of colour at the left of the synopsis.
    p.fillPath(rounded(QRectF(14, 160, 4, 44), 2), alpha(s.frame, 0.7));
}

void mainBackground(QPainter& p, const Skin& s, int focus)
{
    const QRectF all(0, 0, 640, 480);
    // Both suns where the sky between the frames shows them whole.
    const QPointF sunAt = s.no == 1 ? QPointF(36, 22) : QPointF(206, 25);
    landscape(p, all, s, 250, 1000 + s.no, sunAt, s.no == 1 ? 12 : 13);
    grass(p, QRectF(0, kClientBottom - 30, 640, 30), s, 77 + s.no, 1.6, 16);
    flowers(p, QRectF(0, kClientBottom - 22, 640, 20), s, 91 + s.no, 40);

    detailsPanel(p, s);

    // Frames around the three controls; the active list's frame is blue.
    // The drawer's frame runs down to the window's edge, where the drawer's
    // own rim closes it.
    p.save();
    p.setClipRect(QRectF(0, 0, 640, kClientBottom));
    ring(p, kDrawer.adjusted(0, 0, 0, 40), 1, 5, 9, s.frame, s.frameLight);
    p.restore();
    for (double x : {kDrawer.left() - 6, kDrawer.right()}) {
        const QRectF foot(x, kClientBottom - kDrawerRim, 6, kDrawerRim);
        p.fillRect(foot, drawerRimColour());
        p.fillRect(QRectF(x, foot.top(), 6, 0.8), QColor(255, 252, 240, 160));
    }
    const bool mainActive = focus == 1, waitActive = focus == 2;
    ring(p, kMainList, 1, 5, 9, mainActive ? activeBlue() : s.frame,
         mainActive ? activeBlueLight() : s.frameLight, mainActive);
    // The waiting list ends 3 px above the window's edge: its frame closes
    // there with a slimmer lower band.
    const double waitSpare = kClientBottom - 1 - kWaitList.bottom();
    ring(p, kWaitList.adjusted(0, 0, 0, waitSpare - 6), 1, 5, 9,
         waitActive ? activeBlue() : s.frame, waitActive ? activeBlueLight() : s.frameLight,
         waitActive);

    // Small headings above the two lists.
    const QFont head = cjk(13, true);
    const QColor halo = s.no == 1 ? QColor(255, 255, 255, 220) : QColor(255, 242, 220, 230);
    text(p, QRectF(262, 30, 120, 16), Qt::AlignLeft | Qt::AlignVCenter,
         QString::fromUtf8("◆ 收藏目录"), head, s.caption, halo, 2.2);
    text(p, QRectF(262, 368, 120, 16), Qt::AlignLeft | Qt::AlignVCenter,
         QString::fromUtf8("◆ 等待区"), head, s.caption, halo, 2.2);

    logo(p, 622, 41, 32, &s);
}

void clockPlate(QPainter& p, const QRectF& r)
{
    const QPainterPath plate = rounded(r, r.height() / 2);
    p.fillPath(plate, QColor(10, 20, 50, 80));
    p.setPen(QPen(QColor(255, 255, 255, 90), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(plate);
}

void animePad(QPainter& p, const Skin& s)
{
    const QRectF r(0, 0, 353, 305);
    const QPointF sunAt = s.no == 1 ? QPointF(70, 46) : QPointF(176, 176);
    landscape(p, r, s, 180, 2000 + s.no, sunAt, s.no == 1 ? 15 : 26);
    if (s.no == 1) {
        // Deepen the top right so the white clock reads well.
        QRadialGradient g(QPointF(330, 0), 120);
        g.setColorAt(0, QColor(20, 60, 150, 120));
        g.setColorAt(1, QColor(20, 60, 150, 0));
        p.fillRect(r, g);
    } else {
        QRadialGradient g(QPointF(330, 0), 130);
        g.setColorAt(0, QColor(50, 24, 80, 140));
        g.setColorAt(1, QColor(50, 24, 80, 0));
        p.fillRect(r, g);
    }
    // A path winding towards the viewer.
    // A path winding away towards the horizon.
    QPainterPath road;
    road.moveTo(197, 186);
    road.cubicTo(214, 212, 136, 238, 146, 306);
    road.lineTo(232, 306);
    road.cubicTo(178, 246, 232, 212, 201, 186);
    road.closeSubpath();
    QLinearGradient rg(0, 186, 0, 306);
    rg.setColorAt(0, s.no == 1 ? QColor(240, 230, 196) : QColor(236, 186, 120));
    rg.setColorAt(1, s.no == 1 ? QColor(200, 168, 112) : QColor(150, 96, 60));
    shadow(p, road, QColor(0, 0, 0, 50), 2, {0, 1});
    p.fillPath(road, rg);
    tree(p, QPointF(58, 262), 150, s, 31 + s.no);
    tree(p, QPointF(300, 214), 56, s, 47 + s.no);
    grass(p, QRectF(0, 272, 353, 33), s, 55 + s.no, 1.4, 20);
    flowers(p, QRectF(0, 250, 353, 52), s, 66 + s.no, 46);

    clockPlate(p, QRectF(284, 5, 65, 23));

    const QFont f = cjk(14, true);
    const QString hint = QString::fromUtf8("点击此处  浏览全部收藏");
    text(p, QRectF(0, 276, 353, 20), Qt::AlignCenter, hint, f, QColor(255, 255, 255),
         s.no == 1 ? QColor(20, 70, 30, 200) : QColor(90, 30, 20, 210), 2.4);
}

void subPad(QPainter& p, const Skin& s)
{
    const QRectF r(0, 0, 353, 57);
    QLinearGradient g(0, 0, 0, 57);
    if (s.no == 1) {
        g.setColorAt(0, QColor(196, 232, 150));
        g.setColorAt(0.45, QColor(120, 186, 80));
        g.setColorAt(1, QColor(54, 120, 44));
    } else {
        g.setColorAt(0, QColor(246, 176, 96));
        g.setColorAt(0.45, QColor(150, 104, 56));
        g.setColorAt(1, QColor(70, 52, 34));
    }
    p.fillRect(r, g);
    speckle(p, r, 300 + s.no, 500, QColor(0, 40, 0, 60), QColor(255, 255, 200, 60), 0.6);
    grass(p, QRectF(0, 8, 353, 49), s, 310 + s.no, 2.2, 34);
    flowers(p, QRectF(0, 30, 230, 24), s, 320 + s.no, 18);
    // A darker veil under the words.
    QLinearGradient veil(180, 0, 353, 0);
    veil.setColorAt(0, QColor(0, 0, 0, 0));
    veil.setColorAt(1, QColor(0, 0, 0, 70));
    p.fillRect(r, veil);
    const QFont f = sans(17, true);
    text(p, QRectF(0, 0, 341, 57), Qt::AlignRight | Qt::AlignVCenter,
         QStringLiteral("WAITING AREA"), f, QColor(255, 255, 250),
         s.no == 1 ? QColor(30, 90, 30, 220) : QColor(110, 40, 20, 230), 2.4);
}

void comPad(QPainter& p, const Skin& s)
{
    const QRectF r(0, 0, 217, 233);
    landscape(p, r, s, 150, 4000 + s.no, s.no == 1 ? QPointF(30, 30) : QPointF(40, 140),
              s.no == 1 ? 9 : 14);
    // The disc rising over the field like a second sun.
    glow(
        p,
        [] {
            QPainterPath c;
            c.addEllipse(QPointF(120, 100), 66, 66);
            return c;
        }(),
        s.no == 1 ? QColor(255, 255, 255, 150) : QColor(255, 200, 120, 170), 10);
    disc(p, QPointF(120, 100), 60, s.no == 1 ? 0 : 60);
    grass(p, QRectF(0, 196, 217, 37), s, 410 + s.no, 1.5, 18);
    flowers(p, QRectF(0, 190, 217, 40), s, 420 + s.no, 24);

    // A ribbon with the drawer's name and how to open it.
    // The window cuts the drawer 13 px above its lower edge; keep the ribbon clear.
    const QRectF ribbon(18, 174, 181, 34);
    PanelStyle st;
    st.fill = s.no == 1 ? QColor(252, 248, 230, 225) : QColor(250, 236, 210, 230);
    st.edge = s.frame;
    st.radius = 8;
    st.shadowBlur = 4;
    panel(p, ribbon, st);
    text(p, QRectF(ribbon.left(), ribbon.top() + 2, ribbon.width(), 17), Qt::AlignCenter,
         QString::fromUtf8("指 令 盒"), cjk(15, true), s.caption);
    text(p, QRectF(ribbon.left(), ribbon.top() + 19, ribbon.width(), 12), Qt::AlignCenter,
         QString::fromUtf8("点击打开 ▲"), cjk(11, false), mix(s.caption, QColor(80, 80, 80), 0.4));
    drawerRim(p, r.width(), kClientBottom - kDrawer.top());
}

} // namespace

void addMainWindow()
{
    const char* suffix[] = {"", "A", "B"};
    const char* roleOf[] = {"no list active", "main list active (its frame blue)",
                            "waiting list active (its frame blue)"};
    for (int no : {1, 2}) {
        for (int focus = 0; focus < 3; ++focus) {
            add(QStringLiteral("SkinMain%1%2.jpg").arg(no).arg(QLatin1String(suffix[focus])),
                {640, 480},
                QStringLiteral("main window background, %1 skin, %2")
                    .arg(no == 1 ? "day" : "night", roleOf[focus]),
                [no, focus](QPainter& p) { mainBackground(p, skin(no), focus); });
        }
    }
    for (int no : {1, 2}) {
        const QString sk = no == 1 ? QStringLiteral("day") : QStringLiteral("night");
        add(QStringLiteral("SkinCom%1.jpg").arg(no), {217, 233},
            QStringLiteral("ComPad: cover of the closed drawer, %1").arg(sk),
            [no](QPainter& p) { comPad(p, skin(no)); });
        add(QStringLiteral("SkinAnime%1.jpg").arg(no), {353, 305},
            QStringLiteral("AnimePad: cover of the empty main list, %1; clock plate at 288,8")
                .arg(sk),
            [no](QPainter& p) { animePad(p, skin(no)); });
        add(QStringLiteral("SkinSub%1.jpg").arg(no), {353, 57},
            QStringLiteral("SubPad: cover of the empty waiting list, %1").arg(sk),
            [no](QPainter& p) { subPad(p, skin(no)); });
    }
}

} // namespace art

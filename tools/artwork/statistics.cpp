// The statistics and search window, in both skins.
#include "pictures.h"
#include "scenery.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace art {

namespace {

// One value label on the upper panel: the caption drawn to its left and the rectangle, in window
// pixels, where the label sits.
struct Figure
{
    const char* caption;
    QRectF label; // the value label's place
};
// Each rectangle is left, top, width, height. The caption goes in an 86-wide strip that ends 6 px
// short of the label. For the label at x 232, that strip runs from 140 to 226.
const Figure kFigures[] = {
    {"总碟数", {88, 24, 73, 25}},    {"DVD 碟数", {248, 24, 73, 25}}, {"等待区", {88, 56, 57, 25}},
    {"DVD 比例", {232, 56, 89, 25}}, {"A1", {64, 104, 41, 25}},       {"A2", {136, 104, 41, 25}},
    {"B", {208, 104, 41, 25}},       {"C", {64, 136, 41, 25}},        {"D", {136, 136, 41, 25}},
    {"极", {208, 136, 41, 25}},      {"优", {64, 168, 41, 25}},       {"佳", {136, 168, 41, 25}},
    {"良", {208, 168, 41, 25}},      {"普", {280, 168, 41, 25}},
};
// Left edges of the four mode frames on the row at y 224. They are 72 apart and each frame is 57
// wide, so the gaps are 15 px. The order matches the words in mode() and addStatistics().
const double kModeLeft[] = {48, 120, 192, 264};
const QRectF kFindMsg(112, 264, 105, 25);
const QRectF kFindDisc(272, 264, 49, 25); // the box and its spinner
// Same 145×25 size as the images findButton draws, so its frame fits them.
const QRectF kFind(176, 304, 145, 25);

// The day skin uses its frame colour as is. Night darkens it with QColor::darker(112), which
// divides the brightness by 1.12.
QColor frameOf(const Skin& s)
{
    return s.no == 1 ? s.frame : s.frame.darker(112);
}

// `base` is the bottom centre of the plinth and `h` the full height. The width follows as 0.62h,
// so h 70 gives w 43.4.
void trophy(QPainter& p, QPointF base, double h)
{
    // Cup, handles, stem and plinth, in gold.
    const double w = h * 0.62;
    // The rim is at the top. The bowl curves in to a stem 0.16w wide, then flares to a foot whose
    // bottom is 0.12h above the base, where the plinth begins.
    QPainterPath cup;
    cup.moveTo(base.x() - w / 2, base.y() - h);
    cup.lineTo(base.x() + w / 2, base.y() - h);
    cup.cubicTo(base.x() + w / 2, base.y() - h * 0.55, base.x() + w * 0.2, base.y() - h * 0.42,
                base.x() + w * 0.08, base.y() - h * 0.4);
    cup.lineTo(base.x() + w * 0.08, base.y() - h * 0.2);
    cup.lineTo(base.x() + w * 0.28, base.y() - h * 0.12);
    cup.lineTo(base.x() - w * 0.28, base.y() - h * 0.12);
    cup.lineTo(base.x() - w * 0.08, base.y() - h * 0.2);
    cup.lineTo(base.x() - w * 0.08, base.y() - h * 0.4);
    cup.cubicTo(base.x() - w * 0.2, base.y() - h * 0.42, base.x() - w / 2, base.y() - h * 0.55,
                base.x() - w / 2, base.y() - h);
    cup.closeSubpath();
    QPainterPath handles;
    // Each handle is a ring, an ellipse minus a smaller one. The centres sit on the rim's two
    // sides at 0.8h up, so half of each ring overlaps the bowl.
    for (int side : {-1, 1}) {
        QPainterPath hp;
        const QPointF c(base.x() + side * w * 0.5, base.y() - h * 0.8);
        hp.addEllipse(c, w * 0.2, h * 0.13);
        QPainterPath hole;
        hole.addEllipse(c, w * 0.12, h * 0.075);
        handles = handles.united(hp.subtracted(hole));
    }
    QPainterPath plinth;
    plinth.addRoundedRect(QRectF(base.x() - w * 0.42, base.y() - h * 0.12, w * 0.84, h * 0.12), 2,
                          2);
    // The parts are joined into one path so the shadow is cast once, without darker patches where
    // they overlap.
    const QPainterPath all = cup.united(handles).united(plinth);
    shadow(p, all, QColor(0, 0, 0, 110), h * 0.04, {h * 0.03, h * 0.04});
    QLinearGradient g(base.x() - w / 2, 0, base.x() + w / 2, 0);
    g.setColorAt(0, QColor(190, 120, 10));
    g.setColorAt(0.35, QColor(255, 236, 140));
    g.setColorAt(0.55, QColor(250, 196, 40));
    g.setColorAt(1, QColor(170, 100, 0));
    // The gold runs across the cup's width and covers only the cup and handles. The plinth gets
    // its own brown below.
    p.fillPath(cup.united(handles), g);
    QLinearGradient pg(0, base.y() - h * 0.12, 0, base.y());
    pg.setColorAt(0, QColor(110, 70, 40));
    pg.setColorAt(1, QColor(70, 40, 24));
    p.fillPath(plinth, pg);
    p.fillPath(star(QPointF(base.x(), base.y() - h * 0.78), h * 0.1, h * 0.04),
               QColor(255, 250, 220));
    p.setPen(QPen(QColor(140, 84, 0), 0.8));
    p.setBrush(Qt::NoBrush);
    // The outline is drawn last so it lies over both fills and the star.
    p.drawPath(cup.united(handles));
}

// Stacks `count` slabs, each 5.2 px tall and `w` wide, upward from `base`. With count 14, the top
// lies 72.8 px above base.y.
void discStack(QPainter& p, QPointF base, int count, double w)
{
    for (int i = 0; i < count; ++i) {
        // Slab i covers base.y − 5.2(i+1) to base.y − 5.2i, so slab 0 rests on the base line.
        const QRectF r(base.x() - w / 2, base.y() - (i + 1) * 5.2, w, 5.2);
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(170, 180, 200));
        g.setColorAt(0.3, QColor(250, 252, 255));
        g.setColorAt(0.55, QColor(200, 220, 250));
        g.setColorAt(0.75, QColor(250, 220, 240));
        g.setColorAt(1, QColor(150, 160, 186));
        p.fillPath(rounded(r, 2.4), g);
        p.setPen(QPen(QColor(110, 120, 140), 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(r, 2.4));
    }
}

// Paints the whole 580×350 background: the landscape, the decoration, the title, the two panels,
// the label wells and the frames for the controls. The seeds add the skin number, so day and night
// scatter differently but repeat on each run.
void statsBackground(QPainter& p, const Skin& s)
{
    const QRectF all(0, 0, 580, 350);
    // By day a small sun stands high at the right. At night a larger one sits below the horizon
    // line of 236.
    landscape(p, all, s, 236, 8000 + s.no, s.no == 1 ? QPointF(540, 36) : QPointF(470, 228),
              s.no == 1 ? 13 : 24);
    grass(p, QRectF(0, 318, 580, 32), s, 8010 + s.no, 1.5, 18);
    flowers(p, QRectF(340, 300, 240, 48), s, 8020 + s.no, 26);

    // The decoration: a trophy on stacks of discs, like a bar chart of the collection.
    const double ground = 306;
    QPainterPath shadowEllipse;
    shadowEllipse.addEllipse(QPointF(458, ground + 2), 92, 9);
    glow(p, shadowEllipse, QColor(0, 0, 0, 70), 5);
    // The middle stack, number 2, has the most discs and stands at x 390 + 2·34 = 458. That is the
    // same x as the shadow ellipse and the trophy.
    const int heights[] = {5, 9, 14, 9, 6};
    for (int i = 0; i < 5; ++i)
        discStack(p, QPointF(390 + i * 34, ground), heights[i], 30);
    // ground − 14·5.2 puts the trophy's plinth exactly on top of the 14-disc middle stack.
    trophy(p, QPointF(458, ground - 14 * 5.2), 70);
    const QColor titleHalo = s.no == 1 ? QColor(255, 255, 255, 230) : QColor(255, 240, 220, 230);
    QFont tf = cjk(22, true);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    text(p, QRectF(350, 18, 214, 30), Qt::AlignCenter, QString::fromUtf8("统计查询"), tf, s.caption,
         titleHalo, 2.6);
    logo(p, 560, 78, 20, &s);

    // Both panels share one style. The upper one holds the figures, the lower one the search
    // controls.
    PanelStyle st;
    st.fill = s.panelFill;
    st.edge = frameOf(s);
    st.edgeWidth = 2;
    st.radius = 10;
    panel(p, QRectF(22, 10, 316, 192), st);
    panel(p, QRectF(22, 210, 316, 132), st);

    // Divider between the totals and the breakdown.
    p.setPen(QPen(alpha(frameOf(s), 0.8), 1, Qt::DashLine));
    // y 92.5 sits on a half pixel so the 1 px dash stays sharp. It falls between the row ending at
    // 81 and the row starting at 104.
    p.drawLine(QPointF(32, 92.5), QPointF(328, 92.5));

    const QColor well0 = s.no == 1 ? QColor(255, 255, 255, 200) : QColor(255, 252, 244, 210);
    const QFont capFont = cjk(16, true);
    const QFont capSmall = cjk(15, true);
    for (const Figure& f : kFigures) {
        // The label writes from its very left edge: the well reaches a little
        // further, so the figure does not touch its rim, nor the caption the well.
        const QRectF w = f.label.adjusted(-3, 0, 2, 0);
        p.fillPath(rounded(w, 5), well0);
        p.setPen(QPen(alpha(frameOf(s), 0.85), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(w.adjusted(0.5, 0.5, -0.5, -0.5), 5));
        const QString cap = QString::fromUtf8(f.caption);
        // Captions of at most two characters that start with ASCII, such as A1 or B, use the sans
        // font. Longer captions of more than three characters, such as the DVD ones, use the 15 px
        // CJK font, and the rest use 16 px.
        const bool latin = cap.size() <= 2 && cap.at(0).unicode() < 0x80;
        const QFont cf = latin ? sans(12.5, true) : cap.size() > 3 ? capSmall : capFont;
        text(p, QRectF(f.label.left() - 92, f.label.top(), 86, f.label.height()),
             Qt::AlignRight | Qt::AlignVCenter, cap, cf, s.caption);
    }

    // The lower panel: frames for the modes, the inputs and the search button.
    for (double left : kModeLeft)
        ring(p, QRectF(left, 224, 57, 25), 1, 2.5, 6, frameOf(s), s.frameLight);
    // The frames are drawn first, then the two text boxes are filled with boxFill. That way the
    // frame's inner rim meets the box in the skin's text-box colour.
    ring(p, kFindMsg, 1, 3, 7, frameOf(s), s.frameLight);
    ring(p, kFindDisc, 1, 3, 7, frameOf(s), s.frameLight);
    ring(p, kFind, 1, 3, 7, frameOf(s), s.frameLight);
    p.fillRect(kFindMsg, s.boxFill);
    p.fillRect(kFindDisc, s.boxFill);
    // x 217 to 272 is exactly the gap between kFindMsg's right edge and kFindDisc's left edge.
    text(p, QRectF(217, 264, 55, 25), Qt::AlignCenter, QString::fromUtf8("碟数"), capFont,
         s.caption);
    text(p, QRectF(110, 293, 64, 18), Qt::AlignLeft | Qt::AlignVCenter,
         QString::fromUtf8("关键字↑"), cjk(14, true), s.caption);

    // A magnifying glass beside the search text.
    const QPointF m(76, 274);
    // The handle is drawn before the lens, so the lens's white fill covers its inner end.
    p.setPen(QPen(s.caption, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(m + QPointF(7, 7), m + QPointF(15, 15));
    QPainterPath lens;
    lens.addEllipse(m, 9, 9);
    p.fillPath(lens, QColor(255, 255, 255, 170));
    p.setPen(QPen(s.caption, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lens);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Qt gives arc angles in sixteenths of a degree: the arc starts at 100° and spans 70°, a
    // highlight on the lens's upper left.
    p.drawArc(QRectF(m.x() - 5.5, m.y() - 5.5, 11, 11), 100 * 16, 70 * 16);
}

// Draws one 57×25 mode button; k must be 0 to 3. The chosen look uses the accent gradient with
// white, haloed text. The plain look uses a pale skin-tinted gradient with greyed text.
void mode(QPainter& p, const Skin& s, int k, bool chosen)
{
    static const char* const words[] = {"片名", "全体", "碟数", "大于"};
    const QRectF r(0, 0, 57, 25);
    QLinearGradient g(0, 0, 0, 25);
    QColor edge, ink;
    if (chosen) {
        g.setColorAt(0, s.accent.lighter(140));
        g.setColorAt(1, s.accentDark);
        edge = s.accentDark.darker(130);
        ink = Qt::white;
    } else {
        const QColor base = s.no == 1 ? QColor(240, 248, 232) : QColor(248, 236, 212);
        g.setColorAt(0, base.lighter(104));
        g.setColorAt(1, base.darker(108));
        edge = frameOf(s);
        ink = mix(s.caption, QColor(160, 160, 150), 0.45);
    }
    p.fillRect(r, g);
    QLinearGradient gl(0, 0, 0, 12);
    gl.setColorAt(0, QColor(255, 255, 255, chosen ? 110 : 170));
    gl.setColorAt(1, QColor(255, 255, 255, 0));
    // A white gloss fades out over the top 11 px, fainter on the chosen look so its colour still
    // shows.
    p.fillRect(QRectF(1, 1, 55, 11), gl);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1 px border sharp and inside the 57×25 image.
    p.drawRect(QRectF(0.5, 0.5, 56, 24));
    QFont f = cjk(16, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const QString w = QString::fromUtf8(words[k]);
    if (chosen)
        text(p, r.adjusted(2, 0.5, 0, 0.5), Qt::AlignCenter, w, f, ink,
             alpha(s.accentDark.darker(140), 0.6), 1.2);
    else
        text(p, r.adjusted(2, 0.5, 0, 0.5), Qt::AlignCenter, w, f, ink);
}

// Draws one 145×25 search button. The pressed look reverses the gradient so the dark end is on
// top, shades the edges inward and moves the text 0.8 px right and 1 px down.
void findButton(QPainter& p, const Skin& s, bool pressed)
{
    const QRectF r(0, 0, 145, 25);
    QLinearGradient g(0, 0, 0, 25);
    if (pressed) {
        g.setColorAt(0, s.accentDark);
        g.setColorAt(1, s.accent.lighter(115));
    } else {
        const QColor base = s.no == 1 ? QColor(244, 252, 236) : QColor(252, 240, 218);
        g.setColorAt(0, base.lighter(103));
        g.setColorAt(1, base.darker(110));
    }
    p.fillRect(r, g);
    if (pressed) {
        QPainterPath outside;
        outside.addRect(r.adjusted(-10, -10, 10, 10));
        // The shadowed shape is a frame 10 px wider than the button, minus the button itself. Its
        // blur falls inward across the button's edges and looks like a sunken face.
        outside = outside.subtracted(rounded(r, 1));
        shadow(p, outside, QColor(0, 0, 0, 140), 2.2, {0.8, 1.6});
    } else {
        QLinearGradient gl(0, 0, 0, 12);
        gl.setColorAt(0, QColor(255, 255, 255, 190));
        gl.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRectF(1, 1, 143, 11), gl);
    }
    p.setPen(QPen(pressed ? s.accentDark.darker(140) : frameOf(s), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 144, 24));
    QFont f = cjk(15, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    const QRectF tr = r.translated(pressed ? 0.8 : 0, pressed ? 1 : 0);
    if (pressed)
        text(p, tr, Qt::AlignCenter, QString::fromUtf8("按要求查找记录"), f, Qt::white,
             alpha(s.accentDark.darker(150), 0.7), 1.2);
    else
        text(p, tr, Qt::AlignCenter, QString::fromUtf8("按要求查找记录"), f, s.caption);
}

} // namespace

// Registers 11 pictures for each of skins 1 and 2, 22 in all: the background, a chosen and a plain
// image for each of the four modes, and the pressed and plain search button. Each file name ends
// in the skin number.
void addStatistics()
{
    for (int no : {1, 2}) {
        const Skin& s = skin(no);
        const QString sk = no == 1 ? QStringLiteral("day") : QStringLiteral("night");
        add(QStringLiteral("form3/SkinMain%1.jpg").arg(no), {580, 350},
            QStringLiteral("find window background, %1").arg(sk),
            [&s](QPainter& p) { statsBackground(p, s); });
        // Both arrays must keep the same order as the words in mode(), because k is used both to
        // name the file and to pick the word drawn.
        const char letters[] = {'A', 'B', 'C', 'D'};
        const char* const words[] = {"片名", "全体", "碟数", "大于"};
        for (int k = 0; k < 4; ++k) {
            const QString w = QString::fromUtf8(words[k]);
            // For k 0 and skin 2 the name becomes form3/SkinModeA2.jpg, described as FindMode1.
            add(QStringLiteral("form3/SkinMode%1%2.jpg").arg(QLatin1Char(letters[k])).arg(no),
                {57, 25},
                QStringLiteral("search mode %1 (FindMode%2), chosen look, %3")
                    .arg(w)
                    .arg(k + 1)
                    .arg(sk),
                [&s, k](QPainter& p) { mode(p, s, k, true); });
            add(QStringLiteral("form3/SkinModePad%1%2.jpg").arg(QLatin1Char(letters[k])).arg(no),
                {57, 25},
                QStringLiteral("search mode %1 (FindModePad%2), plain look, %3")
                    .arg(w)
                    .arg(k + 1)
                    .arg(sk),
                [&s, k](QPainter& p) { mode(p, s, k, false); });
        }
        // The pressed look is saved as FindCom and the plain look as FindPad.
        add(QStringLiteral("form3/SkinFindCom%1.jpg").arg(no), {145, 25},
            QStringLiteral("search button (FindCom), pressed look, %1").arg(sk),
            [&s](QPainter& p) { findButton(p, s, true); });
        add(QStringLiteral("form3/SkinFindPad%1.jpg").arg(no), {145, 25},
            QStringLiteral("search button cover (FindPad), plain look, %1").arg(sk),
            [&s](QPainter& p) { findButton(p, s, false); });
    }
}

} // namespace art

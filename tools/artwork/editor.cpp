// The record editor: one artwork for both skins.
#include "pictures.h"
#include "scenery.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace art {

namespace {

const QColor kInk(24, 104, 84);    // captions
const QColor kFrame(72, 160, 130); // frames around the inputs
const QColor kFrameLight(190, 234, 214);
// Places of the two command plates and the close picture in the 580×350 background. The same
// rectangles position them in editorBackground and give each cut picture its size and offset in
// addEditor, so moving one keeps picture and background aligned.
const QRectF kCom1(24, 112, 177, 33);
const QRectF kCom2(24, 168, 177, 33);
const QRectF kCom3(16, 232, 185, 105);

// Left edges of five columns and tops of three rows of 57×25 choice frames, 64 and 40 px apart;
// the 3×5 frames match the fifteen DAT picture pairs registered in addEditor.
const double kChoiceLeft[] = {240, 304, 368, 432, 496};
const double kChoiceTop[] = {24, 64, 104};

// The left side: a tall landscape from a blue noon into a warm evening.
void leftArt(QPainter& p)
{
    const QRectF r(0, 0, 224, 350);
    // A copy of the day skin with only its low and middle sky replaced, so the warmer evening
    // colours stay local to this panel.
    Skin blend = day();
    blend.skyLow = QColor(255, 214, 170);
    blend.skyMid = QColor(130, 176, 230);
    landscape(p, r, blend, 214, 7001, QPointF(176, 188), 14);
    grass(p, QRectF(0, 318, 224, 32), blend, 7002, 1.4, 18);

    // Title and name at the top.
    logo(p, 206, 44, 27, &blend);
    text(p, QRectF(18, 54, 190, 20), Qt::AlignRight | Qt::AlignVCenter,
         QString::fromUtf8("碟片记录编辑"), cjk(15, true), QColor(255, 255, 255),
         QColor(20, 70, 130, 200), 2.2);
    disc(p, QPointF(34, 30), 20, 30);
}

// Draws a command plate in background coordinates. Without lit it has the pale look the background
// uses; with lit it has a gold face and a glow. forward picks an arrow badge, otherwise a tick.
// The background and the cut pictures call it with the same rectangle, so the looks line up.
void commandPlate(QPainter& p, const QRectF& r, const QString& words, bool lit, bool forward)
{
    // The body is inset 1 px so its 1.2 px outline stays within r and is not clipped when exactly
    // r is cut out.
    const QPainterPath body = rounded(r.adjusted(1, 1, -1, -1), 8);
    if (lit) {
        glow(p, rounded(r.adjusted(-1, -1, 1, 1), 10), QColor(255, 230, 120, 200), 4);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(255, 250, 190));
        g.setColorAt(0.5, QColor(255, 214, 80));
        g.setColorAt(1, QColor(246, 170, 30));
        p.fillPath(body, g);
        // Gloss over the top half only: the rectangle gives up half the height at its bottom, so
        // for kCom1 (33 tall) it covers y +2 to +16.5.
        QLinearGradient gl(r.topLeft(), QPointF(r.left(), r.center().y()));
        gl.setColorAt(0, QColor(255, 255, 255, 170));
        gl.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(rounded(r.adjusted(3, 2, -3, -r.height() / 2), 6), gl);
        p.setPen(QPen(QColor(190, 120, 0), 1.2));
    } else {
        shadow(p, body, QColor(0, 0, 0, 70), 3, {0, 1.5});
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(255, 255, 255, 200));
        g.setColorAt(1, QColor(226, 244, 236, 185));
        p.fillPath(body, g);
        p.setPen(QPen(alpha(kFrame, 0.9), 1.2));
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);

    // An arrow badge at the left: onward for the next record, a tick for finishing.
    const QPointF c(r.left() + 18, r.center().y());
    QPainterPath badge;
    badge.addEllipse(c, 9, 9);
    const QColor badgeColour = lit ? QColor(214, 60, 30) : kFrame;
    p.fillPath(badge, badgeColour);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath mark;
    // Forward draws a shaft from -4 to +4 with a chevron head at the right end; otherwise it draws
    // a tick that rises from the lower left to the right.
    if (forward) {
        mark.moveTo(c + QPointF(-4, 0));
        mark.lineTo(c + QPointF(4, 0));
        mark.moveTo(c + QPointF(0.5, -3.5));
        mark.lineTo(c + QPointF(4, 0));
        mark.lineTo(c + QPointF(0.5, 3.5));
    } else {
        mark.moveTo(c + QPointF(-4, 0.5));
        mark.lineTo(c + QPointF(-1, 3.5));
        mark.lineTo(c + QPointF(4.5, -3.5));
    }
    p.drawPath(mark);

    QFont f = cjk(19, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    const QRectF tr = r.adjusted(30, 0, 0, 0);
    if (lit)
        text(p, tr, Qt::AlignCenter, words, f, QColor(150, 30, 10), QColor(255, 250, 220, 200),
             1.5);
    else
        text(p, tr, Qt::AlignCenter, words, f, kInk, QColor(255, 255, 255, 200), 1.5);
}

// "下一记录" while a record is edited: the plate sinks into the panel, its
// words and badge go quiet, and a dashed rim says it does not answer.
void restingPlate(QPainter& p, const QRectF& r, const QString& words)
{
    // The scenery without the plain plate that the background holds here.
    p.save();
    // This runs inside cut after the background has drawn the plain plate here. Repainting the
    // left artwork clipped to r is meant to cover that plate before the sunken face goes on, and
    // restore drops the clip again.
    p.setClipRect(r);
    leftArt(p);
    p.restore();
    const QPainterPath body = rounded(r.adjusted(1, 1, -1, -1), 8);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // A translucent face, darker at the top and lighter below, the reverse of the plain plate's
    // gradient, so it reads as pressed in.
    g.setColorAt(0, QColor(226, 236, 231, 200));
    g.setColorAt(1, QColor(242, 248, 245, 200));
    p.fillPath(body, g);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(kFrame, 0.6), 1, Qt::DashLine));
    p.drawPath(body);

    const QPointF c(r.left() + 18, r.center().y());
    p.setPen(QPen(QColor(150, 176, 164), 1.6));
    p.drawEllipse(c, 8, 8);
    p.setPen(QPen(QColor(150, 176, 164), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));

    QFont f = cjk(19, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    engraved(p, r.adjusted(30, 0, 0, 0), Qt::AlignCenter, words, f, QColor(136, 164, 152),
             QColor(255, 255, 255, 220));
}

// The close picture's place: a framed vignette with a way back home.
void closeVignette(QPainter& p, bool bright)
{
    // Inset 4 px from kCom3, so the frame and its shadow fit inside the cut picture; for kCom3
    // this gives 20,236 sized 177×97.
    const QRectF r = kCom3.adjusted(4, 4, -4, -4);
    const QPainterPath frame = rounded(r, 12);
    // The shadow goes on before the clip so it can fall outside the frame; the clip then keeps
    // landscape, tree and grass inside the rounded corners.
    shadow(p, frame, QColor(0, 0, 0, 90), 4, {0, 2});
    p.save();
    p.setClipPath(frame);
    Skin eve = night();
    landscape(p, r, eve, r.top() + 62, 7101, QPointF(r.left() + 128, r.top() + 60), 11);
    tree(p, QPointF(r.left() + 34, r.bottom() - 8), 58, eve, 7102);
    grass(p, QRectF(r.left(), r.bottom() - 14, r.width(), 14), eve, 7103, 1.5, 12);
    // A small house with a lit window: going home.
    const QPointF h(r.left() + 120, r.bottom() - 16);
    QPainterPath house;
    house.addRect(QRectF(h.x() - 14, h.y() - 16, 28, 16));
    QPainterPath roof;
    roof.moveTo(h.x() - 18, h.y() - 15);
    roof.lineTo(h.x(), h.y() - 29);
    roof.lineTo(h.x() + 18, h.y() - 15);
    roof.closeSubpath();
    p.fillPath(house, QColor(120, 70, 60));
    p.fillPath(roof, QColor(90, 40, 46));
    QPainterPath window;
    window.addRect(QRectF(h.x() - 4, h.y() - 12, 8, 7));
    glow(p, window, QColor(255, 220, 120, 220), 4);
    p.fillPath(window, QColor(255, 230, 140));
    // Restoring before the outlines lifts the clip; otherwise half of each frame stroke would be
    // cut away.
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.setPen(QPen(alpha(kFrame, 0.9), 1));
    p.drawPath(rounded(r.adjusted(-1.5, -1.5, 1.5, 1.5), 13));

    // The words on a small ribbon.
    const QRectF rib(r.left() + 10, r.top() + 8, 88, 22);
    p.fillPath(rounded(rib, 11), bright ? QColor(255, 236, 150, 240) : QColor(255, 255, 255, 200));
    text(p, rib.adjusted(0, 0.5, 0, 0.5), Qt::AlignCenter, QString::fromUtf8("◀ 返回"),
         cjk(15, true), bright ? QColor(170, 40, 20) : kInk);
}

// Paints the whole 580×350 editor window at the origin; cut relies on these being the coordinates
// of the k* rectangles. Parts are laid down back to front, so later frames, captions and plates
// cover what lies under them.
void editorBackground(QPainter& p)
{
    p.fillRect(QRectF(0, 0, 580, 350), QColor(236, 246, 240));
    leftArt(p);

    // The right panel.
    const QRectF pr(226, 8, 346, 334);
    PanelStyle st;
    st.fill = QColor(246, 252, 246, 245);
    st.edge = kFrame;
    st.edgeWidth = 2;
    st.radius = 12;
    st.shadowBlur = 6;
    panel(p, pr, st);
    speckle(p, pr.adjusted(4, 4, -4, -4), 7201, 900, QColor(60, 120, 90, 30),
            QColor(255, 255, 255, 60), 0.5);
    // Light bands behind the three rows of choices.
    for (double top : kChoiceTop) {
        QLinearGradient g(232, 0, 566, 0);
        g.setColorAt(0, alpha(kFrameLight, 0.0));
        g.setColorAt(0.1, alpha(kFrameLight, 0.45));
        g.setColorAt(0.9, alpha(kFrameLight, 0.45));
        g.setColorAt(1, alpha(kFrameLight, 0.0));
        p.fillPath(rounded(QRectF(232, top - 6, 334, 37), 8), g);
    }
    for (double top : kChoiceTop)
        for (double left : kChoiceLeft)
            ring(p, QRectF(left, top, 57, 25), 1, 2.5, 6, kFrame, kFrameLight);

    // Frames under the text boxes.
    const QColor boxFill(244, 255, 244);
    const QRectF boxes[] = {{296, 144, 257, 25},
                            {368, 176, 73, 25},
                            {504, 176, 49, 25},
                            {448, 208, 105, 25},
                            {240, 240, 313, 89}};
    for (const QRectF& b : boxes) {
        ring(p, b, 1, 3, 7, kFrame, kFrameLight);
        p.fillRect(b, boxFill);
    }
    const QFont capFont = cjk(16, true);
    const QColor halo(255, 255, 255, 220);
    auto caption = [&](const QRectF& r, int align, const char* s) {
        text(p, r, align | Qt::AlignVCenter, QString::fromUtf8(s), capFont, kInk, halo, 1.5);
    };
    // Captions end a few pixels short of the frames they name.
    caption(QRectF(233, 144, 54, 25), Qt::AlignRight, "片名→");
    caption(QRectF(297, 176, 62, 25), Qt::AlignRight, "碟号→");
    caption(QRectF(443, 176, 52, 25), Qt::AlignRight, "碟数");
    caption(QRectF(377, 208, 62, 25), Qt::AlignRight, "类型→");
    caption(QRectF(242, 210, 80, 25), Qt::AlignLeft, "简介↓");

    commandPlate(p, kCom1, QString::fromUtf8("下一记录"), false, true);
    commandPlate(p, kCom2, QString::fromUtf8("编辑终了"), false, false);
    closeVignette(p, false);
}

// A picture cut out of the background at `r`, with a look drawn over it.
void cut(QPainter& p, const QRectF& r, const std::function<void(QPainter&)>& over)
{
    // Shifting by -r.topLeft puts the background point r.topLeft at the image origin, and the clip
    // limits painting to r; for kCom2, everything moves by (-24, -168). The whole background is
    // repainted for every cut, and over draws in the same background coordinates.
    p.save();
    p.translate(-r.topLeft());
    p.setClipRect(r);
    editorBackground(p);
    over(p);
    p.restore();
}

enum class Group { Place, Media, Rating };

// Draws one 57×25 choice at the origin. Every unchosen choice shares one faded grey-green look,
// and a chosen one takes its group's colours. index selects the label or the star count and must
// lie in 0..4.
void choice(QPainter& p, Group group, int index, bool chosen)
{
    const QRectF r(0, 0, 57, 25);
    QColor top, low, edge, ink;
    if (!chosen) {
        top = QColor(246, 250, 246);
        low = QColor(222, 232, 224);
        edge = QColor(186, 204, 190);
        ink = QColor(150, 166, 156);
    } else if (group == Group::Place) {
        top = QColor(120, 184, 255), low = QColor(30, 96, 200), edge = QColor(20, 70, 160);
        ink = Qt::white;
    } else if (group == Group::Media) {
        top = QColor(255, 196, 90), low = QColor(230, 110, 20), edge = QColor(170, 80, 10);
        ink = Qt::white;
    } else {
        top = QColor(236, 92, 76), low = QColor(170, 30, 30), edge = QColor(120, 20, 20);
        ink = QColor(255, 224, 90);
    }
    QLinearGradient g(0, 0, 0, 25);
    g.setColorAt(0, top);
    g.setColorAt(1, low);
    p.fillRect(r, g);
    QLinearGradient gl(0, 0, 0, 12);
    gl.setColorAt(0, QColor(255, 255, 255, chosen ? 120 : 160));
    gl.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(1, 1, 55, 11), gl);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 56, 24));
    p.setPen(QPen(QColor(255, 255, 255, chosen ? 110 : 200), 1));
    p.drawRect(QRectF(1.5, 1.5, 54, 22));

    if (group == Group::Rating) {
        // Index 0 gives four stars, index 3 gives one, and index 4 gives none.
        const int n = 4 - index; // ★4 .. ★1, and a hollow star for none
        if (n == 0) {
            p.setPen(QPen(ink, 1.4));
            p.drawPath(star({28.5, 13.2}, 8.5, 3.6));
            return;
        }
        // Stars sit 12.5 px apart, centred on x 28.5. For n 4, start is 28.5 - 18.75 = 9.75, so
        // the centres fall at 9.75, 22.25, 34.75 and 47.25, and radius 6.2 keeps them inside the
        // 57 px width.
        const double step = 12.5, start = 28.5 - (n - 1) * step / 2;
        for (int k = 0; k < n; ++k) {
            const QPainterPath s = star({start + k * step, 13.2}, 6.2, 2.6);
            if (chosen)
                shadow(p, s, QColor(80, 0, 0, 150), 1, {0, 0.8});
            p.fillPath(s, ink);
        }
        return;
    }
    static const char* const places[] = {"A-1", "A-2", "B", "C", "D"};
    static const char* const media[] = {"DVD-5", "DVD-9", "MPEG", "MUSIC", "CDROM"};
    // These tables and the labels in addEditor must list the same words in the same order: the
    // drawing uses these, and the role text uses those.
    const QString word = QString::fromLatin1(group == Group::Place ? places[index] : media[index]);
    // The size follows word length: five letters such as DVD-5 get 10.5 px, three or four such as
    // A-1 or MPEG get 12 px, and B gets 14 px.
    const QFont f = sans(word.size() >= 5 ? 10.5 : word.size() >= 3 ? 12 : 14, true);
    if (chosen)
        text(p, r.adjusted(0, 0.5, 0, 0.5), Qt::AlignCenter, word, f, ink,
             alpha(edge.darker(130), 0.7), 1.2);
    else
        engraved(p, r, Qt::AlignCenter, word, f, ink, QColor(255, 255, 255));
}

} // namespace

void addEditor()
{
    add(QStringLiteral("form2/Form2.jpg"), {580, 350},
        QStringLiteral("editor window background (both skins): choice frames, input frames, "
                       "captions, artwork on the left"),
        [](QPainter& p) { editorBackground(p); });
    struct Command
    {
        const char* name;
        QRectF r;
        const char* words;
        bool forward;
    };
    const Command commands[] = {{"Com1", kCom1, "下一记录", true},
                                {"Com2", kCom2, "编辑终了", false}};
    for (const Command& c : commands) {
        const QString words = QString::fromUtf8(c.words);
        add(QStringLiteral("form2/%1P.jpg").arg(QLatin1String(c.name)), c.r.size().toSize(),
            QStringLiteral("editor command %1, plain look (cover)").arg(words),
            [c, words](QPainter& p) {
                // The outer lambda copies c and words because add stores it and writeAll calls it
                // after this loop has ended. The inner one may capture by reference, since cut
                // calls it at once.
                cut(p, c.r, [&](QPainter& q) { commandPlate(q, c.r, words, false, c.forward); });
            });
        add(QStringLiteral("form2/%1.jpg").arg(QLatin1String(c.name)), c.r.size().toSize(),
            QStringLiteral("editor command %1, highlighted look").arg(words),
            [c, words](QPainter& p) {
                cut(p, c.r, [&](QPainter& q) { commandPlate(q, c.r, words, true, c.forward); });
            });
    }
    add(QStringLiteral("form2/Com1D.jpg"), kCom1.size().toSize(),
        QStringLiteral("editor command 下一记录, resting look while a record is edited"),
        [](QPainter& p) {
            cut(p, kCom1,
                [](QPainter& q) { restingPlate(q, kCom1, QString::fromUtf8("下一记录")); });
        });
    add(QStringLiteral("form2/Com3P.jpg"), kCom3.size().toSize(),
        QStringLiteral("editor close picture, plain (cut from the background)"),
        [](QPainter& p) { cut(p, kCom3, [](QPainter&) {}); });
    add(QStringLiteral("form2/Com3.jpg"), kCom3.size().toSize(),
        QStringLiteral("editor close picture, brightened"), [](QPainter& p) {
            // The bright vignette is painted over the plain one. A Screen fill with a dim warm
            // colour then lightens everything in the rectangle, since screening never darkens, and
            // a gold rim 2.5 px in outlines it.
            cut(p, kCom3, [](QPainter& q) {
                closeVignette(q, true);
                q.save();
                q.setCompositionMode(QPainter::CompositionMode_Screen);
                q.fillRect(kCom3, QColor(70, 64, 40));
                q.restore();
                const QRectF r = kCom3.adjusted(2.5, 2.5, -2.5, -2.5);
                q.setPen(QPen(QColor(255, 220, 90), 2.2));
                q.setBrush(Qt::NoBrush);
                q.drawPath(rounded(r, 13));
            });
        });

    const Group groups[] = {Group::Place, Group::Media, Group::Rating};
    // Used only in the role text; choice draws its words from its own tables, so the two orders
    // must agree.
    const char* const labels[3][5] = {{"A-1", "A-2", "B", "C", "D"},
                                      {"DVD-5", "DVD-9", "MPEG", "MUSIC", "CDROM"},
                                      {"★★★★", "★★★", "★★", "★", "☆"}};
    for (int g = 0; g < 3; ++g) {
        for (int i = 0; i < 5; ++i) {
            // Names count from 1, so group 3 with index 4 gives form2/DAT3_5.
            const QString base = QStringLiteral("form2/DAT%1_%2").arg(g + 1).arg(i + 1);
            const QString label = QString::fromUtf8(labels[g][i]);
            const Group group = groups[g];
            add(base + QStringLiteral("P.jpg"), {57, 25},
                QStringLiteral("editor choice %1, cover (faded)").arg(label),
                [group, i](QPainter& p) { choice(p, group, i, false); });
            add(base + QStringLiteral(".jpg"), {57, 25},
                QStringLiteral("editor choice %1, chosen look (highlighted)").arg(label),
                [group, i](QPainter& p) { choice(p, group, i, true); });
        }
    }
}

} // namespace art

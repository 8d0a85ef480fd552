// The command drawer: its beige panel, its buttons, and the list row bars.
#include "pictures.h"
#include "scenery.h"

#include <QLinearGradient>

namespace art {

namespace {

// Button places inside the drawer, in pixels (twips / 15).
struct Place
{
    // With ".jpg" added, this is the picture addDrawer draws in the pale look. A name that starts
    // with "Com", other than Com6, marks a filter button.
    const char* normal; // upper picture
    const char* second; // lit or pressed picture
    // When set, second is drawn lit and this one pressed. When null, second is the lit look for
    // CEPad only, and otherwise the pressed look with a green or red caption.
    const char* third;  // pressed picture of the main commands, or null
    // Drawer pixels. The size becomes the picture size, and the top left is translated away, so
    // Com1's 57 by 33 picture shows the drawer from (16, 56) to (73, 89).
    QRectF r;
    // Caption. Its length picks the font: 5 or more letters gives 12 px, 3 or 4 gives 13 px, fewer
    // gives 16 px.
    const char* word;
};
// comBox reads this table for the slots and addDrawer reads it for the pictures, so moving a rect
// moves a slot and its button together.
const Place kPlaces[] = {
    {"CEPad", "ComEND", nullptr, {88, 16, 113, 25}, "THE END"},
    {"Com1", "ComDown1", nullptr, {16, 56, 57, 33}, "A"},
    {"Com3", "ComDown3", nullptr, {80, 56, 57, 33}, "C"},
    {"Com5", "ComDown5", nullptr, {144, 56, 57, 33}, "ALL"},
    {"Com2", "ComDown2", nullptr, {16, 96, 57, 33}, "B"},
    {"Com4", "ComDown4", nullptr, {80, 96, 57, 33}, "D"},
    {"Com6", "ComDown6", nullptr, {144, 96, 57, 33}, "SET"},
    {"MCPad1", "MainCom1", "MCDown1", {16, 144, 89, 33}, "NEW"},
    {"MCPad2", "MainCom2", "MCDown2", {112, 144, 89, 33}, "EDIT"},
    {"MCPad3", "MainCom3", "MCDown3", {16, 184, 89, 33}, "DEL"},
    {"MCPad4", "MainCom4", "MCDown4", {112, 184, 89, 33}, "SUB"},
};

// The two ends of the panel's vertical gradient; the other colours are the caption inks of the
// pale, pressed-main or set, and filter looks.
const QColor kBeigeTop(244, 234, 208);
const QColor kBeigeLow(226, 208, 168);
const QColor kPale(178, 152, 106);
const QColor kRed(208, 30, 22);
const QColor kGreen(24, 140, 48);

// Paints the whole 217 by 233 drawer panel. button() calls it again under a translation, so
// anything added here also shows behind every button picture. The speckle and fibres take the
// constant seeds 501 and 502 on every call; keep them constant so the button crops match
// ComBox.jpg.
void comBox(QPainter& p)
{
    const QRectF r(0, 0, 217, 233);
    QLinearGradient g(0, 0, 0, 233);
    g.setColorAt(0, kBeigeTop);
    g.setColorAt(1, kBeigeLow);
    p.fillRect(r, g);
    speckle(p, r, 501, 1600, QColor(120, 90, 40, 40), QColor(255, 255, 240, 60), 0.55);
    // Faint fibres, like pressed paper.
    Rng rng(502);
    p.setPen(QPen(QColor(150, 120, 70, 22), 0.6));
    for (int i = 0; i < 60; ++i) {
        // Each fibre starts anywhere on the panel, runs 10 to 40 px to the right and tilts by at
        // most 1.5 px.
        const double y = rng.unit() * 233, x = rng.unit() * 217, len = rng.range(10, 40);
        p.drawLine(QPointF(x, y), QPointF(x + len, y + rng.range(-1.5, 1.5)));
    }
    // A bevelled rim.
    p.setBrush(Qt::NoBrush);
    // The light rim sits 1 px inside. The dark lines at 232.5 and 216.5 put a 1 px pen on exactly
    // the last row and the last column.
    p.setPen(QPen(QColor(255, 252, 240, 200), 1.2));
    p.drawRect(QRectF(1, 1, 215, 231));
    p.setPen(QPen(QColor(170, 140, 90, 160), 1));
    p.drawLine(QPointF(0.5, 232.5), QPointF(216.5, 232.5));
    p.drawLine(QPointF(216.5, 0.5), QPointF(216.5, 232.5));

    // Grooves between the groups.
    for (double y : {48.5, 136.5}) {
        // A dark line with a light one 1 px below it. The groove at 48.5 falls between THE END
        // (bottom 41) and the first row (top 56); 136.5 falls between the second row (bottom 129)
        // and the main commands (top 144).
        p.setPen(QPen(QColor(170, 140, 92, 150), 1));
        p.drawLine(QPointF(12, y), QPointF(205, y));
        p.setPen(QPen(QColor(255, 252, 240, 200), 1));
        p.drawLine(QPointF(12, y + 1), QPointF(205, y + 1));
    }

    // The drawer's emblem at the top left.
    disc(p, QPointF(28, 28.5), 9.5, 0, false);
    engraved(p, QRectF(42, 16, 44, 25), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MENU"),
             sans(10.5, true), QColor(150, 120, 74), QColor(255, 250, 236));

    // Each slot is 2 px larger on every side than its button, so a sunken edge stays visible
    // around the button picture.
    for (const Place& pl : kPlaces)
        well(p, pl.r.adjusted(-2, -2, 2, 2), 6, QColor(200, 178, 134), 1.0);
    // The main window's edge cuts the drawer at 220.
    drawerRim(p, 217, 220);
}

// PressedFilter and PressedSet share one face and differ only in caption and lamp colour: green
// for filters, red for SET.
enum class Look { Pale, Lit, PressedMain, PressedFilter, PressedSet };

void button(QPainter& p, const Place& pl, Look look)
{
    // The picture covers the button's place exactly: start from the drawer beneath it.
    p.save();
    // Maps drawer coordinates onto the picture, so the picture's origin shows the drawer point at
    // the place's top left.
    p.translate(-pl.r.topLeft());
    comBox(p);
    p.restore();

    const QRectF r(0, 0, pl.r.width(), pl.r.height());
    const bool pressed =
        look == Look::PressedMain || look == Look::PressedFilter || look == Look::PressedSet;
    // The face is inset 1 px so the raised looks have room for their shadow.
    const QRectF face = r.adjusted(1, 1, -1, -1);
    const QPainterPath body = rounded(face, 5);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    QColor edge;
    switch (look) {
    case Look::Pale:
        g.setColorAt(0, QColor(250, 244, 226));
        g.setColorAt(1, QColor(232, 216, 182));
        edge = QColor(196, 172, 128);
        break;
    case Look::Lit:
        g.setColorAt(0, QColor(255, 248, 170));
        g.setColorAt(0.5, QColor(255, 218, 70));
        g.setColorAt(1, QColor(242, 180, 10));
        edge = QColor(196, 136, 0);
        break;
    case Look::PressedMain:
        g.setColorAt(0, QColor(236, 176, 10));
        g.setColorAt(0.5, QColor(255, 210, 60));
        g.setColorAt(1, QColor(255, 232, 130));
        edge = QColor(170, 112, 0);
        break;
    case Look::PressedFilter:
    case Look::PressedSet:
        g.setColorAt(0, QColor(222, 204, 164));
        g.setColorAt(1, QColor(244, 234, 210));
        edge = QColor(170, 146, 104);
        break;
    }
    // Raised looks cast a shadow 1 px downward; pressed looks get an inner shadow instead.
    if (!pressed)
        shadow(p, body, QColor(90, 60, 20, 110), 1.6, {0, 1});
    p.fillPath(body, g);
    if (pressed) {
        // Pushed in: shade along the top.
        p.save();
        p.setClipPath(body);
        // A ring from the face grown by 10 px minus the body. Clipped to the body, only its shadow
        // falls inside, and the offset (0.6, 1.4) makes it darkest along the top edge.
        QPainterPath outside;
        outside.addRect(face.adjusted(-10, -10, 10, 10));
        outside = outside.subtracted(body);
        shadow(p, outside, QColor(80, 50, 10, 150), 2.2, {0.6, 1.4});
        p.restore();
    } else {
        // Gloss on the upper half.
        QLinearGradient gl(face.topLeft(), QPointF(face.left(), face.center().y()));
        // The lit look gets a stronger gloss: alpha 150 against 110, fading out by the face's
        // middle.
        gl.setColorAt(0, QColor(255, 255, 255, look == Look::Lit ? 150 : 110));
        gl.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(rounded(face.adjusted(1.5, 1.2, -1.5, -face.height() / 2), 4), gl);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge, 1));
    p.drawPath(rounded(face.adjusted(0.5, 0.5, -0.5, -0.5), 4.5));

    const QString word = QString::fromLatin1(pl.word);
    // For example, "THE END" gets 12 px with 1.0 spacing, "ALL" gets 13 px with 0.6, and "A" gets
    // 16 px with 0.6.
    const double px = word.size() >= 5 ? 12 : word.size() >= 3 ? 13 : 16;
    QFont f = sans(px, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, word.size() >= 5 ? 1.0 : 0.6);
    // A pressed caption sits 0.8 px lower, matching the face pushed in.
    const QRectF tr = face.translated(0, pressed ? 0.8 : 0);
    switch (look) {
    case Look::Pale:
        engraved(p, tr, Qt::AlignCenter, word, f, kPale, QColor(255, 252, 240));
        break;
    case Look::Lit:
        text(p, tr, Qt::AlignCenter, word, f, QColor(96, 56, 6), QColor(255, 250, 210, 200), 1.2);
        break;
    case Look::PressedMain:
        text(p, tr, Qt::AlignCenter, word, f, kRed, QColor(255, 246, 200, 220), 1.2);
        break;
    case Look::PressedFilter:
    case Look::PressedSet: {
        const QColor c = look == Look::PressedSet ? kRed : kGreen;
        text(p, tr, Qt::AlignCenter, word, f, c, QColor(255, 255, 240, 200), 1.2);
        // A small lamp at the left shows the state at a glance.
        const QPointF lamp(face.left() + 7, face.center().y() + 0.8);
        QPainterPath dot;
        dot.addEllipse(lamp, 2.6, 2.6);
        glow(p, dot, alpha(c, 0.8), 2.2);
        QRadialGradient lg(lamp - QPointF(0.8, 0.8), 3);
        lg.setColorAt(0, c.lighter(170));
        lg.setColorAt(1, c);
        p.fillPath(dot, lg);
        break;
    }
    }
}

// A row bar: a colour of its own, light through the middle, a tag at the right.
enum class Tag { Text, None, Unrated, Waiting };

// Draws a 355 by 20 bar. A vertical gradient lightens the middle, and a horizontal overlay
// strengthens both ends.
void rowBar(QPainter& p, const QColor& c, Tag tag, const QString& label)
{
    const QRectF r(0, 0, 355, 20);
    QLinearGradient v(0, 0, 0, 20);
    v.setColorAt(0, mix(c, Qt::white, 0.45));
    v.setColorAt(0.35, mix(c, Qt::white, 0.88));
    v.setColorAt(0.65, mix(c, Qt::white, 0.9));
    v.setColorAt(1, mix(c, Qt::white, 0.35));
    p.fillRect(r, v);
    // Stronger colour at both ends, fading into the light middle.
    QLinearGradient h(0, 0, 355, 0);
    h.setColorAt(0, alpha(c, 0.45));
    h.setColorAt(0.12, alpha(c, 0.0));
    h.setColorAt(0.8, alpha(c, 0.0));
    h.setColorAt(1, alpha(c, 0.4));
    p.fillRect(r, h);
    // A solid 3 px strip in the full colour at the left end.
    p.fillRect(QRectF(0, 0, 3, 20), c);
    p.setPen(QPen(mix(c, Qt::white, 0.65), 1));
    // A light line along the top pixel row and a darker line along the bottom one.
    p.drawLine(QPointF(0, 0.5), QPointF(355, 0.5));
    p.setPen(QPen(c.darker(115), 1));
    p.drawLine(QPointF(0, 19.5), QPointF(355, 19.5));

    // The tag stays clear of a vertical scroll bar over the last 17 pixels of the list.
    const QRectF t(302, 3, 32, 14);
    // The pill spans x 302 to 334, leaving 21 px before 355, more than the 17 px the scroll bar
    // covers.
    const QPainterPath pill = rounded(t, 7);
    shadow(p, pill, QColor(0, 0, 0, 70), 1.2, {0, 0.8});
    QLinearGradient tg(t.topLeft(), t.bottomLeft());
    tg.setColorAt(0, c.lighter(120));
    tg.setColorAt(1, c.darker(125));
    p.fillPath(pill, tg);
    p.setPen(QPen(QColor(255, 255, 255, 170), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(t.adjusted(0.6, 0.6, -0.6, -0.6), 6.4));
    const QColor ink(255, 255, 255);
    const QColor haloInk = alpha(c.darker(170), 0.8);
    switch (tag) {
    case Tag::Text:
        text(p, t.adjusted(0, 0.4, 0, 0.4), Qt::AlignCenter, label, sans(10, true), ink, haloInk,
             0.9);
        break;
    case Tag::None: {
        // No place yet: an empty slot.
        p.setPen(QPen(ink, 1.3));
        // A 12 by 6 outline centred in the pill.
        p.drawRoundedRect(QRectF(t.center().x() - 6, t.center().y() - 3, 12, 6), 2, 2);
        break;
    }
    case Tag::Unrated:
        // Words, not a sign: any star here would read as one of the five grades.
        text(p, t.adjusted(0, 0.2, 0, 0.2), Qt::AlignCenter, QStringLiteral("未评"), cjk(11), ink,
             haloInk, 0.9);
        break;
    case Tag::Waiting: {
        // An hourglass.
        const QPointF m = t.center();
        QPainterPath glass;
        // The hourglass is 7.2 px wide and 9.6 px tall, with a 1.2 px waist at the pill's centre.
        glass.moveTo(m + QPointF(-3.6, -4.8));
        glass.lineTo(m + QPointF(3.6, -4.8));
        glass.lineTo(m + QPointF(0.6, 0));
        glass.lineTo(m + QPointF(3.6, 4.8));
        glass.lineTo(m + QPointF(-3.6, 4.8));
        glass.lineTo(m + QPointF(-0.6, 0));
        glass.closeSubpath();
        p.setPen(QPen(ink, 1.1));
        p.drawPath(glass);
        QPainterPath sand;
        sand.moveTo(m + QPointF(-2.4, 4.2));
        sand.lineTo(m + QPointF(2.4, 4.2));
        sand.lineTo(m + QPointF(0, 1.6));
        sand.closeSubpath();
        p.fillPath(sand, ink);
        break;
    }
    }
}

} // namespace

// For each place, adds the pale picture, then either lit and pressed pictures (main commands), a
// lit picture (CEPad), or a pressed picture (toggles). For example, Com1 gives Com1.jpg and a
// green ComDown1.jpg, Com6 gives a red ComDown6.jpg, and MCPad1 gives MCPad1.jpg, MainCom1.jpg and
// MCDown1.jpg.
void addDrawer()
{
    add(QStringLiteral("ComBox.jpg"), {217, 233},
        QStringLiteral("drawer background: beige panel with a sunken slot under each button"),
        [](QPainter& p) { comBox(p); });
    for (const Place& pl : kPlaces) {
        const QString word = QString::fromLatin1(pl.word);
        const QSize size = pl.r.size().toSize();
        const QString n = QString::fromLatin1(pl.normal);
        // True for Com1 to Com5 only; Com6 (SET) is a toggle with the red pressed look.
        const bool filter = n.startsWith(QLatin1String("Com")) && n != QLatin1String("Com6");
        // The description calls the pale look "normal" for main commands and CEPad, and "released"
        // for toggles.
        add(n + QStringLiteral(".jpg"), size,
            QStringLiteral("drawer button %1, %2 look (pale caption)")
                .arg(word, pl.third || n == QLatin1String("CEPad") ? "normal" : "released"),
            [pl](QPainter& p) { button(p, pl, Look::Pale); });
        if (pl.third) {
            add(QString::fromLatin1(pl.second) + QStringLiteral(".jpg"), size,
                QStringLiteral("drawer button %1, lit look (yellow face)").arg(word),
                [pl](QPainter& p) { button(p, pl, Look::Lit); });
            add(QString::fromLatin1(pl.third) + QStringLiteral(".jpg"), size,
                QStringLiteral("drawer button %1, pressed look (red on yellow)").arg(word),
                [pl](QPainter& p) { button(p, pl, Look::PressedMain); });
        } else if (n == QLatin1String("CEPad")) {
            add(QString::fromLatin1(pl.second) + QStringLiteral(".jpg"), size,
                QStringLiteral("drawer button %1, lit look (yellow face)").arg(word),
                [pl](QPainter& p) { button(p, pl, Look::Lit); });
        } else {
            const Look look = filter ? Look::PressedFilter : Look::PressedSet;
            add(QString::fromLatin1(pl.second) + QStringLiteral(".jpg"), size,
                QStringLiteral("drawer button %1, pressed look (%2 caption)")
                    .arg(word, filter ? "green" : "red"),
                [pl, look](QPainter& p) { button(p, pl, look); });
        }
    }
}

void addRowBars()
{
    struct Bar
    {
        const char* name;
        QColor colour;
        Tag tag;
        const char* label;
        const char* role;
    };
    // Labels are Latin-1. The role is read as UTF-8 because one role holds the Chinese tag text.
    const Bar bars[] = {
        {"RowSkin_A1", QColor(74, 138, 226), Tag::Text, "A1", "main-list row, location A-1"},
        {"RowSkin_A2", QColor(40, 164, 180), Tag::Text, "A2", "main-list row, location A-2"},
        {"RowSkin_B", QColor(84, 172, 70), Tag::Text, "B", "main-list row, location B"},
        {"RowSkin_C", QColor(230, 156, 36), Tag::Text, "C", "main-list row, location C"},
        {"RowSkin_D", QColor(222, 92, 128), Tag::Text, "D", "main-list row, location D"},
        {"RowSkin_ST", QColor(128, 138, 152), Tag::None, "", "main-list row, no location"},
        {"RowSkin_REG", QColor(146, 104, 214), Tag::Unrated, "",
         "main-list row, no rating (tag 未评)"},
        {"RowSkin_WAIT", QColor(240, 120, 40), Tag::Waiting, "", "waiting-list row"},
    };
    for (const Bar& b : bars) {
        add(QString::fromLatin1(b.name) + QStringLiteral(".jpg"), {355, 20},
            QString::fromUtf8(b.role),
            [b](QPainter& p) { rowBar(p, b.colour, b.tag, QString::fromLatin1(b.label)); });
    }
}

} // namespace art

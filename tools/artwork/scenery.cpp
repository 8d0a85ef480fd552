/*
 * Draws the painted scenery that the pictures share: two skin palettes, sky, clouds, sun, stars,
 * rolling fields, grass, flowers, trees, a shiny disc, the drawer's closing rim and the wordmark.
 * landscape() puts the sky-to-ground layers together back to front inside one clip, and the
 * pictures add grass, flowers, trees and panels over it. Each scattered element draws its
 * positions from an Rng built from a seed the caller passes, so a given seed always gives the same
 * picture. Callers add fixed offsets to one base seed (+5, +9, +20, +30), so each layer gets its
 * own sequence. The skin number picks day (1) or night (2) colours and the extra night effects.
 */
#include "scenery.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

// Built once on the first call and returned by reference, so callers may keep the reference. The
// colours are aggregate-initialised by position, in the declaration order of Skin's members:
// reordering those members silently moves every colour here and in night().
const Skin& day()
{
    static const Skin s{1,
                        QColor(38, 104, 196),
                        QColor(104, 170, 232),
                        QColor(214, 238, 252),
                        QColor(128, 170, 150),
                        QColor(92, 152, 84),
                        QColor(96, 168, 64),
                        QColor(52, 118, 44),
                        QColor(236, 196, 78),
                        QColor(196, 146, 42),
                        QColor(26, 112, 44),
                        QColor(58, 150, 70),
                        QColor(170, 224, 150),
                        QColor(252, 254, 246, 236),
                        QColor(120, 186, 110),
                        QColor(60, 158, 72),
                        QColor(30, 104, 44),
                        QColor(166, 206, 145)};
    return s;
}

// Must list its colours in the same member order as day(), because the drawing code reads both
// skins through the same fields.
const Skin& night()
{
    static const Skin s{2,
                        QColor(70, 44, 104),
                        QColor(212, 96, 64),
                        QColor(255, 190, 104),
                        QColor(150, 88, 92),
                        QColor(104, 66, 62),
                        QColor(122, 104, 52),
                        QColor(70, 54, 36),
                        QColor(222, 142, 58),
                        QColor(160, 88, 36),
                        QColor(182, 32, 24),
                        QColor(226, 204, 160),
                        QColor(250, 238, 212),
                        QColor(250, 240, 220, 228),
                        QColor(214, 184, 134),
                        QColor(200, 60, 40),
                        QColor(140, 32, 22),
                        QColor(220, 166, 118)};
    return s;
}

// The frame colour of the focused list, the same in both skins, so the active list stands out
// whatever the palette.
QColor activeBlue()
{
    return QColor(40, 104, 224);
}
QColor activeBlueLight()
{
    return QColor(150, 196, 255);
}

// The gradient ends at the horizon, not at r's bottom, so everything below it is padded with the
// last stop (skyLow). The fields then cover that part.
void sky(QPainter& p, const QRectF& r, const Skin& s, double horizon)
{
    QLinearGradient g(r.left(), r.top(), r.left(), horizon);
    g.setColorAt(0, s.skyTop);
    g.setColorAt(0.55, s.skyMid);
    g.setColorAt(1, s.skyLow);
    p.fillRect(r, g);
    if (s.no == 2) {
        // A warm haze over the horizon.
        QRadialGradient h(QPointF(r.center().x(), horizon), r.width() * 0.7);
        h.setColorAt(0, QColor(255, 214, 140, 120));
        h.setColorAt(1, QColor(255, 214, 140, 0));
        p.fillRect(QRectF(r.left(), r.top(), r.width(), horizon - r.top() + 2), h);
    }
}

// Each cloud is 4 to 6 overlapping ellipses spaced across its width w, on a flat rounded bar that
// gives it a level base. w is 50 to 100 px times scale.
void clouds(QPainter& p, const QRectF& r, const Skin& s, std::uint32_t seed, int count,
            double scale)
{
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const double cx = r.left() + rng.unit() * r.width();
        const double cy = r.top() + rng.unit() * r.height();
        const double w = rng.range(50, 100) * scale;
        QPainterPath puff;
        // unit() is always below 1, so int(unit * 3) is 0, 1 or 2 and parts is 4 to 6. parts - 1
        // is therefore never zero in the division below.
        const int parts = 4 + int(rng.unit() * 3);
        for (int k = 0; k < parts; ++k) {
            const double t = double(k) / (parts - 1);
            const double px = cx - w / 2 + t * w + rng.range(-3, 3) * scale;
            // (1.25 - |t - 0.5|) is 1.25 in the middle and 0.75 at both ends, so the centre
            // ellipses come out largest. This gives the puff its domed outline.
            const double rad = w * rng.range(0.16, 0.24) * (1.25 - std::abs(t - 0.5));
            puff.addEllipse(QPointF(px, cy - rad * 0.35), rad, rad * 0.8);
        }
        puff.addRoundedRect(QRectF(cx - w * 0.55, cy - w * 0.06, w * 1.1, w * 0.12), w * 0.06,
                            w * 0.06);
        // WindingFill followed by simplified() merges the overlapping ellipses and the bar into
        // one outline with no inner edges for the soft fills to trace.
        puff.setFillRule(Qt::WindingFill);
        puff = puff.simplified();
        // A soft shaded underside, the body, and light on the top.
        const QColor under = s.no == 1 ? QColor(150, 180, 220, 120) : QColor(160, 70, 100, 110);
        const QColor body = s.no == 1 ? QColor(255, 255, 255, 215) : QColor(255, 200, 160, 170);
        // The order sets the shading. The underside goes first, moved down by 5% of w, then the
        // body, then the highlight on top.
        glow(p, puff.translated(0, w * 0.05), under, w * 0.07);
        glow(p, puff, body, w * 0.05);
        // The highlight is the part of the body that also lies under a copy moved up and left. It
        // therefore stays inside the outline and hugs the upper-left edge.
        QPainterPath top = puff.translated(-w * 0.02, -w * 0.04).intersected(puff);
        glow(p, top, s.no == 1 ? QColor(255, 255, 255, 150) : QColor(255, 236, 200, 120), w * 0.04);
    }
}

// Sets the pen to none and leaves a brush on the painter without restoring either, so later
// drawing by the caller starts from that state.
void sun(QPainter& p, QPointF c, double radius, const Skin& s)
{
    QRadialGradient halo(c, radius * 4.5);
    const QColor h = s.no == 1 ? QColor(255, 250, 220) : QColor(255, 220, 150);
    halo.setColorAt(0, alpha(h, 0.75));
    halo.setColorAt(0.25, alpha(h, 0.3));
    halo.setColorAt(1, alpha(h, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, radius * 4.5, radius * 4.5);
    // The disk's gradient centre is moved up and left by 0.3 of the radius, so the sun looks lit
    // from that side.
    QRadialGradient disk(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
    if (s.no == 1) {
        disk.setColorAt(0, QColor(255, 255, 250));
        disk.setColorAt(1, QColor(255, 236, 160));
    } else {
        disk.setColorAt(0, QColor(255, 236, 170));
        disk.setColorAt(1, QColor(250, 130, 60));
    }
    p.setBrush(disk);
    p.drawEllipse(c, radius, radius);
}

void stars(QPainter& p, const QRectF& r, std::uint32_t seed, int count)
{
    Rng rng(seed);
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // pow(unit, 1.6) pushes stars toward the top, for example 0.5 becomes about 0.33 of the
        // height. fade then dims them from full at the top to nothing at the bottom.
        const QPointF c(r.left() + rng.unit() * r.width(),
                        r.top() + std::pow(rng.unit(), 1.6) * r.height());
        const double fade = 1.0 - (c.y() - r.top()) / r.height();
        const double size = rng.range(0.35, 0.9);
        p.setBrush(QColor(255, 248, 230, int(230 * fade)));
        p.drawEllipse(c, size, size);
        // This draw happens on every pass whether or not a sparkle follows, so the random
        // sequence, and with it every later star, stays the same. About 12% of stars get a
        // four-pointed glint.
        if (rng.unit() < 0.12) {
            p.setBrush(QColor(255, 250, 235, int(200 * fade)));
            p.drawPath(star(c, size * 3.2, size * 0.7, -90));
        }
    }
    p.restore();
}

// Builds a closed shape: down below r's bottom-left corner, along a wavy crest sampled every 2 px,
// then back down on the right. The 2 px overshoot on each side keeps the edges from showing gaps.
// 6.28 stands for a full turn, so freq counts waves across the width.
static QPainterPath hillPath(const QRectF& r, double base, double amp, double phase, double freq,
                             std::uint32_t seed)
{
    Rng rng(seed);
    const double a2 = rng.range(0.3, 0.6), p2 = rng.range(0, 6.28);
    QPainterPath path;
    path.moveTo(r.left() - 2, r.bottom() + 2);
    for (double x = r.left() - 2; x <= r.right() + 2; x += 2) {
        const double t = (x - r.left()) / r.width();
        // Two sines, 0.6 and 0.4 × a2, with a2 at most 0.6, keep the crest within 0.84 × amp of
        // base.
        const double y = base - amp * (std::sin(t * freq * 6.28 + phase) * 0.6 +
                                       std::sin(t * freq * 2.3 * 6.28 + p2) * 0.4 * a2);
        path.lineTo(x, y);
    }
    path.lineTo(r.right() + 2, r.bottom() + 2);
    path.closeSubpath();
    return path;
}

// depth is the ground height below the horizon. Hazy far hills come first, then five bands drawn
// far to near, so each nearer band overlaps the one behind it.
void field(QPainter& p, const QRectF& r, const Skin& s, double horizon, std::uint32_t seed)
{
    Rng rng(seed);
    const double depth = r.bottom() - horizon;
    // Distant hills in haze.
    {
        const QPainterPath far = hillPath(r, horizon, depth * 0.12, rng.range(0, 6), 1.3, seed + 1);
        QLinearGradient g(0, horizon - depth * 0.15, 0, horizon + depth * 0.2);
        g.setColorAt(0, mix(s.hillFar, s.skyLow, 0.25));
        g.setColorAt(1, s.hillFar);
        p.fillPath(far, g);
    }
    // Bands of green and gold, nearer ones larger and stronger.
    const int bands = 5;
    for (int i = 0; i < bands; ++i) {
        const double t = double(i + 1) / bands;
        // This simplifies to horizon + 0.92 × depth × t^1.5. With horizon 250 and bottom 480
        // (depth 230), the first band (t = 0.2) starts about 19 px below the horizon and the last
        // starts at about 462.
        const double base = horizon + depth * (0.08 + 0.92 * std::pow(t, 1.5)) - depth * 0.08;
        const double amp = depth * (0.05 + 0.05 * t);
        const QPainterPath band =
            hillPath(r, base, amp, rng.range(0, 6.28), rng.range(0.6, 1.4), seed + 10 + i);
        // Bands 2 and 4 are gold and the rest are green. The green ones blend from hillNear toward
        // grass as they come nearer.
        const bool gold = i % 2 == 1;
        const QColor c0 = gold ? s.gold : mix(s.hillNear, s.grass, t);
        const QColor c1 = gold ? s.goldDark : s.grassDark;
        QLinearGradient g(0, base - amp, 0, r.bottom());
        g.setColorAt(0, mix(c0, s.skyLow, 0.25 * (1 - t)));
        g.setColorAt(0.6, c0);
        g.setColorAt(1, c1);
        // The shadow is moved 1.5 px up, so it darkens the band behind, just above this band's
        // crest.
        shadow(p, band, QColor(0, 0, 0, 50), 3, {0, -1.5});
        p.fillPath(band, g);
        // Furrows on the gold bands, rows of grain on the green.
        p.save();
        p.setClipPath(band);
        p.setPen(QPen(alpha(gold ? s.goldDark.darker(115) : s.grassDark, 0.16), 0.8));
        // Row spacing grows from 4 px on the farthest band to 8 px on the nearest. The rows bow
        // more (4 × t) as the bands come nearer, for perspective.
        for (double y = base - amp; y < r.bottom(); y += 3 + 5 * t) {
            QPainterPath row;
            row.moveTo(r.left(), y);
            row.cubicTo(r.left() + r.width() * 0.3, y - 4 * t, r.left() + r.width() * 0.7,
                        y + 4 * t, r.right(), y);
            p.drawPath(row);
        }
        p.restore();
        // A light rim on the crest.
        p.save();
        p.setClipPath(band);
        p.setPen(QPen(alpha(s.no == 1 ? QColor(255, 255, 220) : QColor(255, 200, 120), 0.35), 1.4));
        p.setBrush(Qt::NoBrush);
        // The outline is moved 0.8 px down and clipped to the band. Its sides and bottom fall
        // outside the clip, so only a thin line just under the crest shows.
        p.drawPath(band.translated(0, 0.8));
        p.restore();
    }
}

void grass(QPainter& p, const QRectF& r, const Skin& s, std::uint32_t seed, double density,
           double height)
{
    Rng rng(seed);
    // The blade count scales with width: for example 640 px at density 1.6 gives 1024 blades.
    const int n = int(r.width() * density);
    p.save();
    for (int i = 0; i < n; ++i) {
        const double x = r.left() + rng.unit() * r.width();
        // Blades root 1 px below the rect, so no flat base edge shows.
        const double base = r.bottom() + 1;
        const double h = height * rng.range(0.45, 1.0);
        const double lean = rng.range(-0.35, 0.35) * h;
        const double w = rng.range(0.8, 1.8);
        QPainterPath blade;
        blade.moveTo(x - w, base);
        blade.quadTo(x - w * 0.3, base - h * 0.6, x + lean, base - h);
        blade.quadTo(x + w * 0.3, base - h * 0.6, x + w, base);
        blade.closeSubpath();
        const double shade = rng.unit();
        QColor c = mix(s.grassDark, s.grass, shade);
        // About 18% of blades take gold tones, using the same shade value. This draw happens on
        // every blade, so the sequence stays fixed.
        if (rng.unit() < 0.18)
            c = mix(s.goldDark, s.gold, shade);
        QLinearGradient g(0, base - h, 0, base);
        g.setColorAt(0, c.lighter(125));
        g.setColorAt(1, c.darker(140));
        p.fillPath(blade, g);
    }
    p.restore();
}

void flowers(QPainter& p, const QRectF& r, const Skin& s, std::uint32_t seed, int count)
{
    Rng rng(seed);
    const QColor dayColours[] = {QColor(255, 255, 255), QColor(255, 226, 80), QColor(255, 150, 170),
                                 QColor(190, 170, 255)};
    const QColor nightColours[] = {QColor(255, 226, 190), QColor(255, 196, 90),
                                   QColor(240, 130, 110), QColor(220, 170, 220)};
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(r.left() + rng.unit() * r.width(), r.top() + rng.unit() * r.height());
        // Flowers near the bottom of r come out twice as large as those at the top (×1.2 against
        // ×0.6), so the nearer ones look closer.
        const double size = rng.range(0.9, 2.0) * (0.6 + 0.6 * (c.y() - r.top()) / r.height());
        const QColor col = (s.no == 1 ? dayColours : nightColours)[rng.next() % 4];
        for (int k = 0; k < 5; ++k) {
            // Adding i, in radians, turns each flower by a different amount, so the five petals
            // don't line up across the meadow.
            const double a = k * 72 * M_PI / 180 + i;
            p.setBrush(col);
            p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * size * 0.8, size * 0.6,
                          size * 0.6);
        }
        p.setBrush(QColor(240, 180, 40));
        p.drawEllipse(c, size * 0.45, size * 0.45);
    }
    p.restore();
}

void tree(QPainter& p, QPointF base, double height, const Skin& s, std::uint32_t seed)
{
    Rng rng(seed);
    // The trunk narrows from 2 × trunkW at the root to 1 × trunkW at 55% of the height, where the
    // crown hides its top.
    const double trunkW = height * 0.07;
    QPainterPath trunk;
    trunk.moveTo(base.x() - trunkW, base.y());
    trunk.quadTo(base.x() - trunkW * 0.4, base.y() - height * 0.3, base.x() - trunkW * 0.5,
                 base.y() - height * 0.55);
    trunk.lineTo(base.x() + trunkW * 0.5, base.y() - height * 0.55);
    trunk.quadTo(base.x() + trunkW * 0.4, base.y() - height * 0.3, base.x() + trunkW, base.y());
    trunk.closeSubpath();
    const QColor bark = s.no == 1 ? QColor(110, 76, 46) : QColor(70, 40, 34);
    p.fillPath(trunk, bark);
    QPainterPath crown;
    struct Clump
    {
        QPointF c;
        double r;
    };
    std::vector<Clump> clumps;
    for (int i = 0; i < 9; ++i) {
        const double a = rng.range(0, 6.28);
        const double d = rng.range(0, height * 0.22);
        // Clumps spread 1.2 times wider than tall around a point 68% of the height up, so the
        // crown is a flattened oval.
        const QPointF c(base.x() + std::cos(a) * d * 1.2,
                        base.y() - height * 0.68 + std::sin(a) * d);
        const double rad = height * rng.range(0.16, 0.24);
        crown.addEllipse(c, rad, rad * 0.9);
        clumps.push_back({c, rad});
    }
    crown.setFillRule(Qt::WindingFill);
    crown = crown.simplified();
    // Shadow moved right and down, in proportion to the tree's height.
    shadow(p, crown, QColor(0, 0, 0, 70), height * 0.05, {height * 0.03, height * 0.04});
    const QRectF b = crown.boundingRect();
    if (s.no == 2) {
        // At dusk one flat gradient reads as a blot: shade each clump of
        // leaves on its own, lit from the low sun on the right, back ones first.
        p.setPen(QPen(QColor(150, 104, 70), std::max(0.6, trunkW * 0.25)));
        // A pale stroke along the trunk's left side at night.
        p.drawLine(QPointF(base.x() - trunkW * 0.55, base.y() - 1),
                   QPointF(base.x() - trunkW * 0.3, base.y() - height * 0.5));
        p.fillPath(crown, QColor(44, 36, 42));
        // A smaller y lies higher in the crown. Higher clumps are drawn first, so lower, nearer
        // clumps overlap them. The highlight sits up and to the right of each clump's centre.
        std::sort(clumps.begin(), clumps.end(),
                  [](const Clump& a, const Clump& b) { return a.c.y() < b.c.y(); });
        for (const Clump& k : clumps) {
            QRadialGradient g(k.c + QPointF(k.r * 0.35, -k.r * 0.35), k.r * 1.15);
            g.setColorAt(0, QColor(168, 142, 78));
            g.setColorAt(0.45, QColor(98, 88, 56));
            g.setColorAt(1, QColor(46, 36, 42));
            QPainterPath blob;
            blob.addEllipse(k.c, k.r * 0.92, k.r * 0.82);
            p.fillPath(blob, g);
        }
        p.save();
        p.setClipPath(crown);
        // Night speckle is denser than day, one grain per 14 px² of crown bounds against one per
        // 24.
        speckle(p, b, seed * 7 + 3, int(b.width() * b.height() / 14), QColor(20, 10, 20, 60),
                QColor(255, 200, 130, 45), height * 0.005 + 0.35);
        p.restore();
        // Warm light along the edge that faces the sunset.
        p.save();
        // The clip keeps the right 60% of the crown's bounds and its upper 60%, so the warm stroke
        // lines only the upper edge facing the right-hand sun.
        p.setClipRect(
            QRectF(b.left() + b.width() * 0.4, b.top() - 2, b.width() * 0.62, b.height() * 0.6));
        p.setPen(QPen(QColor(255, 176, 96, 120), std::max(0.8, height * 0.008)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(crown);
        p.restore();
        // Returns early, so the night tree never gets the single-gradient shading below.
        return;
    }
    QRadialGradient g(b.center() - QPointF(b.width() * 0.25, b.height() * 0.3), b.width() * 0.8);
    if (s.no == 1) {
        g.setColorAt(0, QColor(150, 206, 90));
        g.setColorAt(0.6, QColor(70, 140, 54));
        g.setColorAt(1, QColor(36, 92, 38));
    } else {
        g.setColorAt(0, QColor(170, 110, 60));
        g.setColorAt(0.5, QColor(96, 62, 50));
        g.setColorAt(1, QColor(54, 34, 40));
    }
    p.fillPath(crown, g);
    p.save();
    p.setClipPath(crown);
    speckle(p, b, seed * 7 + 3, int(b.width() * b.height() / 24),
            s.no == 1 ? QColor(0, 40, 0, 90) : QColor(30, 10, 10, 90),
            s.no == 1 ? QColor(255, 255, 200, 70) : QColor(255, 190, 120, 45),
            height * 0.012 + 0.4);
    p.restore();
}

void landscape(QPainter& p, const QRectF& r, const Skin& s, double horizon, std::uint32_t seed,
               QPointF sunAt, double sunRadius)
{
    p.save();
    // The clip keeps every layer, including overhanging clouds and hill overshoot, inside r.
    // save/restore puts the caller's clip back.
    p.setClipRect(r);
    sky(p, r, s, horizon);
    // Night stars fill only the top 45% of the sky.
    if (s.no == 2)
        stars(p, QRectF(r.left(), r.top(), r.width(), (horizon - r.top()) * 0.45), seed + 5,
              int(r.width() * 0.12));
    // A radius of zero or less skips the sun.
    if (sunRadius > 0)
        sun(p, sunAt, sunRadius, s);
    // Clouds sit between 15% and 70% of the sky's height. Count is width / 110 with a minimum of
    // 2: 640 px gives 5, 217 px gives 2. Scale is width / 640 with a minimum of 0.6.
    clouds(p,
           QRectF(r.left(), r.top() + (horizon - r.top()) * 0.15, r.width(),
                  (horizon - r.top()) * 0.55),
           s, seed + 9, std::max(2, int(r.width() / 110)), std::max(0.6, r.width() / 640.0));
    field(p, r, s, horizon, seed + 20);
    // A fine grain over the fields, so large areas do not look flat.
    speckle(p, QRectF(r.left(), horizon, r.width(), r.bottom() - horizon), seed + 30,
            int(r.width() * (r.bottom() - horizon) / 60), QColor(40, 30, 0, 50),
            QColor(255, 255, 220, 50), 0.6);
    p.restore();
}

QColor drawerRimColour()
{
    // Shared with the main window, whose 3 px feet beside the drawer frame use this colour to
    // match the drawer's rim.
    return QColor(150, 118, 72);
}

void drawerRim(QPainter& p, double width, double bottom)
{
    // The 3 px rim ends exactly at bottom, so its lower edge matches the window's lower edge when
    // bottom is passed as that distance.
    const QRectF rim(0, bottom - 3, width, 3);
    QLinearGradient g(rim.topLeft(), rim.bottomLeft());
    g.setColorAt(0, drawerRimColour().lighter(115));
    g.setColorAt(1, drawerRimColour().darker(125));
    p.fillRect(rim, g);
    p.fillRect(QRectF(0, rim.top(), width, 0.8), QColor(255, 252, 240, 160));
    // Everything below lies past the window's edge.
    p.fillRect(QRectF(0, bottom, width, 40), drawerRimColour().darker(125));
}

void disc(QPainter& p, QPointF c, double radius, double hueShift, bool detail)
{
    p.save();
    QPainterPath body;
    body.addEllipse(c, radius, radius);
    QPainterPath hole;
    hole.addEllipse(c, radius * 0.12, radius * 0.12);
    // Ring with a hole of 12% of the radius. Every fill below uses this shape, so the centre stays
    // transparent.
    const QPainterPath ringPath = body.subtracted(hole);
    if (detail)
        shadow(p, ringPath, QColor(0, 0, 0, 110), radius * 0.08, {radius * 0.03, radius * 0.06});
    QRadialGradient base(c, radius);
    base.setColorAt(0, QColor(250, 250, 252));
    base.setColorAt(0.7, QColor(214, 220, 230));
    base.setColorAt(1, QColor(170, 178, 194));
    p.fillPath(ringPath, base);
    // Iridescent sheen.
    QConicalGradient sheen(c, 30 + hueShift);
    const QColor hues[] = {QColor(255, 120, 160, 120), QColor(255, 220, 110, 110),
                           QColor(120, 230, 170, 110), QColor(110, 180, 255, 130),
                           QColor(200, 130, 255, 120), QColor(255, 120, 160, 120)};
    for (int i = 0; i < 6; ++i)
        sheen.setColorAt(i / 5.0, hues[i]);
    p.fillPath(ringPath, sheen);
    // Two light wedges across the surface.
    QConicalGradient wedge(c, 45);
    // Peaks at 0.06 and 0.56 of a turn put the two light wedges on opposite sides of the disc.
    wedge.setColorAt(0.0, QColor(255, 255, 255, 0));
    wedge.setColorAt(0.06, QColor(255, 255, 255, 170));
    wedge.setColorAt(0.14, QColor(255, 255, 255, 0));
    wedge.setColorAt(0.5, QColor(255, 255, 255, 0));
    wedge.setColorAt(0.56, QColor(255, 255, 255, 140));
    wedge.setColorAt(0.64, QColor(255, 255, 255, 0));
    wedge.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillPath(ringPath, wedge);
    if (detail) {
        // Faint data tracks.
        p.setBrush(Qt::NoBrush);
        // Rings at 0.42, 0.51 … 0.96 of the radius: seven tracks.
        for (double k = 0.42; k < 0.97; k += 0.09) {
            p.setPen(QPen(QColor(255, 255, 255, 40), std::max(0.4, radius * 0.006)));
            p.drawEllipse(c, radius * k, radius * k);
        }
    }
    // Clear hub.
    QPainterPath hub;
    hub.addEllipse(c, radius * 0.34, radius * 0.34);
    // The hub leaves out the hole, so the translucent hub fill doesn't cover the centre.
    hub = hub.subtracted(hole);
    p.fillPath(hub, QColor(236, 240, 246, 235));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 160, 178), std::max(0.5, radius * 0.02)));
    p.drawEllipse(c, radius * 0.34, radius * 0.34);
    p.drawEllipse(c, radius * 0.2, radius * 0.2);
    p.setPen(QPen(QColor(120, 128, 146), std::max(0.6, radius * 0.025)));
    p.drawEllipse(c, radius - radius * 0.012, radius - radius * 0.012);
    p.drawEllipse(c, radius * 0.12, radius * 0.12);
    p.restore();
}

// right and base place the end of the text and its baseline. The text's width is measured first,
// so the word ends at right.
void logo(QPainter& p, double right, double base, double px, const Skin* s)
{
    const QFont f = serif(px, true, true);
    const QString name = QStringLiteral("Mirelda");
    const double w = textWidth(name, f);
    QPainterPath path;
    path.addText(QPointF(right - w, base), f, name);
    const QRectF b = path.boundingRect();
    shadow(p, path, QColor(0, 0, 0, 120), px * 0.08, {px * 0.04, px * 0.07});
    QPainterPathStroker st;
    st.setWidth(px * 0.12);
    st.setJoinStyle(Qt::RoundJoin);
    // With no skin, the logo uses a purple rim and the warm night-style gold below.
    const QColor rim = !s           ? QColor(60, 40, 90)
                       : s->no == 1 ? QColor(22, 84, 40)
                                    : QColor(120, 24, 18);
    // The stroke's rim is filled before the gradient fill, so the letters cover the inner half of
    // it and only an outer outline shows.
    p.fillPath(st.createStroke(path), rim);
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    if (!s || s->no == 2) {
        g.setColorAt(0, QColor(255, 250, 226));
        g.setColorAt(0.5, QColor(255, 214, 120));
        // Stops 0.5 and 0.52 are only 2% apart, so the gold changes tone abruptly at mid-height,
        // like a metallic band.
        g.setColorAt(0.52, QColor(242, 170, 60));
        g.setColorAt(1, QColor(255, 226, 150));
    } else {
        g.setColorAt(0, QColor(255, 255, 240));
        g.setColorAt(0.5, QColor(255, 236, 150));
        g.setColorAt(0.52, QColor(236, 190, 60));
        g.setColorAt(1, QColor(255, 240, 170));
    }
    p.fillPath(path, g);
    // A small star sparkle over the i.
    const QPointF sp(b.left() + b.width() * 0.31, b.top() + px * 0.02);
    // A blurred larger star first, then a smaller solid one on top, so the sparkle has a soft
    // halo.
    glow(p, star(sp, px * 0.22, px * 0.05), QColor(255, 255, 230, 200), px * 0.05);
    p.fillPath(star(sp, px * 0.16, px * 0.04), QColor(255, 255, 245));
}

} // namespace art

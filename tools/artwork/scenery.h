// Skies, fields and the colours of the two skins.
#pragma once

#include "kit.h"

namespace art {

struct Skin
{
    int no; // 1 day, 2 night
    QColor skyTop, skyMid, skyLow;
    QColor hillFar, hillNear;
    QColor grass, grassDark, gold, goldDark;
    QColor caption;           // captions on the backgrounds
    QColor frame, frameLight; // frames around the controls
    QColor panelFill, panelEdge;
    QColor accent, accentDark; // chosen looks of the find window
    QColor boxFill;            // the skin's text-box colour, for frames that meet it
};

const Skin& day();
const Skin& night();
inline const Skin& skin(int no)
{
    return no == 1 ? day() : night();
}

// The frame of the active list, the same blue in both skins.
QColor activeBlue();
QColor activeBlueLight();

void sky(QPainter& p, const QRectF& r, const Skin& s, double horizon);
void clouds(QPainter& p, const QRectF& r, const Skin& s, std::uint32_t seed, int count,
            double scale = 1.0);
void sun(QPainter& p, QPointF c, double radius, const Skin& s);
void stars(QPainter& p, const QRectF& r, std::uint32_t seed, int count);
// Rolling hills from `horizon` down to the bottom of r, green and gold bands.
void field(QPainter& p, const QRectF& r, const Skin& s, double horizon, std::uint32_t seed);
// Blades of grass along a base line.
void grass(QPainter& p, const QRectF& r, const Skin& s, std::uint32_t seed, double density,
           double height);
void flowers(QPainter& p, const QRectF& r, const Skin& s, std::uint32_t seed, int count);
void tree(QPainter& p, QPointF base, double height, const Skin& s, std::uint32_t seed);
// A whole landscape: sky, sun, clouds, hills, fields.
void landscape(QPainter& p, const QRectF& r, const Skin& s, double horizon, std::uint32_t seed,
               QPointF sunAt, double sunRadius);

// The drawer's lower rim, just above the window's edge (the drawer runs past
// it): `bottom` is the window's edge in the drawer's own pixels.
QColor drawerRimColour();
void drawerRim(QPainter& p, double width, double bottom);

// A shiny optical disc.
void disc(QPainter& p, QPointF c, double radius, double hueShift = 0, bool detail = true);

// The program's name drawn as a logo, right-aligned at `right`, baseline at `base`.
void logo(QPainter& p, double right, double base, double px, const Skin* s);

} // namespace art

/*
 * Collects picture jobs, turns them into files, and supplies the drawing helpers the picture code
 * paints with. add appends a job, with its format taken from the path's extension, to one static
 * list. writeAll later paints each job into a fresh image at 1× and, where hiDpi is set, at 2×,
 * then writes it under the output folder. loadFonts registers the CJK font file and checks that
 * the families the font helpers name are known. shadow and glow rasterise a path offscreen, blur
 * it and draw it back untransformed, and text splits strings into runs, one font each.
 */
#include "kit.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

std::vector<Job>& jobs()
{
    static std::vector<Job> all;
    return all;
}

Job& add(const QString& path, QSize size, const QString& role, Paint paint)
{
    // Any path not ending in .png is written as JPEG.
    const Format f = path.endsWith(QLatin1String(".png")) ? Format::Png : Format::Jpeg;
    jobs().push_back(Job{path, size, f, role, std::move(paint)});
    return jobs().back();
}

static QString hiDpiName(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QLatin1String("@2x") + path.mid(dot);
}

static bool save(const QImage& img, const QString& file, Format f, int scale)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImageWriter w(file, f == Format::Png ? "png" : "jpeg");
    if (f == Format::Jpeg) {
        // The double-size pictures are seen at twice the density, where a little less
        // quality does not show and keeps the resources small.
        w.setQuality(scale == 1 ? 90 : 84);
        w.setOptimizedWrite(true);
    } else {
        w.setCompression(9);
    }
    if (!w.write(img)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file),
                     qPrintable(w.errorString()));
        return false;
    }
    return true;
}

// Counts files written into written. It stops at the first failure and returns false, leaving the
// count of files saved before it.
bool writeAll(const QString& outDir, int* written)
{
    *written = 0;
    for (const Job& j : jobs()) {
        for (int scale : {1, 2}) {
            if (scale == 2 && !j.hiDpi)
                continue;
            const bool png = j.format == Format::Png;
            // PNG starts transparent in premultiplied ARGB. JPEG starts on white in RGB32, so
            // anything translucent in a JPEG picture ends up over white.
            QImage img(j.size * scale,
                       png ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            img.fill(png ? Qt::transparent : Qt::white);
            {
                QPainter p(&img);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                 QPainter::SmoothPixmapTransform);
                // Scaling the painter lets every paint function draw in 1× units at both sizes.
                p.scale(scale, scale);
                j.paint(p);
            }
            const QString rel = scale == 1 ? j.path : hiDpiName(j.path);
            if (!save(png ? img : img.convertToFormat(QImage::Format_RGB888),
                      outDir + QLatin1Char('/') + rel, j.format, scale))
                return false;
            ++*written;
        }
    }
    return true;
}

// The family cjk() uses; runs() compares against it to decide when Latin letters switch to the
// sans face.
static QString g_cjkFamily = QStringLiteral("AR PL UMing CN");

// Returns false with a message when the CJK family or the sans family is unknown, after first
// trying to register the CJK font file.
bool loadFonts()
{
    // Registering the file makes the generator independent of fontconfig's choices.
    const QString file = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");
    if (QFileInfo::exists(file)) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0) {
            const QStringList fams = QFontDatabase::applicationFontFamilies(id);
            if (fams.contains(QStringLiteral("AR PL UMing CN")))
                g_cjkFamily = QStringLiteral("AR PL UMing CN");
        }
    }
    if (!QFontDatabase::families().contains(g_cjkFamily)) {
        std::fprintf(stderr, "font %s not found (install fonts-arphic-uming)\n",
                     qPrintable(g_cjkFamily));
        return false;
    }
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
        std::fprintf(stderr, "font DejaVu Sans not found (install fonts-dejavu-core)\n");
        return false;
    }
    return true;
}

static QFont make(const QString& family, double px, bool bold, bool italic)
{
    QFont f(family);
    // Rounded to whole pixels, at least 1: 10.5 gives 11 and 0.3 gives 1.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont cjk(double px, bool bold)
{
    return make(g_cjkFamily, px, bold, false);
}
QFont sans(double px, bool bold)
{
    return make(QStringLiteral("DejaVu Sans"), px, bold, false);
}
QFont serif(double px, bool bold, bool italic)
{
    return make(QStringLiteral("DejaVu Serif"), px, bold, italic);
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Every channel, alpha included, moves a fraction t from a to b: t 0 gives a, t 1 gives b, and
    // 0.5 the midpoint.
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QColor alpha(const QColor& c, double a)
{
    QColor r = c;
    r.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return r;
}

// Three box passes approximate a gaussian closely enough for shadows.
static void boxBlur(QImage& img, int radius)
{
    if (radius < 1)
        return;
    const int w = img.width(), h = img.height();
    // Results go to a scratch line first, since writing in place would change pixels the sliding
    // window still has to subtract.
    std::vector<std::uint32_t> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int k = 0; k < m; ++k) {
            auto px = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(k))[i]
                                  : reinterpret_cast<QRgb*>(img.scanLine(i))[k];
            };
            std::uint32_t sum[4] = {0, 0, 0, 0};
            // Pixels beyond the edges count as transparent, so shapes near the border fade toward
            // it.
            auto get = [&](int i) { return i < 0 || i >= n ? QRgb(0) : px(i); };
            for (int i = -radius; i <= radius; ++i) {
                const QRgb c = get(i);
                sum[0] += qAlpha(c), sum[1] += qRed(c), sum[2] += qGreen(c), sum[3] += qBlue(c);
            }
            // The window is 2r+1 wide, and the sums slide one pixel per step, adding the pixel
            // entering and dropping the one leaving. With radius 2, one opaque pixel becomes alpha
            // 51 across five pixels in a single pass.
            const std::uint32_t d = 2 * radius + 1;
            for (int i = 0; i < n; ++i) {
                // sum holds alpha first, while qRgba takes it last. The pixels are premultiplied,
                // so all four channels are averaged alike.
                line[i] = qRgba(sum[1] / d, sum[2] / d, sum[3] / d, sum[0] / d);
                const QRgb out = get(i - radius), in = get(i + radius + 1);
                sum[0] += qAlpha(in) - qAlpha(out);
                sum[1] += qRed(in) - qRed(out);
                sum[2] += qGreen(in) - qGreen(out);
                sum[3] += qBlue(in) - qBlue(out);
            }
            for (int i = 0; i < n; ++i)
                px(i) = line[i];
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

// Draws path into an offscreen image at device resolution, blurs it there, and draws the image
// back with no transform. A shadow therefore keeps its look at both 1× and 2×.
static void blurred(QPainter& p, const QPainterPath& path, const QColor& color, double blur,
                    QPointF offset, bool fillPath, double strokeWidth)
{
    const QTransform t = p.worldTransform();
    // The area scale of the world transform: for a uniform scale s the determinant is s², so this
    // gives s, and a rotation alone gives 1.
    const double scale = std::sqrt(std::abs(t.determinant()));
    // The margin for the blur's spread: blur 4 gives 12 units on every side.
    const double pad = blur * 2.5 + strokeWidth + 2;
    const QRectF logical = path.boundingRect().adjusted(-pad, -pad, pad, pad).translated(offset);
    const QRect dev = t.mapRect(logical).toAlignedRect();
    if (dev.isEmpty())
        return;
    QImage img(dev.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        q.translate(-dev.topLeft());
        // After the shift by -dev.topLeft, t applies first and the shift second, so the path lands
        // in the image where it would fall on the device.
        q.setTransform(t * q.transform());
        q.translate(offset);
        if (fillPath) {
            q.fillPath(path, color);
        } else {
            q.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            q.drawPath(path);
        }
    }
    // Blur radius in device pixels: blur 3 at 2× gives 3 × 2 / 1.7 ≈ 3.5, which rounds to 4.
    boxBlur(img, int(std::lround(blur * scale / 1.7)));
    p.save();
    // img is already in device pixels, so it goes at dev.topLeft with the transform reset, and
    // restore brings the caller's transform back.
    p.resetTransform();
    p.drawImage(dev.topLeft(), img);
    p.restore();
}

void shadow(QPainter& p, const QPainterPath& path, const QColor& color, double blur, QPointF offset)
{
    blurred(p, path, color, blur, offset, true, 0);
}

void glow(QPainter& p, const QPainterPath& path, const QColor& color, double blur)
{
    blurred(p, path, color, blur, {0, 0}, true, 0);
}

namespace {
struct Run
{
    QString s;
    QFont f;
    double x = 0;
};
} // namespace

// The Ming face's Latin letters are narrow and light; Latin runs inside Chinese captions
// are set in the sans face instead, on the same baseline.
static std::vector<Run> runs(const QString& s, const QFont& f, double* width)
{
    std::vector<Run> out;
    const bool ming = f.family() == g_cjkFamily;
    QFont latin = make(QStringLiteral("DejaVu Sans"), f.pixelSize() * 0.8, f.bold(), false);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing());
    for (const QChar ch : s) {
        // A Latin letter is any code point below 0x250 other than a space, so spaces stay in the
        // surrounding CJK run. The switch only happens when f is the CJK family.
        const bool isLatin = ming && ch.unicode() < 0x250 && ch != QLatin1Char(' ');
        const QFont& use = isLatin ? latin : f;
        // A new run starts whenever the font changes: "A-1" followed by a CJK character in the CJK
        // face gives one sans run and one CJK run.
        if (out.empty() || out.back().f != use)
            out.push_back(Run{QString(), use, 0});
        out.back().s += ch;
    }
    double x = 0;
    for (Run& r : out) {
        r.x = x;
        x += QFontMetricsF(r.f).horizontalAdvance(r.s);
    }
    *width = x;
    return out;
}

// x comes from the total width and the horizontal flag; y uses only the main font's metrics. With
// ascent 14, descent 3 and VCenter in a 25 px box at top 144, y is 156.5 + 5.5 = 162.
static QPointF baseline(const QRectF& r, int flags, double w, const QFont& f)
{
    QFontMetricsF fm(f);
    double x = r.left();
    if (flags & Qt::AlignHCenter)
        x = r.center().x() - w / 2;
    else if (flags & Qt::AlignRight)
        x = r.right() - w;
    double y = r.top() + fm.ascent();
    if (flags & Qt::AlignVCenter)
        y = r.center().y() + (fm.ascent() - fm.descent()) / 2;
    else if (flags & Qt::AlignBottom)
        y = r.bottom() - fm.descent();
    return QPointF(x, y);
}

void text(QPainter& p, const QRectF& r, int flags, const QString& s, const QFont& f,
          const QColor& fill, const QColor& halo, double haloWidth)
{
    double w = 0;
    const std::vector<Run> parts = runs(s, f, &w);
    const QPointF at = baseline(r, flags, w, f);
    p.save();
    if (halo.alpha() > 0 && haloWidth > 0) {
        QPainterPath path;
        for (const Run& run : parts)
            path.addText(at + QPointF(run.x, 0), run.f, run.s);
        QPainterPathStroker st;
        // Stroking at twice haloWidth puts haloWidth on each side of every outline, and uniting
        // with the glyphs fills their insides too.
        st.setWidth(haloWidth * 2);
        st.setJoinStyle(Qt::RoundJoin);
        st.setCapStyle(Qt::RoundCap);
        p.fillPath(st.createStroke(path).united(path), halo);
    }
    // Drawn as text rather than as a path, so the glyphs keep their hinting.
    p.setPen(fill);
    for (const Run& run : parts) {
        p.setFont(run.f);
        p.drawText(at + QPointF(run.x, 0), run.s);
    }
    p.restore();
}

void engraved(QPainter& p, const QRectF& r, int flags, const QString& s, const QFont& f,
              const QColor& body, const QColor& light)
{
    // The light copy is drawn 0.8 px lower and the body over it, which leaves a light edge under
    // each glyph.
    text(p, r.translated(0, 0.8), flags, s, f, light);
    text(p, r, flags, s, f, body);
}

double textWidth(const QString& s, const QFont& f)
{
    double w = 0;
    runs(s, f, &w);
    return w;
}

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Ten points alternate between the outer and inner radius every 36°, starting from rotationDeg.
// With y pointing down the angles turn clockwise, and 0° puts the first tip to the right.
QPainterPath star(QPointF c, double outer, double inner, double rotationDeg)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double a = (rotationDeg + i * 36.0) * M_PI / 180.0;
        const double rad = i % 2 ? inner : outer;
        const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void panel(QPainter& p, const QRectF& r, const PanelStyle& s)
{
    const QPainterPath body = rounded(r, s.radius);
    if (s.shadowBlur > 0)
        shadow(p, body, s.shadowColor, s.shadowBlur, {0, s.shadowBlur * 0.45});
    p.fillPath(body, s.fill);
    // Gloss on the upper third, fading out.
    QLinearGradient g(r.topLeft(), QPointF(r.left(), r.top() + std::min(r.height(), 60.0)));
    g.setColorAt(0, s.gloss);
    g.setColorAt(1, alpha(s.gloss, 0));
    p.fillPath(body, g);
    p.setPen(QPen(s.edge, s.edgeWidth));
    p.setBrush(Qt::NoBrush);
    // The edge stroke is inset by half its width so it lies wholly inside r, with the radius
    // reduced to match; the inner white line's radius is clamped at 0.
    const double h = s.edgeWidth / 2;
    p.drawRoundedRect(r.adjusted(h, h, -h, -h), s.radius - h, s.radius - h);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    const double k = s.edgeWidth + 0.5;
    p.drawRoundedRect(r.adjusted(k, k, -k, -k), std::max(0.0, s.radius - k),
                      std::max(0.0, s.radius - k));
}

// Draws a raised band around inner: first gap px of dark gap, then width px of band. A 57×25
// choice frame with gap 1 and width 2.5 gives an outer box of 64×32 starting 3.5 px out.
void ring(QPainter& p, const QRectF& inner, double gap, double width, double radius,
          const QColor& color, const QColor& light, bool glowing)
{
    const QRectF outer = inner.adjusted(-gap - width, -gap - width, gap + width, gap + width);
    QPainterPath band = rounded(outer, radius);
    band = band.subtracted(
        rounded(inner.adjusted(-gap, -gap, gap, gap), std::max(1.0, radius - width)));
    if (glowing)
        glow(p, rounded(outer.adjusted(-1, -1, 1, 1), radius + 1).subtracted(rounded(inner, 1)),
             alpha(color, 0.75), 6);
    shadow(p, band, QColor(0, 0, 0, 80), 3, {0, 1.2});
    QLinearGradient g(outer.topLeft(), outer.bottomLeft());
    g.setColorAt(0, light);
    g.setColorAt(0.5, color);
    g.setColorAt(1, color.darker(125));
    p.fillPath(band, g);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color.darker(160), 0.8));
    p.drawPath(rounded(outer.adjusted(0.4, 0.4, -0.4, -0.4), radius));
    p.setPen(QPen(alpha(Qt::white, 0.55), 0.8));
    p.drawPath(rounded(outer.adjusted(1.3, 1.3, -1.3, -1.3), radius - 1));
    p.restore();
    // The inner gap: a soft dark edge where the control will sit.
    const QPainterPath gapPath =
        rounded(inner.adjusted(-gap, -gap, gap, gap), std::max(1.0, radius - width))
            .subtracted(rounded(inner, 1));
    p.fillPath(gapPath, alpha(color.darker(220), 0.55));
}

void well(QPainter& p, const QRectF& r, double radius, const QColor& fill, double depth)
{
    const QPainterPath body = rounded(r, radius);
    p.fillPath(body, fill);
    p.save();
    p.setClipPath(body);
    // Inner shadow along the top and left edges.
    QPainterPath outside;
    outside.addRect(r.adjusted(-20, -20, 20, 20));
    // The shape outside the body casts the shadow, and the clip keeps only the part falling
    // inward. The positive offset puts that part along the top and left edges, and depth 1 gives
    // alpha 110 with blur 2.5.
    outside = outside.subtracted(body);
    shadow(p, outside, QColor(0, 0, 0, int(110 * depth)), 2.5 * depth, {0.8 * depth, 1.2 * depth});
    p.restore();
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    QPainterPath lip;
    lip.moveTo(r.left() + radius, r.bottom() + 0.5);
    lip.lineTo(r.right() - radius, r.bottom() + 0.5);
    p.drawPath(lip);
    p.setPen(QPen(alpha(fill.darker(170), 0.8), 0.8));
    p.drawPath(rounded(r, radius));
    p.restore();
}

void speckle(QPainter& p, const QRectF& r, std::uint32_t seed, int count, const QColor& dark,
             const QColor& light, double size)
{
    Rng rng(seed);
    p.save();
    p.setPen(Qt::NoPen);
    // Each dot takes values from the generator in a fixed order (x, y, shade, alpha, size), so
    // inserting another draw changes every later dot.
    for (int i = 0; i < count; ++i) {
        const double x = r.left() + rng.unit() * r.width();
        const double y = r.top() + rng.unit() * r.height();
        const bool isDark = rng.unit() < 0.5;
        QColor c = isDark ? dark : light;
        c.setAlphaF(float(c.alphaF() * rng.range(0.3, 1.0)));
        p.setBrush(c);
        const double s = size * rng.range(0.6, 1.4);
        p.drawEllipse(QPointF(x, y), s, s);
    }
    p.restore();
}

} // namespace art

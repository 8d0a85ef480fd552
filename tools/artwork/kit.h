// Small drawing kit shared by every picture of the generator.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

// Our own generator and arithmetic, so that every platform draws the same noise.
class Rng
{
public:
    explicit Rng(std::uint32_t seed) : m_state(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint32_t m_state;
};

using Paint = std::function<void(QPainter&)>;

enum class Format { Jpeg, Png };

struct Job
{
    QString path; // relative to the output directory, e.g. "icons/form2.png"
    QSize size;   // logical pixels; the @2x file is twice as large
    Format format;
    QString role;
    Paint paint;
    bool hiDpi = true; // also write the @2x file
};

// All pictures register here; main() writes them.
std::vector<Job>& jobs();
Job& add(const QString& path, QSize size, const QString& role, Paint paint);
bool writeAll(const QString& outDir, int* written);

// Fonts: a Ming face for Chinese, DejaVu for Latin.
QFont cjk(double px, bool bold = true);
QFont sans(double px, bool bold = true);
QFont serif(double px, bool bold = true, bool italic = true);
bool loadFonts();

QColor mix(const QColor& a, const QColor& b, double t);
QColor alpha(const QColor& c, double a);

// Blurred fill of a path, drawn at device resolution (so @2x stays soft, not blocky).
void shadow(QPainter& p, const QPainterPath& path, const QColor& color, double blur,
            QPointF offset = {0, 0});
void glow(QPainter& p, const QPainterPath& path, const QColor& color, double blur);

// Text with an optional outline halo; the fill is drawn last so it stays crisp.
void text(QPainter& p, const QRectF& r, int flags, const QString& s, const QFont& f,
          const QColor& fill, const QColor& halo = Qt::transparent, double haloWidth = 0);
// Text that looks pressed into the surface: light below, dark body.
void engraved(QPainter& p, const QRectF& r, int flags, const QString& s, const QFont& f,
              const QColor& body, const QColor& light);
double textWidth(const QString& s, const QFont& f);

QPainterPath rounded(const QRectF& r, double radius);
QPainterPath star(QPointF c, double outer, double inner, double rotationDeg = -90);

// A glassy rounded panel with a drop shadow, a faint gloss and a border.
struct PanelStyle
{
    QColor fill;
    QColor edge;
    double edgeWidth = 1.5;
    double radius = 8;
    double shadowBlur = 5;
    QColor shadowColor = QColor(0, 0, 0, 90);
    QColor gloss = QColor(255, 255, 255, 70);
};
void panel(QPainter& p, const QRectF& r, const PanelStyle& s);

// A frame around a control's place: the control covers the inside, so only the ring shows.
void ring(QPainter& p, const QRectF& inner, double gap, double width, double radius,
          const QColor& color, const QColor& light, bool glowing = false);

// A sunken well, for slots under buttons and text boxes.
void well(QPainter& p, const QRectF& r, double radius, const QColor& fill, double depth = 1.0);

// Fine speckle texture, deterministic.
void speckle(QPainter& p, const QRectF& r, std::uint32_t seed, int count, const QColor& dark,
             const QColor& light, double size = 0.7);

} // namespace art

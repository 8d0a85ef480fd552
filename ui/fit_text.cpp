/*
 * Fits one line of text into a fixed width in one of two ways. FitFont lowers the pixel size one
 * step at a time, and ElideWords cuts the text at a line-break or grapheme boundary and appends an
 * ellipsis. Both judge each candidate with Fits, which checks the advance and the ink box.
 * FitLabel picks one of the two at paint time from its mode and leaves text() and font() as they
 * were set.
 */
#include "fit_text.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

bool Fits(const QFontMetricsF& m, const QString& text, qreal width)
{
    // Bold and italic glyphs may reach past their advance.
    return m.horizontalAdvance(text) <= width && m.tightBoundingRect(text).right() <= width;
}

// The longest of `cuts` (ascending positions in `body`) whose text fits, or -1.
qsizetype LongestFitting(const QList<qsizetype>& cuts, const QString& body, const QFontMetricsF& m,
                         qreal width)
{
    // A binary search that assumes a shorter prefix fits whenever a longer one does. With cuts
    // {3,7,12} and 7 the longest that fits: mid 1 fits, so best is 7 and lo is 2; mid 2 fails, so
    // hi is 1; the result is 7. An empty list gives -1.
    qsizetype lo = 0, hi = cuts.size() - 1, best = -1;
    while (lo <= hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (Fits(m, body.left(cuts[mid]).trimmed(), width)) {
            best = cuts[mid];
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

QList<qsizetype> Boundaries(QTextBoundaryFinder::BoundaryType type, const QString& text)
{
    QList<qsizetype> cuts;
    QTextBoundaryFinder finder(type, text);
    // The end of the text is the last boundary, so the whole body is always one candidate.
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) {
        if (type != QTextBoundaryFinder::Line ||
            finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
            cuts << p;
    }
    return cuts;
}

} // namespace

QString OneLinePart(const QString& text)
{
    if (text.size() <= MeasuredAtMost)
        return text;
    qsizetype n = MeasuredAtMost;
    // A surrogate pair that straddles the limit is dropped whole: if unit 1023 (0-based) opens a
    // pair, 1023 units are kept.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QFont FitFont(const QFont& font, const QString& text, qreal width, const QPaintDevice* device)
{
    QFont f = font;
    // pixelSize() is -1 for a font set in points; QFontInfo gives the pixel size that font
    // resolves to.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    for (int px = size; px > 1; --px) {
        f.setPixelSize(px);
        const QFontMetricsF m = device ? QFontMetricsF(f, device) : QFontMetricsF(f);
        // The original font comes back untouched when it already fits, so a point size survives.
        // If nothing fits down to 2 px, the 2 px font is returned.
        if (Fits(m, text, width))
            return px == size ? font : f;
    }
    return f;
}

QString ElideWords(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    const QString part = OneLinePart(text);
    const bool whole = part.size() == text.size();
    if (whole && Fits(metrics, text, width))
        return text;
    const bool closed = text.endsWith(u'》');
    const QString body = whole && closed ? text.chopped(1) : part;
    const QString tail = closed ? QStringLiteral("…》") : QStringLiteral("…");
    // room may be zero or negative; then no cut fits and only the tail is returned.
    const qreal room = width - metrics.horizontalAdvance(tail);
    // The opening mark alone is no title: a word too wide for the room is cut
    // inside, between its letters.
    const qsizetype opening = body.startsWith(u'《') ? 1 : 0;
    qsizetype cut =
        LongestFitting(Boundaries(QTextBoundaryFinder::Line, body), body, metrics, room);
    // When no line break fits, or only the opening mark would remain, the text is cut between
    // graphemes instead.
    if (cut <= opening)
        cut = LongestFitting(Boundaries(QTextBoundaryFinder::Grapheme, body), body, metrics, room);
    return body.left(std::max<qsizetype>(cut, 0)).trimmed() + tail;
}

FitLabel::FitLabel(Fit fit, QWidget* parent) : QLabel(parent), m_fit(fit)
{
    setTextFormat(Qt::PlainText);
}

QFont FitLabel::shownFont() const
{
    if (m_fit == Fit::Elide)
        return font();
    return FitFont(font(), text(), contentsRect().width(), this);
}

QString FitLabel::shownText() const
{
    if (m_fit == Fit::Shrink)
        return text();
    return ElideWords(text(), QFontMetricsF(font(), this), contentsRect().width());
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(shownFont());
    style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), shownText(), foregroundRole());
}

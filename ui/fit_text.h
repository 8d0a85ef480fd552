#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QString>

// Texts that must show whole in a fixed rectangle: a figure drawn in a smaller
// size of its font, a title cut short with "…".

// Past this many characters a text is cut before it is measured or drawn on
// one line: no line shows so many, and laying out a huge value whole would
// hold the window for minutes.
constexpr qsizetype MeasuredAtMost = 1024;

// The start of `text` that one line could ever show: all of it unless it is
// longer than MeasuredAtMost, never half a surrogate pair.
QString OneLinePart(const QString& text);

// `font` at the largest whole pixel size, no larger than its own, at which
// `text` fits `width` on `device`.
QFont FitFont(const QFont& font, const QString& text, qreal width,
              const QPaintDevice* device = nullptr);

// `text` cut to fit `width`, ending in "…" (a closing "》" stays after it).
// Cuts fall where a line could break, so Latin words stay whole unless a
// single word is wider than the room. Only the first MeasuredAtMost
// characters are measured; a longer text is always cut.
QString ElideWords(const QString& text, const QFontMetricsF& metrics, qreal width);

// A one-line label whose text is always drawn whole or visibly cut: Shrink
// makes its font smaller as far as the text needs, Elide cuts it with "…".
// text() and font() stay as set.
class FitLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Fit { Shrink, Elide };
    FitLabel(Fit fit, QWidget* parent = nullptr);

    // What is drawn: the font and the text.
    QFont shownFont() const;
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Fit m_fit;
};

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QString>

// Texts that must show whole in a fixed rectangle: a figure drawn in a smaller
// size of its font, a title cut short with "…".

// `font` at the largest whole pixel size, no larger than its own, at which
// `text` fits `width` on `device`.
QFont FitFont(const QFont& font, const QString& text, qreal width,
              const QPaintDevice* device = nullptr);

// `text` cut to fit `width`, ending in "…" (a closing "》" stays after it).
// Cuts fall where a line could break, so Latin words stay whole unless a
// single word is wider than the room.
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

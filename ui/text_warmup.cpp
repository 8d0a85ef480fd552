#include "text_warmup.h"

#include "fit_text.h"
#include "lists.h"

#include <QImage>
#include <QPainter>

void WarmTextCaches(const State& s, const WarmupFonts& fonts, int visibleRows)
{
    const QFont& rowFont = fonts.row;
    const QFont& titleFont = fonts.title;
    const QFont& detailFont = fonts.detail;

    QImage scratch(360, 24, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    const QRect r = scratch.rect();
    // The rows of the view of all records (the main list's cover opens it),
    // and the panel of the record each view opens on.
    p.setFont(rowFont);
    int rows = 0;
    for (int slot = 1; slot <= s.RecCount && rows < visibleRows; ++slot, ++rows)
        p.drawText(r, Qt::AlignLeft, RowText(s, slot, MeasuredAtMost));
    for (int slot : FirstRowsOfEachView(s, 1)) {
        p.setFont(titleFont);
        p.drawText(r, Qt::AlignLeft, OneLinePart(s.at(Field::Title, slot).text()));
        p.setFont(detailFont);
        p.drawText(r, Qt::AlignLeft, s.at(Field::Synopsis, slot).text().left(96));
        p.drawText(r, Qt::AlignLeft, OneLinePart(s.at(Field::Genre, slot).text()));
    }
}

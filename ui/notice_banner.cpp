/*
 * Shows a short notice as a label painted like a card with a shadow, placed over part of its
 * parent. showOver breaks the text into one line per sentence, then sizes and places the label. It
 * also starts the single-shot timer and installs an application-wide event filter. hideEvent stops
 * the timer and removes the filter, so the notice leaves nothing running whether the timer, a key
 * or a click ends it.
 */
#include "notice_banner.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The cream and warm brown of the details panel's card, in both skins.
const QColor CardPaper(252, 246, 230, 245);
const QColor CardEdge(176, 138, 84);
const QColor CardInk(122, 40, 22);
const QColor CardShadow(0, 0, 0, 70);

constexpr int Radius = 7;
constexpr int ShadowOffset = 2;
constexpr int Margin = 10;
constexpr int Below = 12; // from the bottom of what it stands over

} // namespace

NoticeBanner::NoticeBanner(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("Notice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // The right and bottom margins are larger by ShadowOffset, keeping the text clear of the
    // shadow drawn there.
    setContentsMargins(Margin, Margin - 2, Margin + ShadowOffset, Margin - 2 + ShadowOffset);
    setFocusPolicy(Qt::NoFocus);
    // A click meant for the list beneath reaches it (and ends the notice).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, CardInk);
    setPalette(p);
    m_timer.setSingleShot(true);
    m_timer.setInterval(ShownMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void NoticeBanner::showOver(const QString& text, const QRect& over)
{
    QString lines = text;
    // A break goes after each full stop. trimmed() drops the break after the last one.
    lines.replace(QStringLiteral("。"), QStringLiteral("。\n"));
    setText(lines.trimmed());
    setAccessibleName(text);
    const QMargins m = contentsMargins();
    int widest = 0;
    for (const QString& line : this->text().split(u'\n'))
        widest = std::max(widest, fontMetrics().horizontalAdvance(line));
    // For example, a 400 px parent leaves room for 376 px. The width fits the widest line plus
    // margins, but never more than that.
    const int room = parentWidget()->width() - 2 * Below;
    const int width = std::min(widest + m.left() + m.right() + 2, room);
    const int height = heightForWidth(width);
    // The card is centred on `over` and then kept inside the room. For example, a 200 px card over
    // x 50 would start at -50 and is clamped to 12.
    const int x = std::clamp(over.center().x() - width / 2, Below, Below + room - width);
    setGeometry(x, over.bottom() - Below - height, width, height);
    raise();
    show();
    // The filter sees every key and click in the program, and it passes each one on, so the click
    // that ends a notice still does its work.
    qApp->installEventFilter(this);
    m_timer.start();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void NoticeBanner::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1.5 px edge crisp, and the right and bottom strips are left
    // free for the offset shadow.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5 - ShadowOffset, -0.5 - ShadowOffset);
    p.setPen(Qt::NoPen);
    p.setBrush(CardShadow);
    p.drawRoundedRect(card.translated(ShadowOffset, ShadowOffset), Radius, Radius);
    p.setBrush(CardPaper);
    p.setPen(QPen(CardEdge, 1.5));
    p.drawRoundedRect(card, Radius, Radius);
    // A finer line inside, as the window's cards have.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(CardEdge.red(), CardEdge.green(), CardEdge.blue(), 110), 1));
    p.drawRoundedRect(card.adjusted(3, 3, -3, -3), Radius - 2, Radius - 2);
    p.end();
    QLabel::paintEvent(e);
}

void NoticeBanner::hideEvent(QHideEvent* e)
{
    m_timer.stop();
    qApp->removeEventFilter(this);
    QLabel::hideEvent(e);
}

bool NoticeBanner::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        hide();
        break;
    default:
        break;
    }
    // The base filter does not consume events, so each one still reaches its target.
    return QLabel::eventFilter(watched, event);
}

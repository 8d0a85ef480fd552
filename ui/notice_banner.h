#pragma once

#include <QLabel>
#include <QTimer>

// A passing notice over a window: a paper card with a few words that asks
// nothing and takes no focus nor mouse. It goes after ShownMs, or at the
// next key or click anywhere in the program; a new notice replaces it.
class NoticeBanner : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShownMs = 8000;

    explicit NoticeBanner(QWidget* parent);

    // Shows `text`, a sentence a line, near the bottom of `over` (in the
    // parent's coordinates) and as near its middle as the parent leaves
    // room for; lines too long for the parent wrap.
    void showOver(const QString& text, const QRect& over);
    QTimer* timer() { return &m_timer; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_timer;
};

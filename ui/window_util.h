/*
 * Moves a widget so that its frame, or its size while hidden, is centred in its screen's available
 * area, falling back to the primary screen.
 */
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

inline void centerOnScreen(QWidget* w)
{
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = w->frameSize().isValid() && w->isVisible() ? w->frameSize() : w->size();
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

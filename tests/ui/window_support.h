#pragma once

// What the window suites share: typing and clicking like a user, and the
// message boxes of a window test recorded and answered from a script.

#include "app_screen.h"
#include "record_list.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QList>
#include <QPainter>
#include <QtTest/QTest>

#include <utility>

// ASCII through the keyboard, Chinese as an input method's committed text.
inline void TypeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QInputMethodEvent ime;
            ime.setCommitString(QString(c));
            QApplication::sendEvent(w, &ime);
        }
    }
}

inline QRect RowRect(RecordList* list, int row)
{
    return list->visualRect(list->model()->index(row, 0));
}

inline void ClickRow(RecordList* list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(list->viewport(), button, {}, RowRect(list, row).center());
}

// A widget's own drawing (no background, no children) over white.
inline QImage DrawnOnWhite(QWidget* w)
{
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// Text drawn freely, with room to spare, over white.
inline QImage TextOnWhite(const QString& text, const QFont& font, const QColor& colour)
{
    const QFontMetrics m(font);
    QImage img(m.horizontalAdvance(text) + 4 * m.height(), 2 * m.height(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    return img;
}

// The first and last column holding ink (any channel darker than half), or
// {-1, -1}.
inline std::pair<int, int> InkColumns(const QImage& img)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) < 128 || qGreen(p) < 128 || qBlue(p) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// Takes the place of the real message boxes: records each box and answers
// questions from `answers`. A question with no scripted answer fails the test
// (and is answered Cancel); so does an answer still unused at the end.
class ScriptedBoxes
{
public:
    struct Box
    {
        MsgIcon icon;
        MsgButtons buttons;
        QString text;
        QString title;
    };

    QList<Box> boxes;
    QList<Answer> answers;

    void install(AppScreen& screen)
    {
        screen.setAnswerer(
            [this](MsgIcon i, MsgButtons b, const QString& text, const QString& title) {
                boxes.append({i, b, text, title});
                if (b == MsgButtons::Ok)
                    return Answer::Ok;
                if (answers.isEmpty()) {
                    QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + text),
                                 __FILE__, __LINE__);
                    return Answer::Cancel;
                }
                return answers.takeFirst();
            });
    }
    void clear()
    {
        boxes.clear();
        answers.clear();
    }
    // Call at the end of a test that scripted answers.
    void verifyAllAnswered() const
    {
        QVERIFY2(answers.isEmpty(), qPrintable(QStringLiteral("%1 scripted answer(s) never "
                                                              "asked for")
                                                   .arg(answers.size())));
    }
};

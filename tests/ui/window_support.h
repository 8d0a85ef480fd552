#pragma once

// What the window suites share: typing and clicking like a user, and the
// message boxes of a window test recorded and answered from a script.

#include "app_screen.h"
#include "record_list.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QList>
#include <QtTest/QTest>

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

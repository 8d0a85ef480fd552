#pragma once

#include "store/screen.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QtTest/QTest>

// A screen for core tests: records every call as a line of text and answers
// message boxes from a script. A question with no scripted answer fails the test.
class ScriptedScreen : public Screen
{
public:
    struct Box
    {
        MsgIcon icon;
        MsgButtons buttons;
        QString text;
        QString title;
    };

    QList<Answer> answers;
    QList<Box> boxes;
    QStringList log;
    QDateTime clock = QDateTime(QDate(2003, 12, 24), QTime(12, 0, 0));
    bool ended = false;

    Answer message(MsgIcon icon, MsgButtons buttons, const QString& text,
                   const QString& title) override
    {
        boxes.append({icon, buttons, text, title});
        log << QStringLiteral("message:") + title;
        if (buttons == MsgButtons::Ok)
            return Answer::Ok;
        if (answers.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + text), __FILE__,
                         __LINE__);
            return Answer::No;
        }
        return answers.takeFirst();
    }
    QDateTime now() const override { return clock; }

    void showSplash() override { log << "showSplash"; }
    void closeSplash() override { log << "closeSplash"; }
    void createHiddenWindows() override { log << "createHiddenWindows"; }
    void showMain() override { log << "showMain"; }
    void endProgram() override
    {
        ended = true;
        log << "endProgram";
    }

    void setEditorCaption(const QString& c) override
    {
        editorCaption = c;
        log << QStringLiteral("caption:") + c;
    }
    void Form2_Open() override { log << "Form2_Open"; }
    void Form2_Close() override { log << "Form2_Close"; }
    QString editorCaption;

    void fillMainList(int rows) override { log << QStringLiteral("fillMainList:%1").arg(rows); }
    void setMainCurrentRow(int r) override { log << QStringLiteral("mainRow:%1").arg(r); }
    void fillWaitList(int rows) override { log << QStringLiteral("fillWaitList:%1").arg(rows); }
    void setWaitCurrentRow(int r) override { log << QStringLiteral("waitRow:%1").arg(r); }
    void setAnimePadVisible(bool v) override { animePad = v; }
    void setSubPadVisible(bool v) override { subPad = v; }
    void focusWaitList() override { log << "focusWaitList"; }
    void setBackground(const QString& p) override { background = p; }
    void setDetail(DetailLabel l, const QString& t) override { details[int(l)] = t; }
    void setStatLabel(int i, const QString& t) override
    {
        QVERIFY2(i >= 1 && i <= 14, qPrintable(QStringLiteral("stat label %1").arg(i)));
        stats[i] = t;
    }

    void setCoverPictures(const QString& c, const QString& a, const QString& sp) override
    {
        log << QStringLiteral("covers:%1,%2,%3").arg(c, a, sp);
    }
    void setFindSkin(const FindSkin& skin) override
    {
        findSkin = skin;
        log << QStringLiteral("findSkin:") + skin.background;
    }
    void setClockText(const QString& t) override { clockText = t; }
    FindSkin findSkin;
    QString clockText;

    bool animePad = true;
    bool subPad = true;
    QString background;
    QString details[10];
    QString stats[15]; // List1..List14 at their own numbers
};

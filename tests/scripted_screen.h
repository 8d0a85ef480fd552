/*
 * Gives core tests a single object to hand to the core wherever it expects questions, a clock,
 * windows, skins or the catalogue guard, passed as the Screens and SkinTargets bundles through the
 * conversion operators. Calls are recorded three ways: window actions as lines in `log`, what a
 * display last showed as plain fields (caption, details, stats, find state), and guard and history
 * calls as counters. Questions take their answers from the front of `answers`, so a test scripts
 * them in the order the core asks them. The destructor checks that the script was used up, so a
 * fake made inside a test reports leftover answers when it goes out of scope.
 */
#pragma once

#include "command_screens.h"
#include "skins.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QtTest/QTest>

// One recording fake for every screen interface of the core: it records each
// call as a line of text and answers questions from a script. A question with
// no scripted answer fails the test, and so does a scripted answer that was
// never asked for by the time the fake goes away.
class ScriptedScreen : public Questions,
                       public Clock,
                       public ProgramScreen,
                       public MainWindowScreen,
                       public EditorScreen,
                       public FindWindowScreen,
                       public SkinScreen,
                       public CatalogueGuard
{
public:
    // One message box as the core asked for it, in call order. The log keeps only the title, so a
    // test checks the icon, buttons, text and detail here.
    struct Box
    {
        MsgIcon icon;
        MsgButtons buttons;
        QString text;
        QString title;
        QString detail;
    };

    // Taken front first by message(); anything still here when the fake is destroyed fails the
    // test.
    QList<Answer> answers;
    QList<Box> boxes;
    QStringList log;
    // Returned unchanged by now(); nothing here advances it, so a test moves time by assigning to
    // it.
    QDateTime clock = QDateTime(QDate(2003, 12, 24), QTime(12, 0, 0));
    // Set only by endProgram(), so a test can see that the program chose to end.
    bool ended = false;

    ScriptedScreen() = default;
    // Copying is refused because a copy would hold the same scripted answers, and both destructors
    // would report them.
    ScriptedScreen(const ScriptedScreen&) = delete;
    ScriptedScreen& operator=(const ScriptedScreen&) = delete;
    ~ScriptedScreen() override
    {
        // Answers left over mean the core asked fewer questions than the test expected, which is a
        // failure just as an extra question is.
        if (!answers.isEmpty())
            QTest::qFail(
                qPrintable(
                    QStringLiteral("%1 scripted answer(s) never asked for").arg(answers.size())),
                __FILE__, __LINE__);
    }

    // The core takes its screens as a bundle; the fake is all of them.
    operator Screens() { return Screens{*this, *this, *this, *this, *this, *this, *this, *this}; }
    // Three references to this same object fill the skin bundle, just as eight fill the Screens
    // bundle above.
    operator SkinTargets() { return SkinTargets{*this, *this, *this}; }

    Answer message(MsgIcon icon, MsgButtons buttons, const QString& text, const QString& title,
                   const QString& detail = QString()) override
    {
        boxes.append({icon, buttons, text, title, detail});
        log << QStringLiteral("message:") + title;
        // A box with only an Ok button informs rather than asks: it answers Ok without using the
        // script, so tests script only real choices.
        if (buttons == MsgButtons::Ok)
            return Answer::Ok;
        if (answers.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + text), __FILE__,
                         __LINE__);
            // After the failure is recorded the core still needs an answer, so Cancel is returned
            // and the call finishes.
            return Answer::Cancel;
        }
        return answers.takeFirst();
    }
    QDateTime now() const override { return clock; }

    // The guard's calls are counted apart from the log: they are no window's.
    LockAttempt lockCatalogue() override { return lock; }
    // Taking over resets `lock` to a default LockAttempt, so any later lockCatalogue() returns
    // that default and not the scripted refusal.
    LockAttempt takeOverLock() override { return lock = LockAttempt{}; }
    void keepChanges() override { ++keepCalls; }
    void endChanges() override { ++endCalls; }
    // What lockCatalogue() returns; a test sets it before the core tries to lock.
    LockAttempt lock;
    int keepCalls = 0;
    int endCalls = 0;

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
    // The pads start visible (true below), so a test sees a change only when the core hides them.
    void setAnimePadVisible(bool v) override { animePad = v; }
    void setSubPadVisible(bool v) override { subPad = v; }
    void focusWaitList() override { log << "focusWaitList"; }
    void setBackground(const QString& p) override { background = p; }
    // Indexed by the label's number, so the label values must fit the ten entries of `details`.
    void setDetail(DetailLabel l, const QString& t) override { details[int(l)] = t; }
    void setFindWindowOpen(bool open) override
    {
        log << QStringLiteral("findWindowOpen:%1").arg(open);
    }
    void ComUP() override { log << "ComUP"; }
    // Apart from the log: what the undo and redo items last showed.
    void showHistory(const QString& undo, const QString& redo) override
    {
        undoItem = undo;
        redoItem = redo;
        ++historyShown;
    }
    QString undoItem;
    QString redoItem;
    // Counts every call, even one that shows the same texts again.
    int historyShown = 0;
    // Apart from the log too: every notice, in order.
    void showNotice(const QString& text) override { notices << text; }
    QStringList notices;

    void setFindWindowShown(bool shown) override
    {
        findShown = shown;
        log << QStringLiteral("findShown:%1").arg(shown);
    }
    void setFindText(const QString& t) override { findText = t; }
    void setFindDisc(const QString& t, int position) override
    {
        findDisc = t;
        findDiscPosition = position;
    }
    void setFindMode(int mode) override
    {
        findMode = mode;
        log << QStringLiteral("findMode:%1").arg(mode);
    }
    void setStatLabel(int i, const QString& t) override
    {
        // Only labels 1 to 14 exist; index 0 of `stats` stays unused so each label sits at its own
        // number.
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
    bool findShown = false;
    QString findText;
    QString findDisc;
    // Stays -1 until setFindDisc() is called, which tells "never set" apart from position 0.
    int findDiscPosition = -1;
    int findMode = 0;
};

/*
 * Implements every screen and guard interface a command may call, with bodies that do nothing, so
 * the benchmarks time the core logic alone. One object stands for all eight interfaces: converting
 * it to Screens binds each reference to this same object. Message boxes answer from the stored
 * `answer`, except Ok-only boxes, and the text of the last error box is kept in `failed`. Both
 * lock calls return a default LockAttempt, and the clock reads the real current time.
 */
#pragma once

#include "command_screens.h"

// Every screen interface, doing nothing: the benches time the core alone.
// Questions get `answer`; the text of the last error box is kept.
class NullScreens : public Questions,
                    public Clock,
                    public ProgramScreen,
                    public MainWindowScreen,
                    public EditorScreen,
                    public FindWindowScreen,
                    public SkinScreen,
                    public CatalogueGuard
{
public:
    explicit NullScreens(Answer a = Answer::No) : answer(a) {}

    // All eight references point at this object, so the Screens value must not outlive it.
    operator Screens() { return Screens{*this, *this, *this, *this, *this, *this, *this, *this}; }

    Answer answer;
    QString failed;

    Answer message(MsgIcon icon, MsgButtons buttons, const QString& text, const QString&,
                   const QString& = QString()) override
    {
        if (icon == MsgIcon::Error)
            failed = text;
        // An Ok-only box can only answer Ok; every other button set gets `answer`, so by default a
        // YesNoCancel question in a bench is answered No.
        return buttons == MsgButtons::Ok ? Answer::Ok : answer;
    }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    LockAttempt lockCatalogue() override { return {}; }
    LockAttempt takeOverLock() override { return {}; }
    void keepChanges() override {}
    void endChanges() override {}
    void showSplash() override {}
    void closeSplash() override {}
    void createHiddenWindows() override {}
    void showMain() override {}
    void endProgram() override {}
    void fillMainList(int) override {}
    void setMainCurrentRow(int) override {}
    void fillWaitList(int) override {}
    void setWaitCurrentRow(int) override {}
    void setAnimePadVisible(bool) override {}
    void setSubPadVisible(bool) override {}
    void focusWaitList() override {}
    void setBackground(const QString&) override {}
    void setDetail(DetailLabel, const QString&) override {}
    void setFindWindowOpen(bool) override {}
    void ComUP() override {}
    void showHistory(const QString&, const QString&) override {}
    void showNotice(const QString&) override {}
    void setEditorCaption(const QString&) override {}
    void Form2_Open() override {}
    void Form2_Close() override {}
    void setFindWindowShown(bool) override {}
    void setFindText(const QString&) override {}
    void setFindDisc(const QString&, int) override {}
    void setFindMode(int) override {}
    void setStatLabel(int, const QString&) override {}
    void setCoverPictures(const QString&, const QString&, const QString&) override {}
    void setFindSkin(const FindSkin&) override {}
    void setClockText(const QString&) override {}
};

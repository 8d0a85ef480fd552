/*
 * Declares AppScreen, a single QObject that stands in for every screen interface the core calls:
 * message boxes, the clock, and the program, main window, editor, find window and skin screens.
 * The core gets it through the Screens and SkinTargets conversions, which hand out this same
 * object in each slot. It keeps guarded pointers to the windows it creates, and holds windows
 * built early in m_ahead until they are taken. An ended flag stops later window requests. Tests
 * can swap in an exit handler and an answerer for message boxes.
 */
#pragma once

#include "command_screens.h"
#include "recovery.h"
#include "skins.h"
#include "state.h"
#include "windows_ahead.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Form0;
class Form1;
class Form2;
class Form3;

// The Qt side of the core's screens: owns the windows and turns the core's
// requests into widget calls.
class AppScreen : public QObject,
                  public Questions,
                  public Clock,
                  public ProgramScreen,
                  public MainWindowScreen,
                  public EditorScreen,
                  public FindWindowScreen,
                  public SkinScreen
{
    Q_OBJECT
public:
    explicit AppScreen(State& state, QObject* parent = nullptr);
    ~AppScreen() override;

    Answer message(MsgIcon icon, MsgButtons buttons, const QString& text, const QString& title,
                   const QString& detail = QString()) override;
    QDateTime now() const override;

    // The core takes its screens as a bundle; this object is all of them.
    operator Screens()
    {
        // Seven of the eight entries are this object; the last is the recovery keeper owned here.
        return Screens{*this, *this, *this, *this, *this, *this, *this, m_recovery};
    }
    operator SkinTargets() { return SkinTargets{*this, *this, *this}; }

    void showSplash() override;
    void closeSplash() override;
    // Moves the find and editor windows built ahead into m_find and m_editor and dresses the find
    // window in any remembered find skin; it does nothing once ended.
    void createHiddenWindows() override;
    void showMain() override;
    void endProgram() override;

    void setEditorCaption(const QString& caption) override;
    void Form2_Open() override;
    void Form2_Close() override;

    void fillMainList(int rows) override;
    void setMainCurrentRow(int gridRow) override;
    void fillWaitList(int rows) override;
    void setWaitCurrentRow(int gridRow) override;
    void setAnimePadVisible(bool visible) override;
    void setSubPadVisible(bool visible) override;
    void focusWaitList() override;
    void setBackground(const QString& picture) override;
    void setDetail(DetailLabel label, const QString& text) override;

    void setCoverPictures(const QString& comPad, const QString& animePad,
                          const QString& subPad) override;
    void setFindSkin(const FindSkin& skin) override;
    void setClockText(const QString& text) override;

    void setFindWindowShown(bool shown) override;
    void setFindText(const QString& text) override;
    void setFindDisc(const QString& text, int position) override;
    void setFindMode(int mode) override;
    void setStatLabel(int index, const QString& text) override;
    void setFindWindowOpen(bool open) override;
    void ComUP() override;
    void showHistory(const QString& undoText, const QString& redoText) override;
    void showNotice(const QString& text) override;

    State& state() { return m_state; }
    Form0* splash() const;
    Form1* mainWindow() const;
    QWidget* editorWindow() const { return m_editor; }
    Form2* editor() const;
    Form3* findWindow() const;
    // True once the program has ended; showSplash, buildAhead and createHiddenWindows return at
    // once when it is set.
    bool ended() const { return m_ended; }
    RecoveryKeeper& recovery() { return m_recovery; }

    // What ending the process means; tests replace it to stay alive.
    void setExitHandler(std::function<void()> handler) { m_exit = std::move(handler); }
    // Answers message boxes instead of showing them (window tests).
    using Answerer = std::function<Answer(MsgIcon, MsgButtons, const QString&, const QString&)>;
    void setAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }

private:
    State& m_state;
    RecoveryKeeper m_recovery;
    // Windows built hidden, one per pass of buildAhead while the splash waits, with the flags that
    // record how far that work got; createHiddenWindows takes the find and editor windows from
    // here.
    WindowsAhead m_ahead;
    // These guarded pointers turn null when their window is deleted, so showSplash can tell after
    // show() whether its splash was replaced or closed meanwhile.
    QPointer<Form0> m_splash;
    QPointer<Form1> m_main;
    QPointer<QWidget> m_editor;
    QPointer<Form3> m_find;
    // Find skin remembered for a find window that does not exist yet; createHiddenWindows applies
    // it when it takes one.
    std::optional<FindSkin> m_findSkin;
    bool m_ended = false;
    std::function<void()> m_exit;
    Answerer m_answerer;
};

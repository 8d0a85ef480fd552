#pragma once

#include "catalogue_lock.h"
#include "skins.h"
#include "view_screens.h"

#include <QString>

// What the commands ask of the screen beyond what the views show.

enum class MsgIcon { Error, Question, Information };
// Esc and the title-bar close button answer only with what keeps every record
// and file as it is: Ok, No of YesNo, Cancel of YesNoCancel. YesNoMustChoose is
// for questions where both answers change something: Esc and close do nothing.
// AppendReplaceCancel is YesNoCancel with the import's words on its buttons:
// "追加" answers Yes, "替换" No, "取消" Cancel. YesNoDefaultNo is YesNo with No,
// not Yes, the default.
enum class MsgButtons {
    Ok,
    YesNo,
    YesNoCancel,
    YesNoMustChoose,
    AppendReplaceCancel,
    YesNoDefaultNo
};
// Cancel is also the answer of a question that closed without one: the
// program is being ended meanwhile (a signal). It never counts as No.
enum class Answer { Ok, Yes, No, Cancel };

// Modal message boxes; the first button is the default.
class Questions
{
public:
    virtual ~Questions() = default;
    // `detail` is shown folded away under the text (the reason of a failure).
    virtual Answer message(MsgIcon icon, MsgButtons buttons, const QString& text,
                           const QString& title, const QString& detail = QString()) = 0;
};

// The record editor window (Form2).
class EditorScreen
{
public:
    virtual ~EditorScreen() = default;
    // The caption the platform shows with the editor's task-bar entry.
    virtual void setEditorCaption(const QString& caption) = 0;
    // Hides the main window and shows the editor, cleared, or loaded from
    // EditRec when EditFlag is 1.
    virtual void Form2_Open() = 0;
    // Hides the editor and shows the main window again.
    virtual void Form2_Close() = 0;
};

// The windows' life: the splash window, the hand-over and the end.
class ProgramScreen
{
public:
    virtual ~ProgramScreen() = default;
    // Shows a new splash window whose single timer tick runs Form0Load.
    virtual void showSplash() = 0;
    virtual void closeSplash() = 0;
    // Creates the find and editor windows, hidden.
    virtual void createHiddenWindows() = 0;
    // Shows the main window, creating it when there is none; its load event
    // runs before it becomes visible.
    virtual void showMain() = 0;
    // Ends the process at once: no close handlers, no further events.
    virtual void endProgram() = 0;
};

// What guards the catalogue between saves: the lock of its folder and the
// recovery file of the changes not yet saved.
class CatalogueGuard
{
public:
    virtual ~CatalogueGuard() = default;
    // Takes the catalogue for this program, unless another program holds it
    // or no lock can be made.
    virtual LockAttempt lockCatalogue() = 0;
    // Takes the lock another computer left, once the user said so.
    virtual LockAttempt takeOverLock() = 0;
    // From now on every change reaches the recovery file within a second.
    virtual void keepChanges() = 0;
    // A clean end (saved, or not to be saved): no more writes, and the
    // recovery file goes.
    virtual void endChanges() = 0;
};

// Every screen a command may speak to.
struct Screens
{
    Questions& ask;
    const Clock& clock;
    ProgramScreen& program;
    MainWindowScreen& main;
    EditorScreen& editor;
    FindWindowScreen& find;
    SkinScreen& skin;
    CatalogueGuard& guard;
};

inline SkinTargets SkinTargetsOf(const Screens& s)
{
    return SkinTargets{s.clock, s.skin, s.main};
}

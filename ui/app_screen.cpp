#include "app_screen.h"

#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lifecycle.h"
#include "question_box.h"
#include "record_list.h"
#include "undo_actions.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

AppScreen::AppScreen(State& state, QObject* parent)
    : QObject(parent), m_state(state), m_recovery(state), m_ahead(state, *this),
      m_exit([] { QCoreApplication::exit(0); })
{
    m_recovery.tellFailuresTo(*this, *this);
}

Form0* AppScreen::splash() const
{
    return m_splash.data();
}

Form1* AppScreen::mainWindow() const
{
    return m_main.data();
}

Form3* AppScreen::findWindow() const
{
    return m_find.data();
}

AppScreen::~AppScreen()
{
    m_ended = true;
    delete m_splash;
    delete m_main;
    delete m_editor;
    delete m_find;
    m_ahead.discard();
}

Answer AppScreen::message(MsgIcon icon, MsgButtons buttons, const QString& text,
                          const QString& title, const QString& detail)
{
    // An ended program asks nothing more; the question goes unanswered.
    if (m_ended)
        return buttons == MsgButtons::Ok ? Answer::Ok : Answer::Cancel;
    if (m_answerer)
        return m_answerer(icon, buttons, text, title);
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    switch (icon) {
    case MsgIcon::Error:
        boxIcon = QMessageBox::Critical;
        break;
    case MsgIcon::Question:
        boxIcon = QMessageBox::Question;
        break;
    case MsgIcon::Information:
        boxIcon = QMessageBox::Information;
        break;
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    QMessageBox::StandardButton first = QMessageBox::Ok;
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoMustChoose) {
        set = QMessageBox::Yes | QMessageBox::No;
        first = QMessageBox::Yes;
    } else if (buttons == MsgButtons::YesNoDefaultNo) {
        set = QMessageBox::Yes | QMessageBox::No;
        first = QMessageBox::No;
    } else if (buttons == MsgButtons::YesNoCancel || buttons == MsgButtons::AppendReplaceCancel) {
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        first = QMessageBox::Yes;
    }
    QWidget* owner = m_main && m_main->isVisible() ? static_cast<QWidget*>(m_main) : nullptr;
    // While the editor is open the main window is hidden; the box belongs to the editor.
    if (!owner && m_editor && m_editor->isVisible())
        owner = m_editor;
    QuestionBox box(boxIcon, title, text, set, owner);
    box.setObjectName(QStringLiteral("MirelaMessage"));
    box.setDefaultButton(first);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    if (buttons == MsgButtons::AppendReplaceCancel) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("追加"));
        box.button(QMessageBox::No)->setText(QStringLiteral("替换"));
    }
    // Esc and the close button answer with the last button, the one that
    // changes nothing, or not at all.
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo)
        box.setEscapeButton(QMessageBox::No);
    else if (buttons == MsgButtons::YesNoCancel || buttons == MsgButtons::AppendReplaceCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons == MsgButtons::YesNoMustChoose)
        box.setNoEscape();
    const int clicked = box.exec();
    // The program was ended while the box was open: that is no answer.
    if (m_ended)
        return buttons == MsgButtons::Ok ? Answer::Ok : Answer::Cancel;
    switch (clicked) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == MsgButtons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QDateTime AppScreen::now() const
{
    return QDateTime::currentDateTime();
}

Form2* AppScreen::editor() const
{
    return qobject_cast<Form2*>(m_editor.data());
}

void AppScreen::setEditorCaption(const QString& caption)
{
    if (Form2* e = editor())
        e->setWindowTitle(caption);
}

void AppScreen::Form2_Open()
{
    if (Form2* e = editor())
        e->Form2_Open(m_main);
}

void AppScreen::Form2_Close()
{
    if (Form2* e = editor())
        e->Form2_Close();
}

void AppScreen::showSplash()
{
    if (m_ended)
        return;
    if (m_splash)
        m_splash->deleteLater();
    // The timer runs from creation and show() may run the event loop (a busy
    // display): the load can hand over and close this splash before show()
    // returns.
    const QPointer<Form0> splash = new Form0([this] { Form0Load(m_state, *this); });
    m_splash = splash;
    // The windows are built while the splash waits for its tick, once it is
    // on the screen. Only the first load: a later splash saves.
    if (m_state.SplashMode == 0 && !m_main)
        connect(splash, &Form0::firstPainted, &m_ahead, &WindowsAhead::start, Qt::QueuedConnection);
    splash->show();
    if (splash && splash == m_splash)
        splash->raise();
}

void AppScreen::closeSplash()
{
    if (m_splash) {
        Form0* s = m_splash;
        m_splash = nullptr;
        s->hide();
        s->deleteLater();
    }
}

void AppScreen::createHiddenWindows()
{
    if (m_ended)
        return;
    if (!m_find) {
        m_find = m_ahead.takeFind();
        if (m_findSkin)
            m_find->applySkin(*m_findSkin);
    }
    if (!m_editor)
        m_editor = m_ahead.takeEditor();
}

void AppScreen::showMain()
{
    if (m_ended)
        return;
    if (!m_main) {
        m_main = m_ahead.takeMain();
        connect(m_main, &Form1::unloadRequested, this, [this] {
            // Ending the program closes nothing through here.
            if (!m_ended)
                UnloadQuestion(m_state, *this);
        });
        // The load event reaches the window through this screen, so it runs
        // once the window is known here, still before it shows.
        m_main->Load();
    }
    // show() may run the event loop; the window may be gone when it returns.
    const QPointer<Form1> main = m_main;
    main->show();
    if (main)
        main->raise();
    if (main)
        main->activateWindow();
}

void AppScreen::endProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    for (QWidget* w : {static_cast<QWidget*>(m_splash), static_cast<QWidget*>(m_main),
                       m_editor.data(), static_cast<QWidget*>(m_find)}) {
        if (w)
            w->hide();
    }
    if (m_splash)
        m_splash->timer()->stop();
    // Built ahead for a load that never handed over: no window is left.
    m_ahead.discard();
    if (m_exit)
        m_exit();
}

void AppScreen::fillMainList(int rows)
{
    if (m_main)
        m_main->fillMainList(rows);
}

void AppScreen::setMainCurrentRow(int gridRow)
{
    if (m_main)
        m_main->setMainCurrentRow(gridRow);
}

void AppScreen::fillWaitList(int rows)
{
    if (m_main)
        m_main->fillWaitList(rows);
}

void AppScreen::setWaitCurrentRow(int gridRow)
{
    if (m_main)
        m_main->setWaitCurrentRow(gridRow);
}

void AppScreen::setAnimePadVisible(bool visible)
{
    if (m_main)
        m_main->setAnimePadVisible(visible);
}

void AppScreen::setSubPadVisible(bool visible)
{
    if (m_main)
        m_main->setSubPadVisible(visible);
}

void AppScreen::focusWaitList()
{
    if (m_main)
        m_main->focusWaitList();
}

void AppScreen::setBackground(const QString& picture)
{
    if (m_main)
        m_main->setBackground(picture);
}

void AppScreen::setDetail(DetailLabel label, const QString& text)
{
    if (m_main)
        m_main->setDetail(label, text);
}

void AppScreen::setCoverPictures(const QString& comPad, const QString& animePad,
                                 const QString& subPad)
{
    if (m_main)
        m_main->setCoverPictures(comPad, animePad, subPad);
}

void AppScreen::setFindSkin(const FindSkin& skin)
{
    // Kept, so that a find window created later still wears the skin.
    m_findSkin = skin;
    if (m_find)
        m_find->applySkin(skin);
}

void AppScreen::setClockText(const QString& text)
{
    if (m_main)
        m_main->toke()->setText(text);
}

void AppScreen::setFindWindowShown(bool shown)
{
    if (!m_find)
        createHiddenWindows();
    if (shown) {
        // The keys go back to the list they came from; the main list when
        // the window was opened by the mouse with no list focused.
        QWidget* from = QApplication::focusWidget();
        if (!from && m_main && m_main->isVisible())
            from = m_main->animeBox();
        m_find->showActivated(from);
    } else {
        m_find->hideReturningFocus(m_editor && m_editor->isVisible() ? m_editor.data() : nullptr);
    }
}

void AppScreen::setFindText(const QString& text)
{
    if (m_find)
        m_find->setFindText(text);
}

void AppScreen::setFindDisc(const QString& text, int position)
{
    if (m_find)
        m_find->setFindDisc(text, position);
}

void AppScreen::setFindMode(int mode)
{
    if (m_find)
        m_find->setFindMode(mode);
}

void AppScreen::setStatLabel(int index, const QString& text)
{
    if (m_find)
        m_find->setStatLabel(index, text);
}

void AppScreen::setFindWindowOpen(bool open)
{
    if (m_main)
        m_main->setFindWindowOpen(open);
}

void AppScreen::ComUP()
{
    if (m_main)
        m_main->ComUP();
}

void AppScreen::showHistory(const QString& undoText, const QString& redoText)
{
    if (m_main)
        m_main->undoActions()->show(undoText, redoText);
}

void AppScreen::showNotice(const QString& text)
{
    if (m_main)
        m_main->showNotice(text);
}

/*
 * Runs a message box modally, then gives the keyboard back to the window and widget that held it
 * before the box opened. A box without an escape button also swallows Esc and close requests.
 */
#include "question_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

QuestionBox::QuestionBox(Icon icon, const QString& title, const QString& text,
                         StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
}

int QuestionBox::exec()
{
    // Read before exec, because the box becomes the active window while it runs. QPointer turns
    // null if either widget is deleted during the modal loop, so the checks below never touch a
    // dead widget.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<QWidget> window = focus ? focus->window() : QApplication::activeWindow();
    const int answer = QMessageBox::exec();
    // Hidden or gone meanwhile (the answer may end the program): nothing to
    // give back.
    if (!window || !window->isVisible() || window == this)
        return answer;
    window->activateWindow();
    if (focus && focus->isVisible())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    return answer;
}

void QuestionBox::keyPressEvent(QKeyEvent* e)
{
    if (m_noEscape && e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QMessageBox::keyPressEvent(e);
}

void QuestionBox::closeEvent(QCloseEvent* e)
{
    if (m_noEscape) {
        e->ignore();
        return;
    }
    QMessageBox::closeEvent(e);
}

#include "question_box.h"

#include <QCloseEvent>
#include <QKeyEvent>

QuestionBox::QuestionBox(Icon icon, const QString& title, const QString& text,
                         StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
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

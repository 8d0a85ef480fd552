#pragma once

#include <QMessageBox>

// A message box that Esc and its close button answer only when it has an
// escape button; without one they leave the box open, so that no key held
// down can choose an answer that changes something.
class QuestionBox : public QMessageBox
{
    Q_OBJECT
public:
    QuestionBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                QWidget* parent = nullptr);

    // No escape: Esc and close do nothing (QMessageBox would pick No itself).
    void setNoEscape() { m_noEscape = true; }

    // The keyboard goes back where it was when the box closes: where no
    // window manager hands it on, the window's keys would wait for a click.
    int exec() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_noEscape = false;
};

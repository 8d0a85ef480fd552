#pragma once

#include "editor.h"
#include "state.h"

#include <QPixmap>
#include <QWidget>

class PictureBox;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

// The record editor: a borderless window of picture buttons, five text boxes
// and a disc counter. What it stores and how its choices behave is decided
// in store/editor; the window only shows EditorFields and reports presses.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 580;
    static constexpr int Height = 350;

    Form2(State& state, Screens screen, QWidget* parent = nullptr);

    // Opens over `owner` (the main window), which hides meanwhile.
    void Form2_Open(QWidget* owner);
    void Form2_Close();
    void EditMode();
    void DataClear();
    void DataLoad();
    void DataPut();

    // What the inputs hold right now.
    EditorFields fields() const;
    // The picture drawn behind the controls, as loaded for this screen.
    QPixmap backgroundPicture() const { return m_background; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    // True when the key was the editor's own.
    bool handleKey(QKeyEvent* e);
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void build();
    void showFields();
    void showChoices(Choice group);
    // Hides the cover of command `which` (0..2) and shows the others; -1 shows all.
    void hover(int which);
    void setAddNextEnabled(bool enabled);
    void com1Click();
    void com2Click();

    State& m_state;
    Screens m_screen;
    // Choices and counter position; the texts live in the boxes.
    EditorFields m_fields;
    QPixmap m_background;

    PictureBox* m_com[3] = {};
    PictureBox* m_comCover[3] = {};
    PictureBox* m_chosen[3][5] = {};
    PictureBox* m_cover[3][5] = {};
    QLineEdit* m_data1 = nullptr;
    QLineEdit* m_data3 = nullptr;
    QLineEdit* m_data4 = nullptr;
    QLineEdit* m_data8 = nullptr;
    QPlainTextEdit* m_data7 = nullptr;
    QScrollBar* m_disc = nullptr;
};

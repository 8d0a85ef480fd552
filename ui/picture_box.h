#pragma once

#include <QLabel>

// A borderless picture that reports presses, releases, clicks and moves for
// any mouse button. Qt's implicit grab gives the release to the picture that
// got the press, wherever the pointer is by then.
class PictureBox : public QLabel
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Loads ":/<name>.jpg"; an empty name clears the picture.
    void setPicture(const QString& name);
    QString pictureName() const { return m_name; }
    // A lifted picture is drawn as if hidden, so the one beneath shows, yet it
    // keeps the mouse: hiding it outright would hand the release elsewhere.
    void setLifted(bool lifted);
    bool isLifted() const { return m_lifted; }
    // Accessible name and tool tip in one.
    void describe(const QString& text);
    // Whether a press, release or click on it does anything.
    bool answersMouse() const;
    // What a click with the main button does: press, release inside, click.
    void activate();

signals:
    void pressed(Qt::MouseButton button);
    void released(Qt::MouseButton button, bool inside);
    void clicked();
    void moved();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // Drawn as it is, enabled or not: a disabled picture has a look of its own.
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_name;
    bool m_lifted = false;
};

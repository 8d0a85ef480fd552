#pragma once

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

// The splash window: shown while the catalogue is read or written. It takes no
// input; its one timer tick, 100 ms after it was created, runs the task.
class Form0 : public QWidget
{
    Q_OBJECT
public:
    explicit Form0(std::function<void()> load, QWidget* parent = nullptr);

    // The window's public Load: stops the timer so the task runs once.
    void Load();
    QTimer* timer() { return &m_timer; }
    // The picture drawn behind the controls, as loaded for this screen.
    QPixmap backgroundPicture() const;
    void setVisible(bool visible) override;

signals:
    // The first frame is painted: the window is on the screen.
    void firstPainted();

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> m_load;
    bool m_inSetVisible = false;
    bool m_painted = false;
    QTimer m_timer;
    // The picture compiled in as pixels; on a scaled screen the @2x JPEG.
    QImage m_raw;
    QPixmap m_picture;
};

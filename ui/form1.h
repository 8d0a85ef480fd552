#pragma once

#include "store/screen.h"
#include "store/state.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

class AppScreen;
class RecordList;

// The main window. Its outer size is 638 x 478 with a fixed single border and
// caption; the client area below is what the controls are placed in.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 632;
    static constexpr int ClientHeight = 452;

    Form1(State& state, AppScreen& screen, QWidget* parent = nullptr);

    void fillMainList(int rows);
    void setMainCurrentRow(int gridRow);
    void fillWaitList(int rows);
    void setWaitCurrentRow(int gridRow);
    void setAnimePadVisible(bool visible);
    void setSubPadVisible(bool visible);
    void focusWaitList();
    void setBackground(const QString& picture);
    void setDetail(DetailLabel label, const QString& text);

    QString backgroundName() const { return m_backgroundName; }
    RecordList* animeBox() const { return m_animeBox; }
    RecordList* subBox() const { return m_subBox; }
    QLabel* animePad() const { return m_animePad; }
    QLabel* subPad() const { return m_subPad; }
    QLabel* toke() const { return m_toke; }
    // The covers' pictures, set by the skins.
    void setCoverPictures(const QString& comPad, const QString& animePad, const QString& subPad);
    QLabel* detailLabel(DetailLabel label) const { return m_details[int(label)]; }

signals:
    // A close request reached the window: the unload question decides.
    void unloadRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void buildDetails();
    void buildLists();
    bool eventFilter(QObject* watched, QEvent* event) override;

    State& m_state;
    AppScreen& m_screen;
    QPixmap m_background;
    QString m_backgroundName;
    QLabel* m_details[10] = {};
    RecordList* m_animeBox = nullptr;
    RecordList* m_subBox = nullptr;
    QLabel* m_animePad = nullptr;
    QLabel* m_subPad = nullptr;
    QLabel* m_toke = nullptr;
};

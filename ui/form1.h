#pragma once

#include "command_screens.h"
#include "main_window_rules.h"
#include "state.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

class ImportExportPrint;
class Drawer;
class NoticeBanner;
class PictureBox;
class QMenu;
class RecordList;
class UndoActions;

// The main window. Its outer size is 638 x 478 with a fixed single border and
// caption; the client area below is what the controls are placed in.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 632;
    static constexpr int ClientHeight = 452;

    Form1(State& state, Screens screen, QWidget* parent = nullptr);

    // The load event, run once the screen reaches the window: the skin of the
    // hour in full, and the clock.
    void Load();

    // Public procedures of the window.
    void ComBoxON();
    void ComBoxOFF();
    void ACom(int k);
    void ComUP();
    // MainCom4 and MCPad4 hidden while the find window is open.
    void setFindWindowOpen(bool open);

    void fillMainList(int rows);
    void setMainCurrentRow(int gridRow);
    void fillWaitList(int rows);
    void setWaitCurrentRow(int gridRow);
    void setAnimePadVisible(bool visible);
    void setSubPadVisible(bool visible);
    void focusWaitList();
    void setBackground(const QString& picture);
    void setDetail(DetailLabel label, const QString& text);
    // A passing notice over the main list (NoticeBanner).
    void showNotice(const QString& text);

    QString backgroundName() const { return m_backgroundName; }
    // The picture drawn behind the controls, as loaded for this screen.
    QPixmap backgroundPicture() const { return m_background; }
    RecordList* animeBox() const { return m_animeBox; }
    RecordList* subBox() const { return m_subBox; }
    QLabel* animePad() const;
    QLabel* subPad() const;
    QLabel* toke() const { return m_toke; }
    Drawer* drawer() const { return m_drawer; }
    QMenu* menuCom() const { return m_menuCom; }
    QMenu* menuSub() const { return m_menuSub; }
    UndoActions* undoActions() const { return m_undo; }
    // Import, export and print: the last items of MenuCom and their keys.
    ImportExportPrint* importExportPrint() const { return m_files; }
    QTimer* skinTimer() { return &m_skin; }
    // The covers' pictures, set by the skins.
    void setCoverPictures(const QString& comPad, const QString& animePad, const QString& subPad);
    QLabel* detailLabel(DetailLabel label) const { return m_details[int(label)]; }
    NoticeBanner* notice() const { return m_notice; }

    // How a popup menu is shown; by default modally at the pointer. Tests
    // replace it to see which menu would pop up, without blocking.
    using MenuPopper = std::function<void(QMenu* menu, const QPoint& globalPos)>;
    void setMenuPopper(MenuPopper popper) { m_popper = std::move(popper); }

signals:
    // A close request reached the window: the unload question decides.
    void unloadRequested();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void buildDetails();
    void buildLists();
    void buildMenus();
    void connectLists();
    void listKey(ListBox list, QKeyEvent* e, bool press);
    void run(KeyCommand command);
    // Over the cover (no list to act on) the record items are disabled.
    void setMenuComStates(bool overList = true);
    bool eventFilter(QObject* watched, QEvent* event) override;

    State& m_state;
    Screens m_screen;
    QPixmap m_background;
    QString m_backgroundName;
    QLabel* m_details[10] = {};
    RecordList* m_animeBox = nullptr;
    RecordList* m_subBox = nullptr;
    PictureBox* m_animePad = nullptr;
    PictureBox* m_subPad = nullptr;
    QLabel* m_toke = nullptr;
    Drawer* m_drawer = nullptr;
    QMenu* m_menuCom = nullptr;
    QMenu* m_menuSub = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_waiting = nullptr;
    QAction* m_find = nullptr;
    UndoActions* m_undo = nullptr;
    QList<QAction*> m_recordItems;
    ImportExportPrint* m_files = nullptr;
    NoticeBanner* m_notice = nullptr;
    bool m_coverRightClick = false;
    MenuPopper m_popper;
    QTimer m_skin;
};

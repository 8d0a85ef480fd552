#pragma once

#include "keys.h"
#include "state.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>

class QLabel;

// Rows of the main list or the waiting list, read straight from the index
// arrays; a refresh resets the model instead of building items.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { Main, Wait };
    static constexpr int PictureRole = Qt::UserRole + 1;
    // Whether this list is the active one (FocusList), whose frame is blue.
    static constexpr int ActiveRole = Qt::UserRole + 2;
    // A title's tip shows this many characters at most.
    static constexpr qsizetype ToolTipAtMost = 1000;

    RecordListModel(const State& state, Kind kind, QObject* parent = nullptr);

    void setRows(int rows);
    const State& state() const { return m_state; }
    Kind kind() const { return m_kind; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int slotAt(int row) const;

    const State& m_state;
    Kind m_kind;
    int m_rows = 0;
};

// Paints the row picture behind the row text.
class RowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row text ends here, clear of the location tag at the bar's right end.
    static constexpr int TextRight = 298;
    // Where the titles begin, after the widest row number and a space, from
    // the left of the row: the same in every row, whatever its number.
    static int TitleLeft(const QFontMetrics& metrics);
};

// One-column grid with no header. Only changes the user makes reach
// userRowChanged; the program's own row moves stay silent.
class RecordList : public QListView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;

    RecordList(const ::State& state, RecordListModel::Kind kind, QWidget* parent = nullptr);

    void fill(int rows);
    void setCurrentGridRow(int row);
    int currentGridRow() const;
    RecordListModel* recordModel() const { return m_model; }
    // Qt's own type-ahead is replaced by the search by pinyin and row number
    // below, which leaves Space, Enter and the keypad to their commands.
    void keyboardSearch(const QString&) override {}
    // Shows what is being typed to find a row while it is collected.
    QLabel* typingHint() const { return m_hint; }

signals:
    void userRowChanged(int gridRow);
    void mousePressed(Qt::MouseButton button, int gridRow);
    void mouseReleased(Qt::MouseButton button, QPoint globalPos);
    void keyPressed(QKeyEvent* event);
    void keyReleased(QKeyEvent* event);
    void doubleClicked();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void typeToFind(char16_t c);
    void endTyping();

    RecordListModel* m_model;
    bool m_silent = false;
    TypedText m_typed;
    QElapsedTimer m_clock;
    QTimer m_typingEnds;
    QLabel* m_hint = nullptr;
};

#pragma once

#include "state.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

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

    RecordListModel(const State& state, Kind kind, QObject* parent = nullptr);

    void setRows(int rows);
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
    // No type-ahead: Space and the digits are the main window's commands and
    // must not move the current row.
    void keyboardSearch(const QString&) override {}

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
    RecordListModel* m_model;
    bool m_silent = false;
};

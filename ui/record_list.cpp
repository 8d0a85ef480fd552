#include "record_list.h"

#include "pictures.h"

#include "lists.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

RecordListModel::RecordListModel(const State& state, Kind kind, QObject* parent)
    : QAbstractListModel(parent), m_state(state), m_kind(kind)
{
}

void RecordListModel::setRows(int rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordListModel::slotAt(int row) const
{
    return m_kind == Kind::Main ? MainRowSlot(m_state, row) : WaitRowSlot(m_state, row);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int slot = slotAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return RowText(m_state, slot);
    case Qt::ToolTipRole:
        // Long titles are cut short in the row; the tip keeps them whole.
        return m_state.at(Field::Title, slot).text();
    case PictureRole:
        return RowPictureName(m_kind == Kind::Main ? MainRowPicture(m_state, slot)
                                                   : WaitRowPicture());
    case ActiveRole:
        return m_state.FocusList == (m_kind == Kind::Main ? ActiveList::Main : ActiveList::Wait);
    default:
        return {};
    }
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const
{
    const QString name = index.data(RecordListModel::PictureRole).toString();
    if (!name.isEmpty()) {
        QPixmap picture;
        if (!QPixmapCache::find(name, &picture)) {
            picture = LoadPicture(QStringLiteral(":/%1.jpg").arg(name));
            QPixmapCache::insert(name, picture);
        }
        painter->drawPixmap(option.rect.topLeft(), picture);
    }
    QRect textRect = option.rect;
    textRect.setRight(option.rect.left() + TextRight - 1);
    const bool current = option.state & QStyle::State_Selected;
    if (current) {
        // The bars are pale: only a deep veil under white text reads well.
        // The tag is left clear, so the row still shows its location.
        const bool active = index.data(RecordListModel::ActiveRole).toBool();
        const QColor veil = active ? QColor(20, 56, 140, 210) : QColor(58, 64, 80, 220);
        QRect r = option.rect;
        r.setRight(option.rect.left() + TextRight + 1);
        painter->fillRect(r, veil);
    }
    painter->setFont(option.font);
    painter->setPen(current ? QColor(Qt::white) : QColor(Qt::black));
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {354, RecordList::RowHeight};
}

RecordList::RecordList(const ::State& state, RecordListModel::Kind kind, QWidget* parent)
    : QListView(parent), m_model(new RecordListModel(state, kind, this))
{
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(12);
    setFont(f);
}

void RecordList::fill(int rows)
{
    m_silent = true;
    m_model->setRows(rows);
    m_silent = false;
}

void RecordList::setCurrentGridRow(int row)
{
    m_silent = true;
    setCurrentIndex(m_model->index(row, 0));
    m_silent = false;
}

int RecordList::currentGridRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RecordList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (!m_silent && current.isValid())
        emit userRowChanged(current.row());
}

void RecordList::mousePressEvent(QMouseEvent* e)
{
    // Let the grid move its current row first, so the press reads the row
    // that was clicked.
    QListView::mousePressEvent(e);
    emit mousePressed(e->button(), currentGridRow());
}

void RecordList::mouseReleaseEvent(QMouseEvent* e)
{
    QListView::mouseReleaseEvent(e);
    emit mouseReleased(e->button(), e->globalPosition().toPoint());
}

void RecordList::mouseDoubleClickEvent(QMouseEvent* e)
{
    QListView::mouseDoubleClickEvent(e);
    emit doubleClicked();
}

void RecordList::keyPressEvent(QKeyEvent* e)
{
    QListView::keyPressEvent(e);
    emit keyPressed(e);
}

void RecordList::keyReleaseEvent(QKeyEvent* e)
{
    QListView::keyReleaseEvent(e);
    emit keyReleased(e);
}

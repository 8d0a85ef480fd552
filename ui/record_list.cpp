/*
 * Shows the main or the waiting list of records as a one-column view over State. The model maps
 * each row to a slot through MainRowSlot or WaitRowSlot and serves the row text, the tip, the
 * picture name and the active flag by role. The delegate paints the cached row picture, a veil on
 * the current row, and the number and the title in separate columns. The view adds type-to-find
 * with a floating hint and passes mouse and key events on as signals. fill and setCurrentGridRow
 * raise m_silent, so only moves the user makes reach userRowChanged.
 */
#include "record_list.h"

#include "fit_text.h"
#include "pictures.h"

#include "lists.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

RecordListModel::RecordListModel(const State& state, Kind kind, QObject* parent)
    : QAbstractListModel(parent), m_state(state), m_kind(kind)
{
}

void RecordListModel::setRows(int rows)
{
    // A reset rather than row inserts or removals: rows are computed from State on demand, so the
    // view must drop every index it holds when the count changes.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : m_rows;
}

int RecordListModel::slotAt(int row) const
{
    return m_kind == Kind::Main ? MainRowSlot(m_state, row) : WaitRowSlot(m_state, row);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past m_rows are refused, so slotAt is only asked for rows the model has
    // announced.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int slot = slotAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Longer than any row shows: the painter cuts it with "…".
        return RowText(m_state, slot, MeasuredAtMost + 1);
    case Qt::ToolTipRole: {
        // Long titles are cut short in the row; the tip keeps them whole, up
        // to a length a tip can still show.
        const QString title = m_state.at(Field::Title, slot).text();
        if (title.size() <= ToolTipAtMost)
            return title;
        // Cutting inside a surrogate pair would leave half a character. If index 999 holds a high
        // surrogate, its low half at 1000 would be lost, so n drops to 999 and the tip is 999
        // units plus "…".
        qsizetype n = ToolTipAtMost;
        if (title.at(n - 1).isHighSurrogate())
            --n;
        return title.left(n) + u'…';
    }
    case PictureRole:
        return RowPictureName(m_kind == Kind::Main ? MainRowPicture(m_state, slot)
                                                   : WaitRowPicture());
    case ActiveRole:
        // True when State's FocusList names this view's list; the delegate then picks the blue
        // veil.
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
        // The cache key is the bare name, so rows that share a picture load it once. After an
        // eviction it is simply loaded again.
        if (!QPixmapCache::find(name, &picture)) {
            picture = LoadPicture(QStringLiteral(":/%1.jpg").arg(name));
            QPixmapCache::insert(name, picture);
        }
        painter->drawPixmap(option.rect.topLeft(), picture);
    }
    QRect textRect = option.rect;
    // An inclusive right edge: with TextRight 298 the text box covers pixels 0 to 297 from the
    // row's left.
    textRect.setRight(option.rect.left() + TextRight - 1);
    const bool current = option.state & QStyle::State_Selected;
    if (current) {
        // The bars are pale: only a deep veil under white text reads well.
        // The tag is left clear, so the row still shows its location.
        const bool active = index.data(RecordListModel::ActiveRole).toBool();
        const QColor veil = active ? QColor(20, 56, 140, 210) : QColor(58, 64, 80, 220);
        QRect r = option.rect;
        // The veil reaches TextRight + 1, two pixels past the text box.
        r.setRight(option.rect.left() + TextRight + 1);
        painter->fillRect(r, veil);
    }
    painter->setFont(option.font);
    painter->setPen(current ? QColor(Qt::white) : QColor(Qt::black));
    const QString text = index.data(Qt::DisplayRole).toString();
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
    // A negative split means the text has no number to set apart, so it is drawn whole and elided
    // at the right.
    const qsizetype split = RowTitleStart(text);
    if (split < 0) {
        painter->drawText(textRect, flags,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        return;
    }
    // The number in a column of its own, so that no number runs into its
    // title and every title starts at the same place.
    const QString number = text.left(split).trimmed();
    // Titles start where four of the widest digits end, unless this row's number with a space on
    // each side is wider; only that row's title then shifts right.
    const int titleLeft = std::max(TitleLeft(option.fontMetrics),
                                   option.fontMetrics.horizontalAdvance(u' ' + number + u' '));
    QRect numberRect = textRect;
    // The number starts one space in from the row's left edge.
    numberRect.setLeft(textRect.left() + option.fontMetrics.horizontalAdvance(u' '));
    painter->drawText(numberRect, flags, number);
    QRect titleRect = textRect;
    titleRect.setLeft(textRect.left() + titleLeft);
    // Metrics built on the painter's device measure at the resolution the text is drawn at.
    painter->drawText(titleRect, flags,
                      ElideWords(text.mid(split), QFontMetricsF(option.font, painter->device()),
                                 titleRect.width()));
}

int RowDelegate::TitleLeft(const QFontMetrics& metrics)
{
    // The widest digit times four, so no id of up to four digits runs past the column, whatever
    // its digits. For example, a space of 4, a widest digit of 7 and a period of 3 give 4*2 + 7*4
    // + 3 = 39 pixels.
    int digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, metrics.horizontalAdvance(QChar(d)));
    const int digits = 4; // ids go up to 5000
    return metrics.horizontalAdvance(u' ') * 2 + digit * digits + metrics.horizontalAdvance(u'.');
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The same size for every row, which matches setUniformItemSizes in the view. The option is
    // not read.
    return {354, RecordList::RowHeight};
}

RecordList::RecordList(const ::State& state, RecordListModel::Kind kind, QWidget* parent)
    : QListView(parent), m_model(new RecordListModel(state, kind, this))
{
    // The model is parented to this view, so it lives exactly as long as the view.
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    // With uniform sizes the view takes one row's sizeHint instead of asking every row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(12);
    setFont(f);

    // Gives m_typed the time of each key. It is started once and runs for the life of the view.
    m_clock.start();
    // Single shot and restarted on each typed key, so the search ends one keyboard interval after
    // the last key.
    m_typingEnds.setSingleShot(true);
    connect(&m_typingEnds, &QTimer::timeout, this, &RecordList::endTyping);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("TypingHint"));
    QFont hf(QStringLiteral("宋体"));
    hf.setPixelSize(12);
    m_hint->setFont(hf);
    m_hint->setMargin(2);
    // Clicks pass through the hint to the rows under it.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setAutoFillBackground(true);
    m_hint->hide();
}

void RecordList::typeToFind(char16_t c)
{
    const int interval = QApplication::keyboardInputInterval();
    // The key's time and the system's keyboard input interval go to m_typed, which decides from
    // them whether this key adds to the text typed so far. That answer, grows, is handed on to
    // TypedRow together with the current row.
    const bool grows = m_typed.add(c, m_clock.elapsed(), interval);
    const ActiveList list =
        m_model->kind() == RecordListModel::Kind::Main ? ActiveList::Main : ActiveList::Wait;
    // A negative row means nothing matched: the current row stays put, and the hint below turns
    // red.
    const int row = TypedRow(m_model->state(), list, m_typed.text(), currentGridRow(), grows);
    // A move like the arrow keys': the current record shows in the panel.
    if (row >= 0 && row != currentGridRow())
        setCurrentIndex(m_model->index(row, 0));

    m_hint->setText(row >= 0 ? QStringLiteral("查找：%1").arg(m_typed.text())
                             : QStringLiteral("查找：%1（没有找到）").arg(m_typed.text()));
    QPalette p = m_hint->palette();
    p.setColor(QPalette::Window, row >= 0 ? QColor(20, 56, 140) : QColor(150, 30, 30));
    p.setColor(QPalette::WindowText, Qt::white);
    m_hint->setPalette(p);
    m_hint->adjustSize();
    // Right of the rows, clear of the scroll bar, at the bottom unless the
    // row found is there: the user reads that row, tag and all.
    const QRect rows = viewport()->geometry();
    const QRect found = visualRect(currentIndex()).translated(rows.topLeft());
    // The hint goes in the viewport's bottom-right corner, one pixel in from each side. Each
    // coordinate is clamped at 0 when the hint is wider or taller than the viewport.
    QRect at(QPoint(std::max(0, rows.right() + 1 - m_hint->width() - 1),
                    std::max(0, rows.bottom() + 1 - m_hint->height() - 1)),
             m_hint->size());
    // If that spot would cover the row just found, the hint moves to the viewport's top and stays
    // right-aligned.
    if (at.intersects(found))
        at.moveTop(rows.top());
    m_hint->move(at.topLeft());
    m_hint->show();
    m_hint->raise();
    // Restarted on every key, so the timeout counts from the last key, not the first.
    m_typingEnds.start(interval);
}

void RecordList::endTyping()
{
    // Stopped here too, because a key such as an arrow can end the search before the timer fires.
    m_typingEnds.stop();
    m_typed.clear();
    m_hint->hide();
}

void RecordList::fill(int rows)
{
    // A model reset can move the current index. m_silent keeps that move from being reported as
    // the user's.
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
    // Only moves onto a real row are reported, so a reset that clears the current index emits
    // nothing.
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
    // The base class handles navigation first, so the search and keyPressed see the current row
    // after an arrow key has already moved it.
    QListView::keyPressEvent(e);
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Any Control, Alt or Meta held means the key is not taken as a search character. The keypad
    // flag is passed separately, so TypeToFindChar can tell keypad keys from the others.
    const char16_t typed =
        TypeToFindChar(e->text(), mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
                       mods & Qt::KeypadModifier);
    if (typed)
        typeToFind(typed);
    else if (!m_typed.text().isEmpty() && KeyEndsTyping(e->key()))
        endTyping();
    // Emitted for every key, whether or not the key went to the search.
    emit keyPressed(e);
}

void RecordList::keyReleaseEvent(QKeyEvent* e)
{
    QListView::keyReleaseEvent(e);
    emit keyReleased(e);
}

/*
 * Builds the import preview dialog: a table of the file's rows as they would be stored, a combo
 * box above each column choosing what it fills, a summary, and a sortable list of errors.
 * PreviewModel reads everything from the shared ImportPreview, and UseHeader keeps one QComboBox
 * over each of its header sections. When a box is activated, useChanged writes the new use into
 * the preview, resyncs the boxes, has the model recollect its error marks and re-signal all data,
 * then refresh updates the summary, the buttons and the error list. Picking an error scrolls the
 * table to its cell, and Append or Replace records the choice and accepts.
 */
#include "import_preview_dialog.h"

#include "spreadsheet_columns.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A cell shows this much of a long value; the tooltip has more.
constexpr int ShownCharacters = 120;
const QColor RefusedRow(0xfd, 0xe2, 0xe1);
const QColor ErrorCell(0xf6, 0xb1, 0xad);
const QColor LeftOut(0x99, 0x99, 0x99);
const QColor Unknown(0xb3, 0x5c, 0x00);

QString oneLine(QString text)
{
    // CRLF is replaced before the lone characters so that a Windows line break gives one marker,
    // not two.
    text.replace(QLatin1String("\r\n"), QStringLiteral(" ↵ "));
    text.replace(u'\n', QStringLiteral(" ↵ "));
    text.replace(u'\r', QStringLiteral(" ↵ "));
    // For example, a 130-character value shows as its first 120 characters plus '…', 121 in all; a
    // shorter value is returned whole.
    return text.size() > ShownCharacters ? text.first(ShownCharacters) + u'…' : text;
}

// Every use a column can have, in the order its choice lists them.
QList<int> choices()
{
    // Field numbers run from 1 to CsvColumns::Count, and the three ColumnUse values follow.
    // UseHeader stores each as a box item's data, so findData(use) can select it.
    QList<int> v;
    for (int field = 1; field <= CsvColumns::Count; ++field)
        v << field;
    return v << ColumnUse::Synopsis << ColumnUse::SynopsisContinued << ColumnUse::Ignore;
}

// Wide enough for the header's name, its margins and a sort arrow, in any
// style: sized to the row numbers, the first column's one-character name was
// cut on both sides under Windows.
void fitHeaderName(QTableView* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics metrics = header->fontMetrics();
    const QString name = table->model()->headerData(column, Qt::Horizontal).toString();
    // The name's advance plus twice the font height leaves room for the margins and the sort
    // arrow. The section only ever grows here; a wider one is left as it is.
    const int need = metrics.horizontalAdvance(name) + 2 * metrics.height();
    if (header->sectionSize(column) < need)
        header->resizeSection(column, need);
}

} // namespace

// The rows as they will be stored; refused rows and their bad cells marked.
class PreviewModel : public QAbstractTableModel
{
public:
    explicit PreviewModel(ImportPreview& preview, QObject* parent)
        : QAbstractTableModel(parent), m_preview(preview)
    {
        // The marks are collected here so tooltips and backgrounds are right before the first
        // paint.
        collectErrors();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The model is a flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : m_preview.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_preview.columnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Row and column are positions in the preview. Error keys instead use the sheet's row
        // number and 1-based columns, hence sheetRow(row) and column + 1 below.
        const int row = index.row(), column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return oneLine(m_preview.storedText(row, column));
        case Qt::ToolTipRole: {
            // Column 0 of a key holds reasons that concern the whole row, so a cell's tooltip
            // shows its own reasons first and then the row's.
            const QString why = m_errors.value(key(m_preview.sheetRow(row), column + 1));
            const QString rowWhy = m_errors.value(key(m_preview.sheetRow(row), 0));
            QStringList tip;
            if (!why.isEmpty())
                tip << why;
            if (!rowWhy.isEmpty())
                tip << rowWhy;
            // With no error, a tooltip appears only when the cell hides something, because the
            // value was cut or had line breaks; otherwise there is none.
            if (tip.isEmpty()) {
                const QString text = m_preview.storedText(row, column);
                return text.size() > ShownCharacters || text.contains(u'\n') ? text : QVariant();
            }
            return tip.join(u'\n');
        }
        case Qt::BackgroundRole:
            // A cell's own error colour wins over the refused-row colour.
            if (m_errors.contains(key(m_preview.sheetRow(row), column + 1)))
                return ErrorCell;
            return m_preview.refused(row) ? QVariant(RefusedRow) : QVariant();
        case Qt::ForegroundRole:
            // Every cell of an ignored column is greyed, whatever its row.
            return m_preview.use(column) == ColumnUse::Ignore ? QVariant(LeftOut) : QVariant();
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical) {
            const bool refused = m_preview.refused(section);
            switch (role) {
            case Qt::DisplayRole:
                // Rows are numbered as in the sheet, not from 0, so the numbers match what the
                // error list shows.
                return m_preview.sheetRow(section);
            case Qt::ForegroundRole:
                return refused ? QVariant(QColor(Qt::darkRed)) : QVariant();
            case Qt::ToolTipRole:
                return refused ? QStringLiteral("这一行有错误，不导入") : QVariant();
            }
            return {};
        }
        const bool unknown = m_preview.unknown(section);
        switch (role) {
        case Qt::DisplayRole: {
            const QString name = m_preview.header(section).trimmed();
            // For example, section 0 named "Title" shows ColumnLetters(1), two spaces, then the
            // name. A blank name gets a placeholder, and a long or multi-line name is flattened by
            // oneLine.
            return ColumnLetters(section + 1) + QStringLiteral("  ") +
                   (name.isEmpty() ? QStringLiteral("（无列名）") : oneLine(name));
        }
        case Qt::ForegroundRole:
            return unknown ? QVariant(Unknown) : QVariant();
        case Qt::ToolTipRole:
            return unknown ? QStringLiteral("不认得的列名：默认把它的值附加到简介，"
                                            "也可以在上方选择它填入哪一项或忽略")
                           : QVariant();
        }
        return {};
    }

    // After the uses changed: every value and mark may have.
    void changed()
    {
        // A change of use can alter any stored text, which rows are refused and which cells are
        // wrong, so the whole range is signalled rather than tracking which cells moved.
        collectErrors();
        // On an empty table index() would give invalid indexes, so no data change is sent.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        // std::max keeps the last section at 0 when there are no rows or columns.
        emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    }

private:
    // The sheet row goes above the low 20 bits and the column into them, so keys stay distinct
    // while columns stay below 1,048,576. For example, row 3, column 2 gives 3 << 20 | 2 =
    // 3145730.
    static qint64 key(int row, int column) { return (qint64(row) << 20) | column; }

    void collectErrors()
    {
        m_errors.clear();
        // Several errors on the same cell are joined with line breaks, in the order of
        // errors.shown.
        for (const ImportError& e : m_preview.checked().errors.shown) {
            QString& why = m_errors[key(e.where.row, e.where.column)];
            why += (why.isEmpty() ? QString() : QStringLiteral("\n")) + e.reason;
        }
    }

    // The model keeps a reference, so the preview must outlive it.
    ImportPreview& m_preview;
    QHash<qint64, QString> m_errors; // by row and column; column 0 the whole row
};

// The table's header with a choice above each column of what it fills.
class UseHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit UseHeader(QTableView* table) : QHeaderView(Qt::Horizontal, table)
    {
        // Sections are not clickable, so a click on a header neither selects a column nor sorts.
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The probe holds sample items so that its size hint, and so boxHeight, match a filled
        // choice.
        m_probe.addItems({QStringLiteral("存放位置"), Text::UseSynopsis});
        // The boxes are plain children of the viewport and do not follow their sections, so place
        // runs again on every resize, geometry change or horizontal scroll.
        connect(this, &QHeaderView::sectionResized, this, &UseHeader::place);
        connect(this, &QHeaderView::geometriesChanged, this, &UseHeader::place);
        connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, &UseHeader::place);
    }

    // One choice a column, each showing its use.
    void setUses(const ImportPreview& preview)
    {
        // Boxes are only ever added. Extra ones left from a wider preview are hidden by place,
        // which skips columns past count().
        while (m_boxes.size() < preview.columnCount()) {
            auto* box = new QComboBox(viewport());
            const int column = int(m_boxes.size());
            box->setObjectName(QStringLiteral("ColumnUse%1").arg(column));
            for (int use : choices())
                box->addItem(Text::ColumnUseName(use), use);
            // activated fires only on a user's pick, not when setCurrentIndex syncs the box below.
            // Each box captures its own column index.
            connect(box, &QComboBox::activated, this, [this, box, column](int item) {
                emit useChosen(column, box->itemData(item).toInt());
            });
            m_boxes << box;
        }
        for (int c = 0; c < preview.columnCount(); ++c) {
            QComboBox* box = m_boxes.at(c);
            // The box stays silent while it is synced to the preview.
            const QSignalBlocker quiet(box);
            // A use missing from choices() gives -1, which leaves the box with no current item.
            box->setCurrentIndex(box->findData(preview.use(c)));
            box->setToolTip(
                preview.unknown(c)
                    ? QStringLiteral("不认得的列名“%1”").arg(preview.header(c).trimmed())
                    : QString());
        }
        place();
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        // The header grows by boxHeight, so the boxes have a strip above the column names.
        s.setHeight(s.height() + boxHeight());
        return s;
    }

signals:
    void useChosen(int column, int use);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The top strip, boxHeight tall, is filled with the window colour behind the boxes, and
        // the section itself is drawn in the rest of the rectangle.
        painter->fillRect(rect.adjusted(0, 0, 0, boxHeight() - rect.height()), palette().window());
        QHeaderView::paintSection(painter, rect.adjusted(0, boxHeight(), 0, 0), logicalIndex);
    }

private:
    // The extra 4 px give the 2 px inset on each side that place uses.
    int boxHeight() const { return m_probe.sizeHint().height() + 4; }

    void place()
    {
        for (qsizetype c = 0; c < m_boxes.size(); ++c) {
            QComboBox* box = m_boxes.at(c);
            const int column = int(c);
            // A box whose section is hidden, or whose column is beyond the model, is hidden too.
            if (column >= count() || isSectionHidden(column)) {
                box->hide();
                continue;
            }
            // The box is inset 2 px within its section. For example, a section at x 100 and 150
            // wide gets a box at x 102 and 146 wide.
            box->setGeometry(sectionViewportPosition(column) + 2, 2, sectionSize(column) - 4,
                             boxHeight() - 4);
            box->show();
        }
    }

    // The probe has no parent and is only measured.
    QComboBox m_probe; // never shown: the height of a choice
    QList<QComboBox*> m_boxes;
};

ImportPreviewDialog::ImportPreviewDialog(ImportPreview& preview, const QString& fileName,
                                         QWidget* parent)
    : QDialog(parent), m_preview(preview), m_fileName(fileName)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(Text::ImportPreviewTitle + QStringLiteral(" — ") + fileName);
    setSizeGripEnabled(true);

    const ImportSource& source = preview.source();
    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("ImportPreviewInfo"));
    info->setWordWrap(true);
    // The label names the file and either says it is the workbook's first sheet, or gives the
    // encoding and whether a tab or a comma separates values.
    info->setText(QStringLiteral("“%1”，%2。每列上方选择它填入哪一项：认得的列名已选好，"
                                 "不认得的列默认附加到简介（“列名：值”，一行一个），也可以忽略。"
                                 "下表是各行存入碟库的样子。")
                      .arg(fileName, source.workbook ? QStringLiteral("工作簿的第一张工作表")
                                                     : QStringLiteral("%1 编码，以%2分隔")
                                                           .arg(Csv::encodingName(source.encoding),
                                                                source.separator == u'\t'
                                                                    ? QStringLiteral("制表符")
                                                                    : QStringLiteral("逗号"))));

    m_rows = new QTableView(this);
    m_rows->setObjectName(QStringLiteral("ImportPreviewRows"));
    m_model = new PreviewModel(preview, this);
    // The header is installed before the model is set, so UseHeader is already the view's header
    // when the columns arrive.
    m_header = new UseHeader(m_rows);
    m_rows->setHorizontalHeader(m_header);
    m_rows->setModel(m_model);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setWordWrap(false);
    m_rows->verticalHeader()->setDefaultSectionSize(m_rows->fontMetrics().height() + 6);
    m_rows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Size-to-contents looks at about 50 rows, so a large file does not slow the opening.
    m_header->setResizeContentsPrecision(50);
    m_header->setUses(preview);
    m_rows->resizeColumnsToContents();
    // Widths are clamped to 110–320 px. For example, a 40 px column becomes 110 and a 500 px one
    // becomes 320.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_header->resizeSection(c, std::clamp(m_header->sectionSize(c), 110, 320));
    connect(m_header, &UseHeader::useChosen, this, &ImportPreviewDialog::useChanged);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("ImportPreviewSummary"));
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setMinimumWidth(300);

    m_errorsTitle = new QLabel(this);
    m_saveErrors = new QPushButton(QStringLiteral("保存错误清单…"), this);
    m_saveErrors->setObjectName(QStringLiteral("SaveErrors"));
    m_saveErrors->setAutoDefault(false);
    connect(m_saveErrors, &QPushButton::clicked, this, &ImportPreviewDialog::saveErrors);
    // Each item's UserRole holds the raw value, such as the row number, and the proxy sorts on
    // that. So row 10 follows row 9 instead of sorting as text.
    m_errors = new QStandardItemModel(0, 4, this);
    m_errors->setHorizontalHeaderLabels(
        {QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("值"), QStringLiteral("原因")});
    m_sortedErrors = new QSortFilterProxyModel(this);
    m_sortedErrors->setSourceModel(m_errors);
    m_sortedErrors->setSortRole(Qt::UserRole);
    m_errorList = new QTableView(this);
    m_errorList->setObjectName(QStringLiteral("ImportErrors"));
    m_errorList->setModel(m_sortedErrors);
    m_errorList->setSortingEnabled(true);
    m_errorList->sortByColumn(0, Qt::AscendingOrder);
    m_errorList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_errorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_errorList->setWordWrap(false);
    m_errorList->verticalHeader()->hide();
    m_errorList->verticalHeader()->setDefaultSectionSize(m_rows->fontMetrics().height() + 6);
    m_errorList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_errorList->horizontalHeader()->setStretchLastSection(true);
    // currentRowChanged fires for keyboard moves as well as clicks, so both jump the table.
    connect(m_errorList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { showErrorRow(now); });

    auto* errorsPanel = new QWidget(this);
    auto* errorsLayout = new QVBoxLayout(errorsPanel);
    errorsLayout->setContentsMargins(0, 0, 0, 0);
    auto* errorsBar = new QHBoxLayout;
    errorsBar->addWidget(m_errorsTitle, 1);
    errorsBar->addWidget(m_saveErrors);
    errorsLayout->addLayout(errorsBar);
    errorsLayout->addWidget(m_errorList);

    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(m_summary);
    lower->addWidget(errorsPanel);
    lower->setStretchFactor(0, 1);
    lower->setStretchFactor(1, 2);
    lower->setChildrenCollapsible(false);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_rows);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    auto* buttons = new QDialogButtonBox(this);
    // Append and Replace are not tied to the box's accepted signal. Each one's own handler calls
    // finish, so the choice is set before the dialog accepts.
    m_append = buttons->addButton(QStringLiteral("追加"), QDialogButtonBox::AcceptRole);
    m_replace = buttons->addButton(QStringLiteral("替换"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_append->setObjectName(QStringLiteral("ImportAppend"));
    m_replace->setObjectName(QStringLiteral("ImportReplace"));
    cancel->setObjectName(QStringLiteral("ImportCancel"));
    connect(m_append, &QPushButton::clicked, this, [this] { finish(ImportChoice::Append); });
    connect(m_replace, &QPushButton::clicked, this, [this] { finish(ImportChoice::Replace); });
    // Cancel leaves m_choice at its default Cancel.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    // Without a parent screen a 1280×900 screen is assumed, giving 1024×720. On any screen the
    // dialog takes four fifths of it, but never less than 900×600.
    const QSize room =
        parent && parent->screen() ? parent->screen()->availableSize() : QSize(1280, 900);
    resize(std::max(900, room.width() * 4 / 5), std::max(600, room.height() * 4 / 5));
    // refresh runs last because it needs the buttons, summary and error list to exist.
    refresh();
}

void ImportPreviewDialog::useChanged(int column, int use)
{
    // The preview is updated first, since the header, the model and refresh all read the new use
    // from it.
    m_preview.setUse(column, use);
    m_header->setUses(m_preview);
    m_model->changed();
    refresh();
}

void ImportPreviewDialog::refresh()
{
    m_summary->setText(m_preview.summaryText());
    const bool can = m_preview.canImport();
    // Replace needs only canImport. Append also needs the appended result to fit.
    m_append->setEnabled(can && m_preview.outcome(ImportMode::Append).fits);
    m_replace->setEnabled(can);
    // Only an enabled Append is made the default button.
    if (m_append->isEnabled())
        m_append->setDefault(true);
    fillErrors();
}

void ImportPreviewDialog::fillErrors()
{
    const ImportErrors& errors = m_preview.checked().errors;
    m_errorsTitle->setText(errors.isEmpty()
                               ? QStringLiteral("没有错误。")
                               : QStringLiteral("%1 处错误（有错误的行不导入；点一处错误，"
                                                "上表跳到那一行）：")
                                     .arg(errors.count()));
    m_saveErrors->setEnabled(!errors.isEmpty());
    // Sorting is off while filling so the proxy does not re-sort after every setItem. Setting the
    // row count to 0 drops the old items before the new count is set.
    m_errorList->setSortingEnabled(false);
    m_errors->setRowCount(0);
    m_errors->setRowCount(int(errors.shown.size()));
    for (int i = 0; i < errors.shown.size(); ++i) {
        const ImportError& e = errors.shown.at(i);
        const Where& w = e.where;
        // An error with row 0 or column 0 is not tied to one, and that cell is left blank.
        auto* row = new QStandardItem(w.row > 0 ? QString::number(w.row) : QString());
        row->setData(w.row, Qt::UserRole);
        auto* column = new QStandardItem(
            w.column > 0
                ? ColumnLetters(w.column) +
                      (w.header.isEmpty() ? QString() : QStringLiteral("（%1）").arg(w.header))
                : QString());
        column->setData(w.column, Qt::UserRole);
        const QString value = m_preview.valueAt(w);
        auto* shown = new QStandardItem(oneLine(value));
        shown->setData(value, Qt::UserRole);
        auto* reason = new QStandardItem(e.reason);
        reason->setData(e.reason, Qt::UserRole);
        reason->setToolTip(e.reason);
        m_errors->setItem(i, 0, row);
        m_errors->setItem(i, 1, column);
        m_errors->setItem(i, 2, shown);
        m_errors->setItem(i, 3, reason);
    }
    m_errorList->setSortingEnabled(true);
    m_errorList->resizeColumnToContents(0);
    m_errorList->resizeColumnToContents(1);
    // The value column is capped at 200 px, and the reason column stretches over what is left.
    m_errorList->setColumnWidth(2, std::min(m_errorList->columnWidth(2), 200));
    for (int column = 0; column < 3; ++column)
        fitHeaderName(m_errorList, column);
}

void ImportPreviewDialog::showErrorRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The list may be sorted in any order, so the proxy index is mapped back to the error model's
    // row.
    const QModelIndex at = m_sortedErrors->mapToSource(index);
    // The sheet row becomes a preview row. A negative result means the row is not in the table,
    // such as a row-0 error, and then nothing moves.
    const int row =
        m_preview.rowOfSheetRow(m_errors->item(at.row(), 0)->data(Qt::UserRole).toInt());
    if (row < 0)
        return;
    // Error columns are 1-based, with 0 meaning the whole row. So 0 gives max(0, -1) = column 0,
    // and a column past the table is clamped to the last.
    const int column = std::max(0, m_errors->item(at.row(), 1)->data(Qt::UserRole).toInt() - 1);
    const QModelIndex cell = m_model->index(row, std::min(column, m_model->columnCount() - 1));
    m_rows->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    m_rows->setCurrentIndex(cell);
}

void ImportPreviewDialog::saveErrors()
{
    QFileDialog dialog(this, Text::SaveErrorsTitle, m_errorsFolder);
    dialog.setObjectName(QStringLiteral("SaveErrorsDialog"));
    // A Qt-drawn dialog, so a test's runner can find and answer it.
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("CSV (UTF-8 带 BOM) (*.csv)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // The suggestion keeps the imported file's complete base name. For example, "a.b.csv" gives
    // "a.b" followed by the suffix.
    dialog.selectFile(QFileInfo(m_fileName).completeBaseName() + QStringLiteral("-错误清单.csv"));
    if (m_run(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The folder is kept for the next save even if this one fails.
    m_errorsFolder = QFileInfo(path).absolutePath();
    QString why;
    // On failure, SaveImportErrors fills `why`, which the warning shows with the path in native
    // separators.
    if (!SaveImportErrors(m_preview, path, &why))
        QMessageBox::warning(
            this, Text::SaveErrorsTitle,
            QStringLiteral("错误清单没有保存到“%1”：%2").arg(QDir::toNativeSeparators(path), why));
}

void ImportPreviewDialog::finish(ImportChoice choice)
{
    // The choice is stored before accept(), so choice() holds it when exec() returns.
    m_choice = choice;
    accept();
}

#include "import_preview_dialog.moc"

// Through libxlsxwriter, which writes only to a named file: the workbook is
// made in a private temporary folder and its bytes taken from there, so that
// the target is replaced in one step like every file this program writes.
#include "workbook_writer.h"

#include "catalogue_file.h"
#include "workbook_parts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Workbook {
namespace {

// Columns as wide as a hanzi is counted two: the standard font's digit is
// about half of one.
int shownWidth(QStringView line)
{
    int width = 0;
    for (const QChar c : line)
        width += c.unicode() >= 0x1100 && !c.isLowSurrogate() ? 2 : 1;
    return width;
}

int widestLine(QStringView text)
{
    int widest = 0;
    for (const QStringView line : text.split(u'\n'))
        widest = std::max(widest, shownWidth(line));
    return widest;
}

QString oneLineEnd(QString text)
{
    // A cell breaks its lines at LF alone, as Alt+Enter makes them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Sheet names may not hold []:*?/\ nor pass 31 characters.
QString sheetNameOf(const QString& wanted)
{
    QString name;
    for (const QChar c : wanted)
        if (!QStringView(u"[]:*?/\\").contains(c) && c >= u' ')
            name += c;
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = name.startsWith(u'\'') ? name.sliced(1) : name.chopped(1);
    name.truncate(31);
    if (name.size() == 31 && name.back().isHighSurrogate())
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool isShownNumber(const QString& text, double* value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && Parts::generalNumber(*value) == text;
}

// The library opens its files by narrow names, which on Windows are in the
// system's code page. A folder named outside it (a Chinese user name on a
// Windows set to English) is taken by its short name, which is plain ASCII
// wherever the disk keeps short names.
QByteArray narrowName(const QString& path)
{
    const QByteArray narrow = QFile::encodeName(path);
#ifdef Q_OS_WIN
    if (QFile::decodeName(narrow) != path) {
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const DWORD size = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
        std::wstring shortName(size, L'\0');
        const DWORD n = size ? ::GetShortPathNameW(wide.c_str(), shortName.data(), size) : 0;
        if (n > 0 && n < size)
            return QFile::encodeName(QString::fromWCharArray(shortName.data(), int(n)));
    }
#endif
    return narrow;
}

QString failure(lxw_error error)
{
    return QStringLiteral("无法生成 Excel 工作簿：%1").arg(QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

bool toXlsx(const QList<Column>& columns, const QList<QStringList>& rows, const QString& sheetName,
            QByteArray* bytes, QString* error)
{
    if (rows.size() + 1 > LXW_ROW_MAX) {
        *error = QStringLiteral("超过 Excel 一张表能放的 %1 行").arg(LXW_ROW_MAX);
        return false;
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].size() > MaxCellText) {
                *error = QStringLiteral("第 %1 行第 %2 列有 %3 个字符，超过 Excel 一格能放的 %4 个")
                             .arg(r + 2)
                             .arg(c + 1)
                             .arg(rows[r][c].size())
                             .arg(MaxCellText);
                return false;
            }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("无法生成 Excel 工作簿：%1").arg(folder.errorString());
        return false;
    }
    const QString path = folder.filePath(QStringLiteral("workbook.xlsx"));
    // Its own temporary files go there too: else to TMP by a narrow name, or
    // to the current folder.
    QByteArray where = narrowName(folder.path());
    lxw_workbook_options options = {};
    options.tmpdir = where.data();
    lxw_workbook* book =
        workbook_new_opt((where + '/' + QByteArrayLiteral("workbook.xlsx")).constData(), &options);
    if (!book) {
        *error = failure(LXW_ERROR_CREATING_XLSX_FILE);
        return false;
    }
    lxw_worksheet* sheet =
        workbook_add_worksheet(book, sheetNameOf(sheetName).toUtf8().constData());
    if (!sheet) // a name the library refuses: its own "Sheet1" then
        sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
    // Text cells say they are text, so that the sheet keeps an edited "0017".
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* wrapped = workbook_add_format(book);
    format_set_num_format(wrapped, "@");
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(wrapped);
    lxw_format* number = workbook_add_format(book);
    format_set_align(number, LXW_ALIGN_VERTICAL_TOP);

    lxw_error failed = LXW_NO_ERROR;
    auto check = [&failed](lxw_error e) {
        if (failed == LXW_NO_ERROR)
            failed = e;
    };
    QList<int> widths(columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c) {
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].header.toUtf8().constData(),
                                     header));
        widths[c] = widestLine(columns[c].header) + 2;
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            if (c < widths.size() && columns[c].width == 0)
                widths[c] = std::max(widths[c], std::min(widestLine(rows[r][c]) + 2, MaxAutoWidth));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns[c].width > 0)
            widths[c] = columns[c].width;
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr));
    }
    for (qsizetype r = 0; r < rows.size() && failed == LXW_NO_ERROR; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString cell = oneLineEnd(rows[r][c]);
            if (cell.isEmpty())
                continue;
            double value = 0;
            const bool asNumber = c < columns.size() && columns[c].number;
            if (asNumber && isShownNumber(cell, &value)) {
                check(worksheet_write_number(sheet, row, lxw_col_t(c), value, number));
                continue;
            }
            const int width = c < widths.size() ? widths[c] : 8;
            const bool wrap = cell.contains(u'\n') || widestLine(cell) > width;
            check(worksheet_write_string(sheet, row, lxw_col_t(c), cell.toUtf8().constData(),
                                         wrap ? wrapped : text));
        }
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // Closing writes the file and frees the workbook whatever went wrong.
    const lxw_error closed = workbook_close(book);
    check(closed);
    if (failed != LXW_NO_ERROR) {
        *error = failure(failed);
        return false;
    }
    QFile made(path);
    if (!made.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法生成 Excel 工作簿：%1").arg(made.errorString());
        return false;
    }
    *bytes = made.readAll();
    return true;
}

bool writeXlsx(const QString& path, const QList<Column>& columns, const QList<QStringList>& rows,
               const QString& sheetName, CatalogueWriter& writer, QString* error)
{
    QByteArray bytes;
    if (!toXlsx(columns, rows, sheetName, &bytes, error))
        return false;
    if (writer.replaceFile(path, bytes))
        return true;
    *error = writer.errorString();
    return false;
}

} // namespace Workbook

// A synopsis may hold twice what a cell takes. Refusing the whole workbook
// for one such record would cost the user every other record's sheet, and
// cutting it would lose text; so the rest goes on in a continuation column,
// which keeps every character, tells itself by its header, and leaves the
// CSV's columns where the CSV has them.
#include "export_workbook.h"

#include "spreadsheet_columns.h"

#ifdef MIRELDA_WORKBOOKS
#include "workbook_writer.h"
#endif

namespace Export {

#ifdef MIRELDA_WORKBOOKS

namespace {

constexpr int Columns = ::CsvColumns::Count;

// Pieces a cell takes, cut neither inside a character beyond the basic plane
// nor between the CR and LF of a line end, which the cell makes one LF.
QStringList cellPieces(const QString& text)
{
    QStringList out;
    qsizetype at = 0;
    while (text.size() - at > Workbook::MaxCellText) {
        qsizetype cut = at + Workbook::MaxCellText;
        if (text[cut - 1].isHighSurrogate() || (text[cut - 1] == u'\r' && text[cut] == u'\n'))
            --cut;
        out << text.sliced(at, cut - at);
        at = cut;
    }
    out << text.sliced(at);
    return out;
}

} // namespace

bool ToXlsx(const State& s, QByteArray* bytes, QString* error, QList<SplitValue>* split)
{
    struct Rest
    {
        qsizetype row;
        int column;
        QStringList pieces;
    };
    QList<QStringList> rows;
    rows.reserve(s.RecCount);
    QList<Rest> rests;
    QList<int> continuations(Columns, 0);
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        QStringList row;
        row.reserve(Columns);
        for (int c = 0; c < Columns; ++c) {
            const QString text = s.at(Field::Title + c, slot).text();
            if (text.size() <= Workbook::MaxCellText) {
                row << text;
                continue;
            }
            QStringList pieces = cellPieces(text);
            row << pieces.takeFirst();
            continuations[c] = std::max(continuations[c], int(pieces.size()));
            if (split)
                split->append({slot, int(rows.size()) + 2, Field::Title + c, text.size()});
            rests.append({rows.size(), c, std::move(pieces)});
        }
        rows << row;
    }

    QList<Workbook::Column> columns;
    QList<int> firstContinuation(Columns, 0);
    for (int c = 0; c < Columns; ++c)
        columns.append({::CsvColumns::Chinese().at(c), Field::Title + c == Field::Discs, 0});
    for (int c = 0; c < Columns; ++c) {
        firstContinuation[c] = int(columns.size());
        for (int n = 1; n <= continuations[c]; ++n)
            columns.append({::CsvColumns::continuationName(Field::Title + c, n), false, 0});
    }
    for (const Rest& rest : rests) {
        QStringList& row = rows[rest.row];
        const int from = firstContinuation[rest.column];
        if (row.size() < from + rest.pieces.size())
            row.resize(from + rest.pieces.size());
        for (qsizetype i = 0; i < rest.pieces.size(); ++i)
            row[from + i] = rest.pieces[i];
    }
    return Workbook::toXlsx(columns, rows, QStringLiteral("碟库"), bytes, error);
}

#else

bool ToXlsx(const State&, QByteArray*, QString* error, QList<SplitValue>*)
{
    *error = QStringLiteral("这一版的 Mirelda 不能写 Excel 工作簿，请导出为 CSV");
    return false;
}

#endif

} // namespace Export

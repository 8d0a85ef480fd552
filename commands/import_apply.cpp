#include "import.h"

#include "catalogue_file.h"
#include "open_catalogue.h"

#include <QSet>

namespace {

// What makes two records the same title on the same shelf.
QString duplicateKey(const Cell& title, const Cell& media, const Cell& discNo)
{
    return title.text() + QChar(0x1F) + media.text() + QChar(0x1F) + discNo.text();
}

QString duplicateKey(const std::array<Cell, State::Fields>& f)
{
    return duplicateKey(f[Field::Title], f[Field::Media], f[Field::DiscNo]);
}

// Whether the records are the table's own, field for field as the file
// keeps them.
bool sameRecords(const State& s, const QList<const ImportRecord*>& records)
{
    if (records.size() != s.RecCount)
        return false;
    for (int slot = 1; slot <= s.RecCount; ++slot)
        for (int field = Field::Title; field <= Field::Waiting; ++field)
            if (!(s.at(field, slot) == records.at(slot - 1)->fields[field]))
                return false;
    return true;
}

// The records of the file an import puts in, in file order.
QList<const ImportRecord*> selected(const State& s, const CheckedCsv& checked, ImportMode mode,
                                    bool keepDuplicates, int* skipped)
{
    QList<const ImportRecord*> taken;
    taken.reserve(checked.records.size());
    *skipped = 0;
    if (mode == ImportMode::Append && !keepDuplicates) {
        QSet<QString> seen;
        seen.reserve(s.RecCount + checked.records.size());
        for (int slot = 1; slot <= s.RecCount; ++slot)
            seen.insert(duplicateKey(s.at(Field::Title, slot), s.at(Field::Media, slot),
                                     s.at(Field::DiscNo, slot)));
        for (const ImportRecord& rec : checked.records) {
            const QString key = duplicateKey(rec.fields);
            if (seen.contains(key)) {
                ++*skipped;
                continue;
            }
            seen.insert(key);
            taken.append(&rec);
        }
    } else {
        for (const ImportRecord& rec : checked.records)
            taken.append(&rec);
    }
    return taken;
}

} // namespace

ImportCount CountImport(const State& s, const CheckedCsv& checked, ImportMode mode,
                        bool keepDuplicates)
{
    ImportCount out;
    out.added = int(selected(s, checked, mode, keepDuplicates, &out.skippedDuplicates).size());
    return out;
}

QString ImportSummary::text() const
{
    QStringList lines;
    lines << (mode == ImportMode::Replace
                  ? QStringLiteral("导入 %1 条记录，取代了原有的全部记录，碟库现有 %2 条。")
                  : QStringLiteral("导入 %1 条记录，碟库现有 %2 条。"))
                 .arg(added)
                 .arg(total);
    if (unchanged)
        lines << QStringLiteral("碟库未改动。");
    if (skippedDuplicates > 0)
        lines << QStringLiteral("跳过 %1 条重复记录（片名、载体、碟号都与碟库中或文件中前面的"
                                "记录相同）。")
                     .arg(skippedDuplicates);
    if (blankRows > 0)
        lines << QStringLiteral("跳过 %1 个空行。").arg(blankRows);
    if (quotesChanged > 0)
        lines << QStringLiteral("%1 个值中的双引号（\"）改成了单引号（'），与编辑窗口的做法相同。")
                     .arg(quotesChanged);
    if (refusedRows > 0)
        lines << QStringLiteral("%1 行有错误，未导入。").arg(refusedRows);
    if (workbook)
        lines << QStringLiteral("文件是工作簿，读的是第一张工作表。");
    else
        lines << QStringLiteral("文件编码：%1（%2）。")
                     .arg(Csv::encodingName(encoding),
                          encodingFound ? QStringLiteral("自动识别") : QStringLiteral("指定"));
    return lines.join(u'\n');
}

bool ApplyImport(State& s, const CheckedCsv& checked, ImportMode mode, bool keepDuplicates,
                 ImportSummary* summary, ImportError* error)
{
    if (!checked.ok()) {
        *error = ImportError();
        error->reason = QStringLiteral("文件中有 %1 处错误，未导入").arg(checked.errors.count());
        return false;
    }
    int skipped = 0;
    const QList<const ImportRecord*> taken = selected(s, checked, mode, keepDuplicates, &skipped);

    const int base = mode == ImportMode::Append ? s.RecCount : 0;
    if (base + taken.size() > State::MaxRecords) {
        const Where row{taken.at(State::MaxRecords - base)->row, 0};
        *error = {QString(), row,
                  mode == ImportMode::Append
                      ? QStringLiteral("记录太多：碟库最多 %1 条，已有 %2 条，从这一行起放不下")
                            .arg(State::MaxRecords)
                            .arg(base)
                      : QStringLiteral("记录太多：碟库最多 %1 条，从这一行起放不下")
                            .arg(State::MaxRecords)};
        return false;
    }

    const bool unchanged = mode == ImportMode::Append ? taken.isEmpty() : sameRecords(s, taken);
    if (mode == ImportMode::Replace && !unchanged) {
        for (auto& column : s.AnimeData)
            column.fill(Cell(0));
        s.RecCount = 0;
    }
    const int first = s.RecCount + 1;
    if (!unchanged) {
        for (const ImportRecord* rec : taken) {
            const int slot = ++s.RecCount;
            for (int field = 1; field < State::Fields; ++field)
                s.at(field, slot) = rec->fields[field];
            s.at(Field::Id, slot) = Cell(slot);
        }
        ++s.Changes;
    }

    if (summary) {
        *summary = ImportSummary();
        summary->mode = mode;
        summary->added = int(taken.size());
        summary->skippedDuplicates = skipped;
        summary->blankRows = checked.blankRows;
        summary->quotesChanged = checked.quotesChanged;
        summary->workbook = checked.workbook;
        summary->encoding = checked.encoding;
        summary->encodingFound = checked.encodingFound;
        summary->firstSlot = taken.isEmpty() || unchanged ? 0 : first;
        summary->total = s.RecCount;
        summary->unchanged = unchanged;
    }
    return true;
}

bool ImportCsvFile(const ImportRequest& request, CatalogueWriter& writer, ImportErrors* errors,
                   ImportSummary* summary)
{
    const QString cataloguePath = CataloguePath(request.catalogueDir);
    // Its lock is held until the import has saved.
    OpenedCatalogue opened =
        OpenCatalogue(cataloguePath,
                      request.mode == ImportMode::Append ? OpenPurpose::Add : OpenPurpose::Replace);
    if (!opened.ok()) {
        errors->add({cataloguePath, {}, opened.why});
        return false;
    }

    const CheckedCsv checked = CheckCsvFile(request.csvPath, request.rules);
    if (!checked.ok()) {
        *errors = checked.errors;
        return false;
    }

    const std::unique_ptr<State> s = std::move(opened.table);
    const bool whole = opened.whole; // the records in memory are the file's

    ImportError error;
    ImportSummary done;
    if (!ApplyImport(*s, checked, request.mode, request.keepDuplicates, &done, &error)) {
        error.file = request.csvPath;
        errors->add(error);
        return false;
    }
    // A new catalogue, or one that did not read whole, is written all the same.
    done.unchanged = done.unchanged && whole;
    if (summary)
        *summary = done;
    if (done.unchanged)
        return true;
    QString why;
    if (!SaveCatalogueFiles(request.catalogueDir, *s, request.date, writer, &why)) {
        errors->add({cataloguePath,
                     {},
                     QStringLiteral("写文件失败，碟库与 Backup.txt 均未改动。请关闭磁盘写保护或"
                                    "去掉文件只读属性。（%1）")
                         .arg(why)});
        return false;
    }
    return true;
}

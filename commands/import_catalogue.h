#pragma once

#include "command_screens.h"
#include "csv_import.h"
#include "state.h"

// The window's import of a spreadsheet's CSV into the catalogue in memory.
// The file "Anime.ini" is the save's business, as after any other command.

// The one place an import changes the catalogue in memory: puts the checked
// records in (duplicates skipped when appending) as one undo step named after
// `name` (the file's name), and refreshes the lists with the view
// re-evaluated. False, with nothing changed and no step, as ApplyImport.
bool ImportIntoCatalogue(State& s, const Screens& screen, const CheckedCsv& checked,
                         ImportMode mode, const QString& name, ImportSummary* summary,
                         ImportError* error);

// Reads and checks the file by the importer's rules. Errors: one box lists
// them all and nothing changes. Otherwise asks whether to append or replace
// (a replace asked once more, naming the records it removes), imports and
// says what it did. True when the import was made.
bool ImportFromFile(State& s, const Screens& screen, const QString& path);

namespace Text {
inline const QString ImportTitle = QStringLiteral("导入碟库");
inline const QString ImportModeTitle = QStringLiteral("导入方式");
inline const QString ReplaceTitle = QStringLiteral("替换确认");
// "“名单.csv”中读到 3 条记录。……"
QString ImportModeQuestion(const QString& path, int records, int catalogueRecords);
// "替换将删除碟库中现有的 12 条记录……"
QString ReplaceQuestion(int removed, const QString& path, int records);
// "“名单.csv”中有 3 处错误，……" and the first errors.
QString ImportErrorsText(const QString& path, const ImportErrors& errors);
// Every error, a line each, without the file's name.
QString ImportErrorsDetail(const ImportErrors& errors);
} // namespace Text

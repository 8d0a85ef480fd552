/*
 * Builds the --help text from a fixed bilingual usage template with one placeholder. That
 * placeholder is filled with the column names an import accepts, one line per field. Each field's
 * first accepted name is shown as its main name and the rest follow in brackets as synonyms.
 */
#include "cli_help.h"

#include "spreadsheet_columns.h"

#include <QStringList>

namespace {

// A raw string, decoded with fromUtf8 in HelpText. Its only placeholder is %1. QString::arg fills
// every %1, and only the lowest-numbered placeholder, so new text added here must not contain a
// percent sign followed by a digit. The exit statuses listed at the end match the values of
// Cli::Exit.
const char Usage[] = R"(用法 / Usage:
  mirelda                      打开碟库窗口 / open the catalogue window
  mirelda export [--format csv|xlsx|html|json] [--encoding utf-8|gb18030]
                 [--output FILE] [CATALOGUE]
      导出碟库：csv 供电子表格，xlsx 为 Excel 工作簿（碟号等保持文本，如 0017），html 为
      可打印的碟架清单，json 供脚本；默认写到标准输出（xlsx 不写到终端，请用 --output
      或重定向到文件）
      export the catalogue: csv for spreadsheets, xlsx an Excel workbook (codes
      such as 0017 kept as text), html a printable shelf list, json for scripts;
      standard output unless --output is given (xlsx never to a terminal)
  mirelda import [--mode append|replace] [--keep-duplicates] [--encoding ENC]
                 [--unknown-columns refuse|ignore|synopsis] [--max-errors N]
                 FILE [CATALOGUE]
      从 CSV、电子表格的“Unicode 文本”或工作簿（.xlsx、.ods 的第一张工作表）导入记录
      （按列名找列），先备份到 Backup.txt
      再保存；有错则列出错误的行与列（如“第 7 行 C 列（存放位置）”，行号与电子表格中的
      一致，首行为第 1 行），什么都不写。追加时跳过片名、载体、碟号都相同的记录
      import records from a CSV file, a spreadsheet's Unicode text or a
      workbook's first sheet (.xlsx, .ods; columns found by name), saved after a backup to Backup.txt; wrong values are
      listed by row and column as the spreadsheet shows them (the header is
      row 1) and nothing is written. An append skips records whose title,
      media and disc number are already there
  mirelda check [--strict] [CATALOGUE]
      检查碟库文件：记录数与编码，读不出时出错的位置、原因和损坏处之前能读出的记录数，
      以及可疑之处（警告），如不在可选范围内的值、重复的片名、不是文件编码的字节
      check a catalogue file: its record count and encoding, where and why it
      fails to read and how many records repair can get back, and what looks
      wrong (warnings): values outside the fixed sets, repeated titles, bytes
      that are no characters of its encoding
  mirelda repair [CATALOGUE]
      修复损坏的碟库：把损坏处之前能读出的记录写成新的 Anime.ini，
      损坏的文件改名保留为 Anime.ini.damaged-日期-时间，Backup.txt 不变
      repair a damaged catalogue: the records before the damage become the new
      Anime.ini, the damaged file is kept as Anime.ini.damaged-<date>-<time>
  mirelda repair [--append] FILE [CATALOGUE]
      从另一个文件（如 Anime.ini.damaged-…、Backup.txt）取回能读出的记录：写成新的
      Anime.ini，现在的碟库先改名保留为 Anime.ini.before-repair-日期-时间；--append 则
      加入现在的碟库（跳过已有的记录，先备份到 Backup.txt）。CATALOGUE 默认为 FILE 旁的
      Anime.ini
      take the readable records of another file (a damaged copy, a backup): they
      become Anime.ini, the current one kept as Anime.ini.before-repair-<date>-<time>;
      with --append they are added to it (records it has are skipped, backup first).
      CATALOGUE defaults to the Anime.ini beside FILE

CATALOGUE 为 Anime.ini 或其所在文件夹，默认为当前文件夹的 Anime.ini。
CATALOGUE is "Anime.ini" or its folder; ./Anime.ini by default.

选项 / Options:
  --format csv|xlsx|html|json  导出格式，默认 csv / export format, csv by default
  --encoding ENC               export：utf-8（默认，带 BOM）或 gb18030；
                               import：auto（默认，自动识别）、utf-8、gb18030、utf-16、
                               utf-16le 或 utf-16be
                               export: utf-8 (default, with BOM) or gb18030; import:
                               auto (default: found from the file), utf-8, gb18030, utf-16...
  --output FILE                导出到文件 / write the export to FILE
  --mode append|replace        追加到碟库（默认）或取代全部记录 / append (default) or replace all records
  --keep-duplicates            追加时重复的记录也导入 / append duplicates as well
  --unknown-columns refuse|ignore|synopsis
                               import 遇到不认得的列名：refuse（默认）报错，什么都不导入；
                               ignore 略去这些列；synopsis 把每个非空的值以“列名：值”
                               一行一个附加在简介之后
                               columns whose names import does not know: refuse (default)
                               is an error and nothing is imported; ignore leaves them
                               out; synopsis appends each non-empty value to the synopsis
                               as "name：value", a line each
  --max-errors N               import 最多列出 N 处错误，默认 100，0 为全部列出 /
                               list at most N errors, 100 by default, 0 for all
  --strict                     check 有警告时也以 1 退出 / check exits 1 on warnings too
  --append                     repair FILE 时加入现在的碟库 / repair FILE adds to the catalogue
  -h, --help                   显示本帮助 / show this help
  -v, --version                显示版本 / show the version

导入时认得的列名（括号中为同义的列名，不分大小写）/ Column names an import takes
(synonyms in brackets, any letter case):
  %1

退出状态 / Exit status: 0 成功 / success, 1 文件损坏或内容有误 / damaged or invalid input,
  2 用法错误 / usage error
)";

} // namespace

QString HelpText()
{
    QString columns;
    // Fields are numbered from 1 up to and including CsvColumns::Count.
    for (int field = 1; field <= CsvColumns::Count; ++field) {
        QStringList names = CsvColumns::acceptedNames(field);
        // takeFirst needs at least one accepted name per field. The first name is removed so that
        // only synonyms remain; for example, names {A, B, C} produce the line "  A（B、C）".
        const QString first = names.takeFirst();
        columns += QStringLiteral("  %1（%2）\n").arg(first, names.join(u'、'));
    }
    // trimmed drops the first line's two leading spaces and the last newline, because the template
    // already indents %1 and ends that line itself.
    return QString::fromUtf8(Usage).arg(columns.trimmed());
}

#pragma once

#include "code_page_widths.h"
#include "field_rules.h"
#include "file_base.h"
#include "record_table.h"
#include "table_history.h"

#include <array>
#include <cstddef>
#include <memory>

class CatalogueReadAhead;

// What the main list shows: nothing, a location filter, all records, or the
// result of one of the four searches.
enum class View : int {
    None = 0,
    A = 1, // the location filters A to D, switched by F1..F4
    B = 2,
    C = 3,
    D = 4,
    All = 5,
    FindTitle = 6,
    FindText = 7,
    FindDiscEqual = 8,
    FindDiscMore = 9
};
// A location filter k (1 A .. 4 D, 5 all records) as a view.
inline constexpr View FilterView(int k)
{
    return View(k);
}

// The list the user works in: neither, the main list or the waiting list.
enum class ActiveList : int { None = 0, Main = 1, Wait = 2 };

// The whole shared state of the program. main owns one instance; every
// operation takes it by reference, and each test makes a fresh one.
struct State : RecordTable
{
    // Counts the changes to the table since the start; the recovery file
    // follows it. Every command that changes a record adds one.
    quint64 Changes = 0;
    // The steps that changed the table, for undo and redo.
    TableHistory History;
    std::array<Cell, Fields> ClipData;

    std::array<int, Slots> ListIndex{};
    int ListCount = 0;
    int ListRow = 0;
    std::array<int, Slots> WaitIndex{};
    int WaitCount = 0;
    int WaitRow = 0;

    // What the main list shows (ViewMode).
    View ViewMode = View::None;
    int EditRec = 0;
    int EditFlag = 0;
    int SplashMode = 0;
    int SkinNo = 0;
    int FindOpen = 0;
    // The list whose current record the panel shows and the keys act on.
    ActiveList FocusList = ActiveList::None;

    QString FindMsgValue;
    QString FindDiscValue;
    int FindMatch = 0;
    // The find window's own state: its search mode and disc spinner.
    int FindMode = 0;
    int DiscPosition = FieldRules::PositionOfDiscs(0);

    int SynStart = 0;
    int SynShown = 0;

    // The folder of "Anime.ini" and "Backup.txt"; main passes the current one.
    // Synopsis widths, learnt a character at a time.
    CodePageWidths Widths;

    QString DataDir = QStringLiteral(".");
    Cell FileHeader;
    // The "Anime.ini" bytes the table was loaded from.
    FileBase LoadedBase;
    // The next save leaves "Backup.txt" as it is (see BackupStep::KeepOld).
    bool KeepBackup = false;
    // The catalogue being read while the splash window is up; the load takes it.
    std::shared_ptr<CatalogueReadAhead> ReadAhead;

    // The record table is large; keep it off the stack.
    static std::unique_ptr<State> create() { return std::make_unique<State>(); }
    // A new table is written whole as it is built: on huge pages where the
    // system has them, one page fault instead of one per 4 KiB.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

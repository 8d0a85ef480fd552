#pragma once

#include "command_screens.h"
#include "state.h"

// Start, hand-over and end of the program, and the catalogue's load and save
// around them.

class CatalogueWriter;

// Start of the program: shows the splash window in load mode, unless another
// running program has the catalogue open.
void Main(State& s, const Screens& screen);
// The splash window of the start is on the screen: the catalogue is read while
// it waits for its tick. Nothing once the load has begun.
void ReadAheadWhileSplashWaits(State& s);
// The splash window's single timer tick.
void Form0Load(State& s, const Screens& screen);
// Three-way exit question of the drawer's end button and Esc on the main list.
void AskExit(State& s, const Screens& screen);
// The question asked when the main window is closed. The window closes
// whatever the answer; on No the program has already ended.
void UnloadQuestion(State& s, const Screens& screen);

// Reads the catalogue and hands over to the main window, or ends the program.
void LoadDatabase(State& s, const Screens& screen);
void LoadDatabase(State& s, const Screens& screen, CatalogueWriter& writer);
// Backs up and writes the catalogue, then ends the program; on failure tells
// the user and returns to the main window, with both files as they were.
void SaveDatabase(State& s, const Screens& screen);
void SaveDatabase(State& s, const Screens& screen, CatalogueWriter& writer);

namespace Text {
inline const QString AskExitText = QStringLiteral("结束前是否保存当前资料库？");
inline const QString UnloadText = QStringLiteral("是否保存当前资料库？");
inline const QString SaveTitle = QStringLiteral("保存提示");
inline const QString ReadErrorText = QStringLiteral("读取资料时发生错误，是否要初始化数据库？");
inline const QString ReadErrorTitle = QStringLiteral("数据文件异常");
inline const QString WriteFailText =
    QStringLiteral("写文件失败，请关闭磁盘写保护或去掉文件只读属性。");
inline const QString WriteFailTitle = QStringLiteral("输出异常");
inline const QString KeepCopyFailText =
    QStringLiteral("无法把损坏的数据文件改名保留，数据文件未作改动，程序将结束。");
inline const QString ReinitFailText =
    QStringLiteral("无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。");
inline const QString TooManyText =
    QStringLiteral("数据文件中的记录超过5000条，只读入了前5000条。保存时只会保存这5000条。");
inline const QString TooManyTitle = QStringLiteral("记录过多");
inline const QString DamagedBytesText =
    QStringLiteral("数据文件是 UTF-8 编码，其中有 %1 处字节不是 UTF-8 字符，显示为“\uFFFD”。保存时"
                   "整个文件写回 GBK，这些字节无法复原；保存前原文件会先复制到 Backup.txt。"
                   "用 mirelda check 可以查看它们的位置。");
} // namespace Text

#pragma once

#include "command_screens.h"
#include "import_preview.h"
#include "state.h"

#include <QObject>

#include <functional>

class QDialog;
class QMenu;
class QPrinter;
class QWidget;

// Import, export and print from the main window: the last three items of its
// popup menu, their keys (Ctrl+I, Ctrl+E, Ctrl+P wherever the focus is in the
// window) and the dialogs they open.
class ImportExportPrint : public QObject, public ImportPreviewScreen
{
    Q_OBJECT
public:
    // Appends the items to `menu` and their keys to `window`.
    ImportExportPrint(State& state, Screens screen, QWidget* window, QMenu* menu);

    void Import();
    void Export();
    void Print();

    // Runs a dialog modally and answers its result; the default is exec().
    // Tests replace it to look at the real dialog and answer for the user.
    using DialogRunner = std::function<int(QDialog* dialog)>;
    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

    ImportChoice choose(ImportPreview& preview) override;

private:
    // Lays the list out and prints it, with a progress dialog over `over`
    // when it takes a while.
    void printTo(QPrinter* printer, QWidget* over);

    State& m_state;
    Screens m_screen;
    QWidget* m_window;
    DialogRunner m_run;
    // Where the last file was chosen, for the next dialog of the session:
    // the program keeps no settings.
    QString m_importFolder;
    QString m_exportFolder;
    QString m_errorsFolder;
    QString m_importName; // the file being imported
};

namespace Text {
inline const QString PrintTitle = QStringLiteral("打印碟片清单");
inline const QString ExportDefaultName = QStringLiteral("碟库.csv");
} // namespace Text

/*
 * Adds import, export and print items to a menu, each also a shortcut for the whole window, and
 * runs the file dialogs and print preview behind them. Every dialog is run through m_run, which by
 * default calls exec() and is also passed to the import preview dialog. The last folder used for
 * export, import and error files is remembered for the next dialog; the first dialog starts in the
 * data directory. The work itself goes to ExportToFile, ImportFromFile, which is handed this
 * object so that choose can show a preview, and ShelfPrint.
 */
#include "import_export_print.h"

#include "catalogue_file.h"
#include "export_catalogue.h"
#include "import.h"
#include "import_preview_dialog.h"
#include "shelf_print.h"
#include "shortcuts.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QTreeView>

namespace {

// Room for the file list's size, type and date columns.
constexpr QSize FileDialogSize(760, 480);

// The export dialog's filters, in the order of ExportFormat.
const QStringList& ExportFilters()
{
    // Position matters: a filter's index is cast to ExportFormat, and index 0 is the fallback
    // format.
    static const QStringList v = {
        QStringLiteral("CSV (UTF-8 带 BOM) (*.csv)"), QStringLiteral("CSV (GB18030) (*.csv)"),
        QStringLiteral("HTML 碟片清单 (*.html *.htm)"), QStringLiteral("JSON (*.json)"),
        QStringLiteral("Excel 工作簿 (*.xlsx)")};
    return v;
}

// Qt sizes the size, type and date columns for short English samples
// ("128.88 GB"), which cut "59.3 KiB", "CSV document" or a Chinese date.
// Where a native dialog could be used (Windows), the list exists only once
// the dialog is told to draw its own.
void FitFileColumns(QFileDialog& dialog)
{
    // Found by object name; without the list or its model the columns are left as Qt sized them.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (!view || !files)
        return;
    // Re-sized after each folder loads, since the contents change; column 0, the name, is left
    // alone.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int c = 1; c < view->header()->count(); ++c)
            view->resizeColumnToContents(c);
    });
}

} // namespace

// The window owns this object; m_run defaults to a modal exec().
ImportExportPrint::ImportExportPrint(State& state, Screens screen, QWidget* window, QMenu* menu)
    : QObject(window), m_state(state), m_screen(screen), m_window(window),
      m_run([](QDialog* dialog) { return dialog->exec(); })
{
    menu->addSeparator();
    auto item = [&](const char* name, const QString& caption, WindowShortcut shortcut,
                    void (ImportExportPrint::*run)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(ShortcutSequences(shortcut));
        // The window's own keys: they work whichever of its controls has the focus.
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a);
        connect(a, &QAction::triggered, this, run);
    };
    item("MenuImport", QStringLiteral("导入…"), WindowShortcut::Import, &ImportExportPrint::Import);
    item("MenuExport", QStringLiteral("导出…"), WindowShortcut::Export, &ImportExportPrint::Export);
    item("MenuPrint", QStringLiteral("打印清单…"), WindowShortcut::Print,
         &ImportExportPrint::Print);
}

void ImportExportPrint::Export()
{
    QFileDialog dialog(m_window, Text::ExportTitle,
                       m_exportFolder.isEmpty() ? QDir(m_state.DataDir).absolutePath()
                                                : m_exportFolder);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.resize(FileDialogSize);
    // Drawing its own dialog lets FitFileColumns find the list; an existing file is overwritten
    // without a prompt.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    FitFileColumns(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(ExportFilters());
    dialog.selectNameFilter(ExportFilters().constFirst());
    dialog.selectFile(Text::ExportDefaultName);
    // A name ending in one of the filters' extensions follows the filter chosen.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        // When ExportTargetOf leaves the typed name as it is but reads a format other than the
        // chosen filter's, the extension is swapped: completeBaseName keeps everything before the
        // last dot, so "a.b.csv" becomes "a.b." plus the new suffix.
        const qsizetype format = ExportFilters().indexOf(filter);
        const QStringList typed = dialog.selectedFiles();
        if (format < 0 || typed.isEmpty())
            return;
        const QFileInfo name(typed.constFirst());
        const ExportTarget now = ExportTargetOf(name.fileName(), ExportFormat(format));
        if (now.path == name.fileName() && now.format != ExportFormat(format))
            dialog.selectFile(name.completeBaseName() + u'.' + ExportSuffix(ExportFormat(format)));
    });
    // Cancelling, or accepting with no file, exports nothing and keeps the old folder.
    if (m_run(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_exportFolder = dialog.directory().absolutePath();
    // A filter not in the list gives -1, which qMax turns into the first format.
    const qsizetype filter = ExportFilters().indexOf(dialog.selectedNameFilter());
    ExportToFile(m_state, m_screen, dialog.selectedFiles().constFirst(),
                 ExportFormat(qMax<qsizetype>(0, filter)));
}

void ImportExportPrint::Import()
{
    QFileDialog dialog(m_window, Text::ImportTitle,
                       m_importFolder.isEmpty() ? QDir(m_state.DataDir).absolutePath()
                                                : m_importFolder);
    dialog.setObjectName(QStringLiteral("ImportDialog"));
    dialog.resize(FileDialogSize);
    // ReadOnly keeps the dialog from creating, renaming or deleting files.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    FitFileColumns(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("表格文件 (*.xlsx *.ods *.csv *.txt)"),
                           QStringLiteral("Excel 工作簿 (*.xlsx)"),
                           QStringLiteral("CSV 或文本文件 (*.csv *.txt)"),
                           QStringLiteral("所有文件 (*)")});
    if (m_run(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    m_importFolder = QFileInfo(path).absolutePath();
    // The name is shown in the preview dialog that choose opens.
    m_importName = QFileInfo(path).fileName();
    ImportFromFile(m_state, m_screen, *this, path);
}

ImportChoice ImportExportPrint::choose(ImportPreview& preview)
{
    ImportPreviewDialog dialog(preview, m_importName, m_window);
    // Error files go to the import folder until the user picks a folder of their own.
    dialog.setErrorsFolder(m_errorsFolder.isEmpty() ? m_importFolder : m_errorsFolder);
    dialog.setDialogRunner(m_run);
    const int result = m_run(&dialog);
    // Read back even on cancel, so a folder picked in a cancelled dialog is still remembered.
    m_errorsFolder = dialog.errorsFolder();
    return result == QDialog::Accepted ? dialog.choice() : ImportChoice::Cancel;
}

void ImportExportPrint::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    // A4 portrait with 12 mm margins on every side.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer.setDocName(Text::PrintTitle);
    QPrintPreviewDialog preview(&printer, m_window);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(Text::PrintTitle);
    // Four fifths of the screen's usable area.
    preview.resize(m_window->screen()->availableSize() * 4 / 5);
    // The preview asks for the pages each time it needs them, and each request lays the list out
    // anew.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &preview](QPrinter* p) { printTo(p, &preview); });
    m_run(&preview);
}

void ImportExportPrint::printTo(QPrinter* printer, QWidget* over)
{
    // The catalogue's full path, with the platform's separators, goes to ShelfPrint with the
    // state.
    ShelfPrint list(m_state, QDir::toNativeSeparators(
                                 QFileInfo(CataloguePath(m_state.DataDir)).absoluteFilePath()));
    // A range of 0 to 0 shows a busy bar until the first report sets the page total; the dialog
    // blocks only the preview and appears only after half a second.
    QProgressDialog progress(QStringLiteral("正在排版碟片清单…"), QStringLiteral("取消"), 0, 0,
                             over);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(Text::PrintTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    list.print(printer, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(QStringLiteral("正在排版第 %1 页，共 %2 页…").arg(done).arg(total));
        progress.setValue(done);
        // Returning false once Cancel is pressed tells ShelfPrint to stop laying out.
        return !progress.wasCanceled();
    });
}

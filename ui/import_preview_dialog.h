#pragma once

#include "import_preview.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class PreviewModel;
class UseHeader;

// The import's preview: the file's rows as they will be stored, a choice of
// what each column fills above it, what the import would do, and every
// error in a table of its own that can be saved. Ends with the choice in
// choice().
class ImportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    ImportPreviewDialog(ImportPreview& preview, const QString& fileName, QWidget* parent);

    ImportChoice choice() const { return m_choice; }

    // Runs the dialog that asks where to save the errors; exec() unless
    // tests answer for the user.
    void setDialogRunner(std::function<int(QDialog*)> run) { m_run = std::move(run); }

    // Where the error list was saved last; the file dialog starts there.
    void setErrorsFolder(const QString& folder) { m_errorsFolder = folder; }
    QString errorsFolder() const { return m_errorsFolder; }

private:
    void useChanged(int column, int use);
    void refresh();
    void fillErrors();
    void showErrorRow(const QModelIndex& index);
    void saveErrors();
    void finish(ImportChoice choice);

    ImportPreview& m_preview;
    QString m_fileName;
    QString m_errorsFolder;
    ImportChoice m_choice = ImportChoice::Cancel;
    std::function<int(QDialog*)> m_run = [](QDialog* d) { return d->exec(); };

    PreviewModel* m_model;
    UseHeader* m_header;
    QTableView* m_rows;
    QLabel* m_summary;
    QLabel* m_errorsTitle;
    QStandardItemModel* m_errors;
    QSortFilterProxyModel* m_sortedErrors;
    QTableView* m_errorList;
    QPushButton* m_saveErrors;
    QPushButton* m_append;
    QPushButton* m_replace;
};

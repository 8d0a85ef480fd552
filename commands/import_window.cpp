/*
 * Runs an import from the main window. It reads the file, or shows one box when the file cannot be
 * read, then hands the preview to the preview screen. Before a replace that would drop records it
 * asks once more. The accepted rows go in as one undo step, and a box reports the summary. The
 * Text helpers name the file once in the message and clear it from each error shown beneath.
 */
#include "import.h"
#include "import_preview.h"

#include "lists.h"
#include "undo.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The box shows this many errors; its details hold them all.
constexpr int ErrorsInText = 3;

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

ImportErrors withoutFile(const ImportErrors& errors)
{
    // Clears each shown error's file, since the first line of the box already names the file.
    ImportErrors out = errors;
    for (ImportError& e : out.shown)
        e.file.clear();
    return out;
}

} // namespace

QString Text::ReplaceQuestion(int removed, const QString& path, int records)
{
    return QStringLiteral("替换将删除碟库中现有的 %1 条记录，换成“%2”中的 %3 条记录。"
                          "确实要替换吗？")
        .arg(removed)
        .arg(fileName(path))
        .arg(records);
}

QString Text::ImportErrorsText(const QString& path, const ImportErrors& errors)
{
    const ImportErrors plain = withoutFile(errors);
    QStringList lines;
    lines << QStringLiteral("“%1”中有 %2 处错误，未导入任何记录，碟库未改动。")
                 .arg(fileName(path))
                 .arg(errors.count());
    // Only the first ErrorsInText errors go in the text; with 5 errors, 3 are shown and the line
    // pointing to the details follows.
    for (int i = 0; i < plain.shown.size() && i < ErrorsInText; ++i)
        lines << plain.shown[i].text();
    if (errors.count() > ErrorsInText)
        lines << QStringLiteral("……全部错误列在详细信息中。");
    return lines.join(u'\n');
}

QString Text::ImportErrorsDetail(const ImportErrors& errors)
{
    return withoutFile(errors).text();
}

bool ImportIntoCatalogue(State& s, const Screens& screen, const CheckedCsv& checked,
                         ImportMode mode, const QString& name, ImportSummary* summary,
                         ImportError* error)
{
    // However many records it brings, an import is taken back as one step.
    ImportGuard step(
        s, screen.main,
        mode == ImportMode::Replace ? ImportStep::Mode::Replace : ImportStep::Mode::Append, name);
    // close is called whether or not ApplyImport succeeded; the list is refreshed only after
    // success.
    const bool imported = ApplyImport(step.draft(), checked, mode, false, summary, error);
    step.close();
    if (!imported)
        return false;
    RefreshList(s, screen.main);
    return true;
}

bool ImportFromFile(State& s, const Screens& screen, ImportPreviewScreen& previewScreen,
                    const QString& path)
{
    CheckRules rules;
    rules.maxErrors = 0; // the preview lists every one
    ImportSource source = ReadImportFile(path, rules);
    // Nothing readable came from the file, so no preview opens and the catalogue is untouched.
    if (!source.read()) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok,
                           Text::ImportErrorsText(path, source.failure), Text::ImportTitle,
                           Text::ImportErrorsDetail(source.failure));
        return false;
    }
    ImportPreview preview(s, std::move(source));
    ImportMode mode = ImportMode::Append;
    switch (previewScreen.choose(preview)) {
    case ImportChoice::Append:
        break;
    case ImportChoice::Replace:
        mode = ImportMode::Replace;
        // Nothing to lose from an empty catalogue.
        if (s.RecCount > 0 &&
            screen.ask.message(
                MsgIcon::Question, MsgButtons::YesNo,
                Text::ReplaceQuestion(s.RecCount, path, preview.outcome(ImportMode::Replace).added),
                Text::ReplaceTitle) != Answer::Yes)
            return false;
        break;
    case ImportChoice::Cancel:
        return false;
    }
    if (!preview.canImport())
        return false; // the window offers no import then
    ImportSummary summary;
    ImportError error;
    // The copy without errors goes in; the file's name labels the undo step.
    if (!ImportIntoCatalogue(s, screen, preview.accepted(), mode, fileName(path), &summary,
                             &error)) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok,
                           QStringLiteral("未导入任何记录，碟库未改动。\n") + error.text(),
                           Text::ImportTitle);
        return false;
    }
    // The summary's refused count comes from the preview's own check.
    summary.refusedRows = int(preview.checked().refusedRows.size());
    screen.ask.message(MsgIcon::Information, MsgButtons::Ok, summary.text(), Text::ImportTitle);
    return true;
}

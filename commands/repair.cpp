/*
 * Mends the catalogue in one of two ways, chosen by whether the request names a source file.
 * RepairCatalogue clears the report and hands off to repairInPlace or repairFrom, and both first
 * run takeReadable to load what can be read and fill the report. In place, an undamaged file is
 * left untouched; a damaged one is renamed aside and its readable records are saved in its place.
 * From a source, its records either replace the catalogue, which is renamed aside first, or are
 * added to it through the import. A failed save renames the set-aside file back where it can.
 */
#include "repair.h"

#include "catalogue_file.h"
#include "catalogue_scan.h"
#include "import.h"
#include "open_catalogue.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// The readable records of `bytes` into `s`, and what the report says of them.
bool takeReadable(QByteArrayView bytes, State& s, RepairReport* report)
{
    Catalogue::ParseDiagnosis d;
    const Catalogue::Readable r = Catalogue::loadReadable(bytes, s, &d);
    int badBytes = 0;
    // Counts the runs of bytes that fall outside the detected encoding, across the whole file;
    // even one such run marks a file that otherwise parsed whole as damaged, so it gets rewritten.
    Catalogue::findBadBytes(bytes, r.outcome.encoding, 0, &badBytes);
    report->damaged = r.outcome.result == Catalogue::ParseResult::Damaged || badBytes > 0;
    report->records = r.kept;
    report->leftOut = r.leftOut;
    report->why = Catalogue::diagnosisText(d);
    // Of the records taken, the runs now "\uFFFD".
    if (r.outcome.result != Catalogue::ParseResult::Damaged || r.mended)
        report->replaced = badBytes;
    else if (d.wholeRecordsEnd > 0)
        Catalogue::findBadBytes(bytes.first(d.wholeRecordsEnd), r.outcome.encoding, 0,
                                &report->replaced);
    // Usable input is a parse that did not end Damaged, even one holding no records, or a damaged
    // parse that still kept at least one record.
    return r.outcome.result != Catalogue::ParseResult::Damaged || r.kept > 0;
}

// Always returns false so a caller can return it directly; it overwrites `error` rather than
// appending to it.
bool saveFailed(const QString& path, const QString& why, QString* error)
{
    *error = path + QStringLiteral("：写文件失败：%1").arg(why);
    return false;
}

bool repairInPlace(const RepairRequest& request, CatalogueWriter& writer, RepairReport* report,
                   QString* error)
{
    const QString path = CataloguePath(request.dir);
    OpenedCatalogue opened = OpenCatalogue(path, OpenPurpose::Mend);
    if (!opened.ok()) {
        *error = opened.error();
        return false;
    }
    QByteArray bytes = std::exchange(opened.bytes, QByteArray());
    auto s = State::create();
    takeReadable(bytes, *s, report);
    report->total = s->RecCount;
    // An undamaged file returns true with the counts filled in, no file renamed and `aside` empty.
    if (!report->damaged)
        return true;
    bytes = QByteArray();
    // The rename comes before the save, so the save writes a fresh "Anime.ini" while the damaged
    // bytes survive under the new name.
    if (!SetDamagedAside(path, request.now, &report->aside)) {
        *error =
            path + QStringLiteral("：无法把损坏的文件改名保留（文件夹只读，或没有空闲的名字）");
        return false;
    }
    QString why;
    if (!SaveCatalogueFiles(request.dir, *s, request.date, writer, &why)) {
        // The rename back is tried before the message is built; only when it fails does the error
        // go on to say where the damaged file still lies.
        const bool back = writer.renameOver(report->aside, path);
        saveFailed(path, why, error);
        if (!back)
            *error +=
                QStringLiteral("\n损坏的文件仍保留为 ") + QDir::toNativeSeparators(report->aside);
        return false;
    }
    return true;
}

bool repairFrom(const RepairRequest& request, CatalogueWriter& writer, RepairReport* report,
                QString* error)
{
    const QString path = CataloguePath(request.dir);
    OpenedCatalogue opened =
        OpenCatalogue(path, request.append ? OpenPurpose::Add : OpenPurpose::Replace);
    if (!opened.ok()) {
        *error = opened.error();
        return false;
    }
    QByteArray bytes;
    if (const QString why = ReadWholeFile(request.source, &bytes); !why.isEmpty()) {
        *error = QDir::toNativeSeparators(request.source) + QStringLiteral("：") + why;
        return false;
    }
    auto from = State::create();
    // An empty source can parse cleanly and still give no records; both cases leave the catalogue
    // unchanged.
    if (!takeReadable(bytes, *from, report) || report->records == 0) {
        *error = QDir::toNativeSeparators(request.source) +
                 QStringLiteral("：读不出任何记录，碟库未改动");
        return false;
    }
    bytes = QByteArray();

    if (!request.append) {
        // A missing catalogue needs nothing set aside and is simply written.
        if (QFileInfo::exists(path) &&
            !SetAside(path, QStringLiteral("before-repair"), request.now, &report->aside)) {
            *error =
                path + QStringLiteral("：无法把现在的碟库改名保留（文件夹只读，或没有空闲的名字）");
            return false;
        }
        QString why;
        if (!SaveCatalogueFiles(request.dir, *from, request.date, writer, &why)) {
            // The rename back is attempted, whatever its result, and `aside` is cleared so the
            // report names no file set aside.
            if (!report->aside.isEmpty())
                writer.renameOver(report->aside, path);
            report->aside.clear();
            return saveFailed(path, why, error);
        }
        report->added = report->total = from->RecCount;
        return true;
    }

    // Added as an import of those records adds them: duplicates skipped, the
    // catalogue's limit kept.
    State& s = *opened.table;
    CheckedCsv records;
    // Slots and fields both start at 1, so field 0 of each source record is not carried into the
    // import.
    for (int slot = 1; slot <= from->RecCount; ++slot) {
        ImportRecord rec;
        for (int field = 1; field < State::Fields; ++field)
            rec.fields[field] = from->at(field, slot);
        records.records.append(std::move(rec));
    }
    from.reset();
    ImportSummary summary;
    ImportError failed;
    if (!ApplyImport(s, records, ImportMode::Append, false, &summary, &failed)) {
        *error = path + QStringLiteral("：") + failed.reason;
        return false;
    }
    report->added = summary.added;
    report->total = s.RecCount;
    // With nothing added (every record already present), the catalogue is not saved at all.
    if (summary.added == 0)
        return true;
    QString why;
    if (!SaveCatalogueFiles(request.dir, s, request.date, writer, &why))
        return saveFailed(path, why, error);
    return true;
}

} // namespace

bool RepairCatalogue(const RepairRequest& request, CatalogueWriter& writer, RepairReport* report,
                     QString* error)
{
    *report = RepairReport();
    return request.source.isEmpty() ? repairInPlace(request, writer, report, error)
                                    : repairFrom(request, writer, report, error);
}

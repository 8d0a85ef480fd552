#include "repair.h"

#include "catalogue_file.h"
#include "catalogue_lock.h"
#include "catalogue_scan.h"
#include "import.h"
#include "recovery_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool readBytes(const QString& path, QByteArray* bytes, QString* error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("找不到文件");
        return false;
    }
    if (!ReadCatalogueBytes(path, bytes)) {
        *error = QStringLiteral("无法读取（不是普通文件、没有读权限或超过 %1 MB）")
                     .arg(Catalogue::MaxFileSize / (1024 * 1024));
        return false;
    }
    return true;
}

// The readable records of `bytes` into `s`, and what the report says of them.
bool takeReadable(QByteArrayView bytes, State& s, RepairReport* report)
{
    Catalogue::ParseDiagnosis d;
    const Catalogue::Readable r = Catalogue::loadReadable(bytes, s, &d);
    int badBytes = 0;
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
    return r.outcome.result != Catalogue::ParseResult::Damaged || r.kept > 0;
}

bool saveFailed(const QString& why, QString* error)
{
    *error = QStringLiteral("写文件失败：%1").arg(why);
    return false;
}

bool repairInPlace(const RepairRequest& request, CatalogueWriter& writer, RepairReport* report,
                   QString* error)
{
    const QString path = CataloguePath(request.dir);
    QByteArray bytes;
    if (!readBytes(path, &bytes, error))
        return false;
    auto s = State::create();
    takeReadable(bytes, *s, report);
    report->total = s->RecCount;
    if (!report->damaged)
        return true;
    bytes = QByteArray();
    if (!SetDamagedAside(path, request.now, &report->aside)) {
        *error = QStringLiteral("无法把损坏的文件改名保留（文件夹只读，或没有空闲的名字）");
        return false;
    }
    QString why;
    if (!SaveCatalogueFiles(request.dir, *s, request.date, writer, &why)) {
        const bool back = writer.renameOver(report->aside, path);
        saveFailed(why, error);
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
    // Changes made to the catalogue as it is now would be restored over it.
    if (QFileInfo::exists(RecoveryPath(request.dir))) {
        *error = QStringLiteral("碟库还有上次没有保存的修改（Anime.ini.recovery）。请先打开 "
                                "Mirelda 窗口，恢复或放弃这些修改，再修复");
        return false;
    }
    QByteArray bytes;
    if (!readBytes(request.source, &bytes, error)) {
        *error = QDir::toNativeSeparators(request.source) + QStringLiteral("：") + *error;
        return false;
    }
    auto from = State::create();
    if (!takeReadable(bytes, *from, report) || report->records == 0) {
        *error = QDir::toNativeSeparators(request.source) +
                 QStringLiteral("：读不出任何记录，碟库未改动");
        return false;
    }
    bytes = QByteArray();

    if (!request.append) {
        if (QFileInfo::exists(path) &&
            !SetAside(path, QStringLiteral("before-repair"), request.now, &report->aside)) {
            *error = QStringLiteral("无法把现在的碟库改名保留（文件夹只读，或没有空闲的名字）");
            return false;
        }
        QString why;
        if (!SaveCatalogueFiles(request.dir, *from, request.date, writer, &why)) {
            if (!report->aside.isEmpty())
                writer.renameOver(report->aside, path);
            report->aside.clear();
            return saveFailed(why, error);
        }
        report->added = report->total = from->RecCount;
        return true;
    }

    // Added as an import of those records adds them: duplicates skipped, the
    // catalogue's limit kept.
    QByteArray current;
    if (!readBytes(path, &current, error))
        return false;
    auto s = State::create();
    Catalogue::ParseDiagnosis d;
    if (Catalogue::parseCatalogue(current, *s, &d).result == Catalogue::ParseResult::Damaged) {
        *error =
            QStringLiteral("碟库本身读不出（%1），请先修复它").arg(Catalogue::diagnosisText(d));
        return false;
    }
    CheckedCsv records;
    for (int slot = 1; slot <= from->RecCount; ++slot) {
        ImportRecord rec;
        for (int field = 1; field < State::Fields; ++field)
            rec.fields[field] = from->at(field, slot);
        records.records.append(std::move(rec));
    }
    from.reset();
    ImportSummary summary;
    ImportError failed;
    if (!ApplyImport(*s, records, ImportMode::Append, false, &summary, &failed)) {
        *error = failed.reason;
        return false;
    }
    report->added = summary.added;
    report->total = s->RecCount;
    if (summary.added == 0)
        return true;
    QString why;
    if (!SaveCatalogueFiles(request.dir, *s, request.date, writer, &why))
        return saveFailed(why, error);
    return true;
}

} // namespace

bool RepairCatalogue(const RepairRequest& request, CatalogueWriter& writer, RepairReport* report,
                     QString* error)
{
    *report = RepairReport();
    // Held until the new file is saved: the window cannot open it meanwhile.
    CatalogueLock lock(request.dir);
    if (!lock.tryLock()) {
        *error = QStringLiteral("碟库正由运行中的 Mirelda 打开，请先关闭程序再修复");
        return false;
    }
    return request.source.isEmpty() ? repairInPlace(request, writer, report, error)
                                    : repairFrom(request, writer, report, error);
}

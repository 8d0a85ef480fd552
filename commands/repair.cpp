#include "repair.h"

#include "catalogue_file.h"
#include "catalogue_lock.h"
#include "catalogue_scan.h"

#include <QDir>
#include <QFileInfo>

bool RepairCatalogue(const QString& dir, QDate date, const QDateTime& now, CatalogueWriter& writer,
                     RepairReport* report, QString* error)
{
    *report = RepairReport();
    const QString path = CataloguePath(dir);
    // Held until the new file is saved: the window cannot open it meanwhile.
    CatalogueLock lock(dir);
    if (!lock.tryLock()) {
        *error = QStringLiteral("碟库正由运行中的 Mirelda 打开，请先关闭程序再修复");
        return false;
    }
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("找不到文件");
        return false;
    }
    QByteArray bytes;
    if (!ReadCatalogueBytes(path, &bytes)) {
        *error = QStringLiteral("无法读取（不是普通文件、没有读权限或超过 %1 MB）")
                     .arg(Catalogue::MaxFileSize / (1024 * 1024));
        return false;
    }
    auto s = State::create();
    Catalogue::ParseDiagnosis d;
    if (Catalogue::loadReadable(bytes, *s, &d).result != Catalogue::ParseResult::Damaged) {
        report->records = s->RecCount;
        return true;
    }
    report->damaged = true;
    report->records = s->RecCount;
    Catalogue::findNonGb18030(QByteArrayView(bytes).first(d.wholeRecordsEnd), 0, &report->replaced);
    bytes = QByteArray();
    if (!SetDamagedAside(path, now, &report->aside)) {
        *error = QStringLiteral("无法把损坏的文件改名保留（文件夹只读，或没有空闲的名字）");
        return false;
    }
    QString why;
    if (!SaveCatalogueFiles(dir, *s, date, writer, &why)) {
        const bool back = writer.renameOver(report->aside, path);
        *error = QStringLiteral("写文件失败：%1").arg(why);
        if (!back)
            *error +=
                QStringLiteral("\n损坏的文件仍保留为 ") + QDir::toNativeSeparators(report->aside);
        return false;
    }
    return true;
}

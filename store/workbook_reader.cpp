// The zip container through libzip, and which of the two formats it holds.
#include "workbook_parts.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace Workbook {
namespace Parts {

// Unpacks one part as it is read, drawing on the archive's budget.
class PartDevice : public QIODevice
{
public:
    // Opens itself read-only at construction, so a caller can hand it straight to a
    // QXmlStreamReader. It owns `file` and closes it on destruction.
    PartDevice(Archive& archive, zip_file_t* file) : m_archive(archive), m_file(file)
    {
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override { zip_fclose(m_file); }
    // Sequential because zip_fread only moves forward: readers must neither seek nor rely on a
    // size.
    bool isSequential() const override { return true; }

protected:
    // Refuses to read once the shared budget is spent, then subtracts what actually came out.
    // Example: with 100 bytes left, a read that yields 150 leaves the budget at -50 and reports
    // -1. Every later read of any part of the same archive then fails as well, and xmlFailure
    // reports that as too large rather than as damaged.
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_archive.overBudget())
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0)
            return -1;
        m_archive.m_budget -= n;
        return m_archive.overBudget() ? -1 : n;
    }
    // The device is read-only, so every write is refused.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Archive& m_archive;
    zip_file_t* m_file;
};

namespace {

// 200 MiB divided by 1 MiB puts 200 in the message.
const QString TooLarge =
    QStringLiteral("解压后超过 %1 MB，不像是一张片目表").arg(MaxUnpackedBytes / (1024 * 1024));

} // namespace

// Discarding closes the archive without writing anything back. Once opened, the archive owns the
// buffer source.
Archive::~Archive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool Archive::open(const QByteArray& bytes, QString* error)
{
    // libzip reads the bytes where they are: kept alive, not copied.
    m_bytes = bytes;
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &zerr);
    // After a successful open the archive owns the source. Only when opening fails must the source
    // be freed here; otherwise it would leak.
    if (source)
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &zerr);
    if (source && !m_zip)
        zip_source_free(source);
    zip_error_fini(&zerr);
    // A failure to create the source and a failure to open it give the same message, and libzip's
    // own reason is dropped.
    if (!m_zip)
        *error = QStringLiteral("不是工作簿：不是 .xlsx 或 .ods 文件");
    return m_zip != nullptr;
}

// Returns the name as stored, so later calls use its exact spelling; ZIP_FL_ENC_GUESS lets libzip
// guess the name's encoding.
QString Archive::find(const QString& name) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return QString();
    return QString::fromUtf8(zip_get_name(m_zip, zip_uint64_t(index), ZIP_FL_ENC_GUESS));
}

// Also false when the part is absent or its stat carries no encryption method.
bool Archive::isEncrypted(const QString& name) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    return zip_stat(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) == 0 &&
           (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
}

// The checks run in a fixed order: missing, then encrypted, then claimed size, and only then is
// the part opened.
std::unique_ptr<QIODevice> Archive::part(const QString& name, QString* error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) != 0) {
        *error = damaged(QStringLiteral("缺少 %1").arg(name));
        return nullptr;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        *error = passwordRefusal();
        return nullptr;
    }
    // What the header claims is checked first, what comes out as it comes.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(std::max<qint64>(m_budget, 0))) {
        m_budget = -1;
        *error = TooLarge;
        return nullptr;
    }
    // Opening by the stat's index avoids a second case-insensitive name lookup.
    zip_file_t* file = zip_fopen_index(m_zip, st.index, 0);
    if (!file) {
        *error = damaged(QString::fromUtf8(zip_strerror(m_zip)));
        return nullptr;
    }
    // The device keeps a reference to this archive and must not outlive it.
    return std::make_unique<PartDevice>(*this, file);
}

QString passwordRefusal()
{
    return QStringLiteral("工作簿有密码保护：请先在表格程序里去掉密码再导入");
}

QString damaged(const QString& what)
{
    return QStringLiteral("工作簿已损坏（%1）").arg(what);
}

// An overspent budget makes the device fail its reads, which the XML reader sees as broken input.
// Checking the budget first names the real cause.
QString xmlFailure(const Archive& archive, const QXmlStreamReader& xml, const QString& part)
{
    if (archive.overBudget())
        return TooLarge;
    return damaged(
        QStringLiteral("%1 第 %2 行：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
}

} // namespace Parts

namespace {

// The compound file format of Office: an old .xls, or a workbook whose
// password encrypts it whole (the zip is then a stream inside).
constexpr char CompoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr char ZipMagic[] = "PK\x03\x04";

// Compares only the first eight bytes; shorter input never matches.
bool isCompound(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(CompoundMagic, 8));
}

QString compoundRefusal(QByteArrayView bytes)
{
    // An encrypted workbook keeps its key in a stream of this name.
    const QByteArray encryptionInfo = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    // Searches the whole file's bytes rather than a parsed directory, so the name found anywhere
    // counts.
    if (bytes.indexOf(encryptionInfo) >= 0)
        return Parts::passwordRefusal();
    return QStringLiteral("这是旧的 Excel 97-2003 工作簿（.xls）：请先在表格程序里另存为 .xlsx");
}

} // namespace

// A prefix test only: a zip holding no workbook passes it too.
bool looksLikeWorkbook(QByteArrayView head)
{
    return head.startsWith(QByteArrayView(ZipMagic, 4)) || isCompound(head);
}

bool readBytes(const QByteArray& bytes, Sheet* sheet, QString* error)
{
    *sheet = Sheet();
    // The sheet was reset first, so a failure never leaves an earlier sheet's rows. Compound files
    // are refused before any zip parsing.
    if (isCompound(bytes)) {
        *error = compoundRefusal(bytes);
        return false;
    }
    Parts::Archive archive;
    if (!archive.open(bytes, error))
        return false;
    // Tested before content.xml, so a package that has both goes to the xlsx reader.
    if (!archive.find(QStringLiteral("xl/workbook.xml")).isEmpty() ||
        !archive.find(QStringLiteral("_rels/.rels")).isEmpty())
        return Parts::readXlsx(archive, sheet, error);
    if (!archive.find(QStringLiteral("content.xml")).isEmpty())
        return Parts::readOds(archive, sheet, error);
    *error = QStringLiteral("不是工作簿：压缩包里没有表格");
    return false;
}

bool read(const QString& path, Sheet* sheet, QString* error)
{
    *sheet = Sheet();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // Checked after opening: a path that opens but is not a regular file is refused before its
    // size is trusted.
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("不是普通文件");
        return false;
    }
    // The file itself is held to the unpacked limit, so at most 200 MiB is read into memory.
    if (file.size() > MaxUnpackedBytes) {
        *error = QStringLiteral("文件超过 %1 MB，不像是一张片目表")
                     .arg(MaxUnpackedBytes / (1024 * 1024));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll reports failures only through error(), so the check comes after it.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return readBytes(bytes, sheet, error);
}

} // namespace Workbook

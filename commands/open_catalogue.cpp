#include "open_catalogue.h"

#include "catalogue_file.h"
#include "catalogue_lock.h"
#include "catalogue_read_ahead.h"
#include "recovery_file.h"

#include <QFileInfo>

#include <utility>

namespace {

bool changesFile(OpenPurpose purpose)
{
    return purpose == OpenPurpose::Add || purpose == OpenPurpose::Replace ||
           purpose == OpenPurpose::Mend;
}

// What a repair can take out of a damaged file, and how. The window says it
// in terms of its own question instead.
QString repairHint(const QString& path, const Catalogue::Readable& readable)
{
    if (readable.kept == 0)
        return QString();
    const bool catalogue = QFileInfo(path).fileName() == u"Anime.ini";
    return QStringLiteral("\n%1能读出 %2 条记录；用 %3 可把它们写成新的 Anime.ini（%4）。")
        .arg(readable.mended ? QString() : QStringLiteral("损坏处之前"))
        .arg(readable.kept)
        .arg(catalogue ? QStringLiteral("mirelda repair")
                       : QStringLiteral("mirelda repair \"%1\"").arg(path),
             catalogue ? QStringLiteral("损坏的文件改名保留")
                       : QStringLiteral("现在的碟库改名保留"));
}

} // namespace

OpenedCatalogue::OpenedCatalogue() = default;
OpenedCatalogue::OpenedCatalogue(OpenedCatalogue&&) noexcept = default;
OpenedCatalogue& OpenedCatalogue::operator=(OpenedCatalogue&&) noexcept = default;
OpenedCatalogue::~OpenedCatalogue() = default;

QString OpenedCatalogue::error() const
{
    return ok() ? QString() : path + QStringLiteral("：") + why;
}

QString ReadWholeFile(const QString& path, QByteArray* bytes)
{
    if (!QFileInfo::exists(path))
        return Text::NotFoundText;
    if (!ReadCatalogueBytes(path, bytes))
        return Text::UnreadableText.arg(Catalogue::MaxFileSize / (1024 * 1024));
    return QString();
}

namespace {

void open(OpenedCatalogue& out, OpenPurpose purpose, State& into, CatalogueReadAhead* readAhead)
{
    const QString& path = out.path;
    const QString dir = QFileInfo(path).absolutePath();
    if (changesFile(purpose)) {
        if (!QFileInfo(dir).isDir()) {
            out.why = Text::NoFolderText;
            return;
        }
        // Held until the caller has saved: the window cannot open it meanwhile.
        out.lock = std::make_unique<CatalogueLock>(dir);
        if (!out.lock->tryLock()) {
            out.why = Text::HeldByProgramText;
            return;
        }
        if (purpose != OpenPurpose::Mend && QFileInfo::exists(RecoveryPath(dir))) {
            out.why = Text::RecoveryWaitsText;
            return;
        }
    }

    const bool mayBeMissing = purpose == OpenPurpose::Add || purpose == OpenPurpose::Replace;
    const bool taken = readAhead && readAhead->takeInto(path, into, &out.outcome, &out.diagnosis);
    out.present = taken || QFileInfo::exists(path);
    if (!taken) {
        if (!out.present && mayBeMissing)
            return;
        if (const QString why = ReadWholeFile(path, &out.bytes); !why.isEmpty()) {
            out.bytes.clear();
            if (purpose != OpenPurpose::Replace)
                out.why = why;
            if (purpose != OpenPurpose::Load)
                return;
        }
        if (purpose == OpenPurpose::Mend)
            return;
        // A file that cannot be read parses as one with nothing in it: damaged
        // at its header, as the window has always treated it.
        out.outcome = Catalogue::parseCatalogue(out.bytes, into, &out.diagnosis);
        into.LoadedBase = FileBase::of(out.bytes);
        if (!out.ok())
            return;
    }

    const bool damaged = out.outcome.result == Catalogue::ParseResult::Damaged;
    out.whole = !damaged && !out.outcome.truncated;
    if (damaged && purpose != OpenPurpose::Replace) {
        // The read-ahead keeps no bytes: read again, this is no hurried path.
        QByteArray bytes = out.bytes;
        if (taken && !ReadCatalogueBytes(path, &bytes))
            bytes.clear();
        if (!bytes.isEmpty()) {
            auto scratch = State::create();
            out.readable = Catalogue::loadReadable(bytes, *scratch);
        }
        out.why = Catalogue::diagnosisText(out.diagnosis);
        if (purpose != OpenPurpose::Load)
            out.why += repairHint(path, out.readable);
    } else if (out.outcome.truncated && purpose == OpenPurpose::Add) {
        out.why = Text::FullText.arg(Catalogue::diagnosisText(out.diagnosis));
    }
}

} // namespace

OpenedCatalogue OpenCatalogue(const QString& path, OpenPurpose purpose, State& into,
                              CatalogueReadAhead* readAhead)
{
    OpenedCatalogue out;
    out.path = path;
    open(out, purpose, into, readAhead);
    if (!out.ok())
        out.lock.reset();
    // The window keeps the table only.
    if (purpose == OpenPurpose::Load)
        out.bytes = QByteArray();
    return out;
}

OpenedCatalogue OpenCatalogue(const QString& path, OpenPurpose purpose)
{
    auto table = State::create();
    OpenedCatalogue out = OpenCatalogue(path, purpose, *table);
    // What is replaced starts from nothing, whatever part of it did read.
    out.table = purpose == OpenPurpose::Replace && !out.whole ? State::create() : std::move(table);
    return out;
}

#include "catalogue_read_ahead.h"

#include "catalogue_file.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

struct CatalogueReadAhead::Parsed
{
    QByteArray bytes;
    std::unique_ptr<State> table = State::create();
    Catalogue::ParseOutcome outcome;
    Catalogue::ParseDiagnosis diagnosis;
    FileBase base;
};

namespace {

// Whether the file holds `bytes` now, as ReadCatalogueBytes would read it,
// compared a piece at a time so that no second copy is held.
bool stillHolds(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != bytes.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    constexpr qint64 Piece = 256 * 1024;
    QByteArray piece(Piece, Qt::Uninitialized);
    qint64 at = 0;
    while (at < bytes.size()) {
        const qint64 r = file.read(piece.data(), std::min(Piece, bytes.size() - at));
        if (r <= 0 || std::memcmp(piece.constData(), bytes.constData() + at, size_t(r)) != 0)
            return false;
        at += r;
    }
    return true;
}

} // namespace

CatalogueReadAhead::CatalogueReadAhead(const QString& path) : m_path(path) {}

void CatalogueReadAhead::start()
{
    if (std::exchange(m_started, true))
        return;
    try {
        m_parsed = std::async(std::launch::async, [path = m_path] {
            auto parsed = std::make_unique<Parsed>();
            if (!ReadCatalogueBytes(path, &parsed->bytes))
                return std::unique_ptr<Parsed>();
            parsed->outcome =
                Catalogue::parseCatalogue(parsed->bytes, *parsed->table, &parsed->diagnosis);
            parsed->base = FileBase::of(parsed->bytes);
            return parsed;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the load reads the file itself.
    }
}

CatalogueReadAhead::~CatalogueReadAhead()
{
    if (m_parsed.valid())
        m_parsed.wait();
}

bool CatalogueReadAhead::finished() const
{
    return !m_parsed.valid() ||
           m_parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool CatalogueReadAhead::takeInto(const QString& path, State& s, Catalogue::ParseOutcome* outcome,
                                  Catalogue::ParseDiagnosis* diagnosis)
{
    if (!m_parsed.valid())
        return false;
    const std::unique_ptr<Parsed> parsed = m_parsed.get();
    if (!parsed || path != m_path || !stillHolds(path, parsed->bytes))
        return false;
    // The parse set every cell of every slot, so the moved-in table is the
    // whole of it.
    s.AnimeData = std::move(parsed->table->AnimeData);
    s.RecCount = parsed->table->RecCount;
    s.FileHeader = parsed->table->FileHeader;
    s.LoadedBase = parsed->base;
    *outcome = parsed->outcome;
    if (diagnosis)
        *diagnosis = parsed->diagnosis;
    return true;
}

// Arbitrary bytes through the reader LoadDatabase uses. Whatever loads must
// survive a save and a second load unchanged: the same records, regrouped by
// location, and the second save byte for byte the first; and the field
// offsets check points with must be those of the records read.
#include "catalogue_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, int slot = 0, int field = 0)
{
    std::fprintf(stderr, "round trip: %s (slot %d, field %d)\n", what, slot, field);
    std::abort();
}

// The writer's order, computed independently, B, C, D, "", others.
std::vector<int> expectedOrder(const State& s)
{
    static const QString groups[] = {"A-1", "A-2", "B", "C", "D", ""};
    std::vector<int> order;
    for (int g = 0; g <= 6; ++g) {
        for (int slot = 1; slot <= s.RecCount; ++slot) {
            const Cell& loc = s.at(Field::Location, slot);
            int mine = 6;
            for (int k = 0; k < 6; ++k)
                if ((loc.isEmpty() || loc.isText()) && loc.text() == groups[k])
                    mine = k;
            if (mine == g)
                order.push_back(slot);
        }
    }
    return order;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static State& first = *State::create().release();
    static State& second = *State::create().release();
    const QDate date(2003, 12, 24);

    const auto outcome = Catalogue::parseCatalogue(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), first);
    if (outcome.result != Catalogue::ParseResult::Loaded) {
        if (first.RecCount != 0 || first.holdsRecord(1))
            fail("records left after a failed or empty load");
        return 0;
    }
    if (first.RecCount < 1 || first.RecCount > State::MaxRecords)
        fail("record count out of range");
    // check places its findings by a second scan, which must split the file
    // as the reader did.
    const QList<qint64> offsets = Catalogue::recordFieldOffsets(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (offsets.size() != qsizetype(first.RecCount) * 10)
        fail("field offsets do not match the records read");
    for (qsizetype i = 1; i < offsets.size(); ++i)
        if (offsets[i] <= offsets[i - 1] || offsets[i] >= qint64(size))
            fail("field offsets out of order", int(i / 10 + 1), int(i % 10));

    const QByteArray saved = Catalogue::serialiseCatalogue(first, date);
    const auto again = Catalogue::parseCatalogue(saved, second);
    if (again.result != Catalogue::ParseResult::Loaded || again.truncated)
        fail("saved catalogue does not load");
    if (second.RecCount != first.RecCount)
        fail("record count changed");

    const std::vector<int> order = expectedOrder(first);
    for (int i = 0; i < int(order.size()); ++i) {
        const int slot = i + 1;
        if (!(second.at(Field::Id, slot) == Cell(slot)))
            fail("id is not the slot", slot);
        for (int field = 1; field <= 9; ++field)
            if (!(second.at(field, slot) == first.at(field, order[i])))
                fail("field changed", slot, field);
        if (!(second.at(Field::Spare, slot) == Cell(0)))
            fail("spare field not 0", slot, Field::Spare);
    }
    if (Catalogue::serialiseCatalogue(second, date) != saved)
        fail("second save differs");
    return 0;
}

// Arbitrary bytes through the CSV reader, in both encodings. Whatever reads
// must be written back and read again to the same values.
#include "spreadsheet_csv.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, qsizetype row)
{
    std::fprintf(stderr, "CSV round trip: %s (row %lld)\n", what, static_cast<long long>(row));
    std::abort();
}

// A parse that fails must report a row and a column of at least 1 and a reason. A parse that
// succeeds is written back as UTF-8 text and parsed again, and must give the same rows, field
// counts and texts. A Gb18030 input is therefore compared by its decoded strings, not by its
// bytes.
void check(QByteArrayView bytes, Csv::Encoding encoding)
{
    QList<Csv::Row> rows;
    Csv::ParseError error;
    if (!Csv::parse(bytes, encoding, &rows, &error)) {
        if (error.where.row < 1 || error.where.column < 1 || error.reason.isEmpty())
            fail("error without a place", -1);
        return;
    }
    QString text;
    for (const Csv::Row& r : rows) {
        QStringList fields;
        for (const Csv::Field& f : r.fields)
            fields << f.text;
        Csv::appendRow(text, fields);
    }
    QList<Csv::Row> again;
    // The rewritten text is always parsed as UTF-8, whichever encoding the first parse used.
    if (!Csv::parse(Csv::encode(text, Csv::Encoding::Utf8), Csv::Encoding::Utf8, &again, &error))
        fail("written rows do not read", -1);
    if (again.size() != rows.size())
        fail("row count", again.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (again[i].fields.size() != rows[i].fields.size())
            fail("field count", i);
        for (qsizetype k = 0; k < rows[i].fields.size(); ++k)
            if (again[i].fields[k].text != rows[i].fields[k].text)
                fail("value", i);
    }
}

// As the import reads a file: encoding and separator found, every error
// kept. Each error has a place, and no row is wider than the limit.
void checkFound(QByteArrayView bytes)
{
    Csv::Encoding encoding = Csv::Encoding::Utf8;
    QString text;
    Csv::ParseError error;
    if (!Csv::decodeFound(bytes, &encoding, &text, &error)) {
        if (error.where.row < 1 || error.where.column < 1 || error.reason.isEmpty())
            fail("decoding error without a place", -1);
        return;
    }
    // The encoding decodeFound settled on must match what detectEncoding finds on the same bytes.
    if (encoding != Csv::detectEncoding(bytes))
        fail("encoding found two ways", -1);
    QList<Csv::Row> rows;
    QList<Csv::ParseError> errors;
    // The separator is detected from the decoded text, and errors are collected rather than
    // stopping the split, so every error found is checked for a place.
    Csv::split(text, Csv::detectSeparator(text), &rows, &errors);
    for (const Csv::ParseError& e : errors)
        if (e.where.row < 1 || e.where.column < 1 || e.reason.isEmpty())
            fail("error without a place", -1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].fields.size() > Csv::MaxFieldsPerRow)
            fail("row too wide", i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input goes through the CSV reader three ways: read as UTF-8, read as Gb18030, and read
    // the way an import finds its own encoding and separator.
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(bytes, Csv::Encoding::Utf8);
    check(bytes, Csv::Encoding::Gb18030);
    checkFound(bytes);
    return 0;
}

#pragma once

#include <QString>
#include <variant>

// One cell of the record table: empty, a number or a text.
// An empty cell reads as 0 against numbers and as "" against texts;
// a number reads as its plain decimal form where a text is wanted.
class Cell
{
public:
    enum class Kind : unsigned char { Empty, Number, Text };

    Cell() = default;
    Cell(double n) : m_v(n) {}
    Cell(int n) : m_v(double(n)) {}
    Cell(const QString& t) : m_v(t) {}
    Cell(QString&& t) : m_v(std::move(t)) {}
    Cell(const char*) = delete; // keep encodings explicit

    Kind kind() const { return Kind(m_v.index()); }
    bool isEmpty() const { return m_v.index() == 0; }
    bool isNumber() const { return m_v.index() == 1; }
    bool isText() const { return m_v.index() == 2; }

    // Numeric value: empty is 0, a text is 0 unless it reads as a number.
    double number() const;
    // Whole-number part, rounding down.
    long long whole() const;
    // Text value: empty is "", a number its plain decimal text.
    QString text() const;
    // Cheap access to a stored text without conversion; nullptr otherwise.
    const QString* textPtr() const { return std::get_if<QString>(&m_v); }

    // Compared with a text: an empty cell reads as "", a number is never equal.
    bool equalsText(QStringView t) const
    {
        if (const QString* p = textPtr())
            return *p == t;
        return isEmpty() && t.isEmpty();
    }

    // "Field 0 is 0": the slot holds no record.
    bool isZero() const { return number() == 0; }

    // The number grammar of the catalogue file and the comparisons: optional
    // sign, digits, optional decimal point and digits. Out of range counts as
    // "not a number", so every number read is finite.
    static bool parseNumber(const char* b, const char* e, double* out);
    static bool parseNumber(QStringView s, double* out);
    // Plain decimal, never an exponent, with enough digits to read back the
    // same: what the panel, the searches and the file all show.
    static constexpr int NumberTextMax = 400;
    static int formatNumber(double n, char* buf); // buf holds NumberTextMax
    static QString numberText(double n);

    friend bool operator==(const Cell& a, const Cell& b) { return a.m_v == b.m_v; }

private:
    std::variant<std::monostate, double, QString> m_v;
};

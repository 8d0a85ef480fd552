#include "cell.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

double Cell::number() const
{
    switch (m_v.index()) {
    case 1:
        return std::get<double>(m_v);
    case 2: {
        double d = 0;
        return parseNumber(std::get<QString>(m_v), &d) ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

long long Cell::whole() const
{
    const double d = std::floor(number());
    if (!std::isfinite(d))
        return 0;
    // A hand-edited file may hold any number; keep the cast defined.
    constexpr double limit = 9.0e18;
    return static_cast<long long>(std::clamp(d, -limit, limit));
}

QString Cell::text() const
{
    switch (m_v.index()) {
    case 1:
        return numberText(std::get<double>(m_v));
    case 2:
        return std::get<QString>(m_v);
    default:
        return QString();
    }
}

bool Cell::parseNumber(const char* b, const char* e, double* out)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = b;
    bool negative = false;
    if (p != e && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* digitsStart = p;
    // Whole numbers of up to 15 digits, what the file holds nearly always,
    // are exact in a double: no need for the general conversion.
    if (e - p <= 15) {
        const char* q = p;
        long long whole = 0;
        while (q != e && isDigit(*q))
            whole = whole * 10 + (*q++ - '0');
        if (q == e && q != p) {
            const double v = double(whole);
            *out = negative ? -v : v;
            return true;
        }
    }
    int digits = 0;
    while (p != e && isDigit(*p)) {
        ++p;
        ++digits;
    }
    if (p != e && *p == '.') {
        ++p;
        while (p != e && isDigit(*p)) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0 || p != e)
        return false;
    double v = 0;
    const auto r = std::from_chars(digitsStart, e, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        return false;
    *out = negative ? -v : v;
    return true;
}

bool Cell::parseNumber(QStringView s, double* out)
{
    // Only ASCII can be a number; anything longer than a double's longest
    // plain form cannot be one we wrote, but is read all the same.
    QVarLengthArray<char, 64> ascii(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x80)
            return false;
        ascii[i] = char(c);
    }
    return parseNumber(ascii.constData(), ascii.constData() + ascii.size(), out);
}

int Cell::formatNumber(double n, char* buf)
{
    std::to_chars_result r;
    if (n == std::floor(n) && std::fabs(n) < 9007199254740992.0)
        r = std::to_chars(buf, buf + NumberTextMax, static_cast<long long>(n));
    else
        r = std::to_chars(buf, buf + NumberTextMax, n, std::chars_format::fixed);
    if (r.ec != std::errc())
        return 0; // cannot happen for a finite double: the longest is ~330
    return int(r.ptr - buf);
}

QString Cell::numberText(double n)
{
    char buf[NumberTextMax];
    return QString::fromLatin1(buf, formatNumber(n, buf));
}

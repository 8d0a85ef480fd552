#include "cell.h"

#include <algorithm>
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

bool Cell::parseNumber(const QString& s, double* out)
{
    const int n = int(s.size());
    int i = 0;
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    int digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0 || i != n)
        return false;
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

QString Cell::numberText(double n)
{
    if (n == std::floor(n) && std::fabs(n) < 9.007199254740992e15)
        return QString::number(static_cast<long long>(n));
    return QString::number(n, 'g', 15);
}

#pragma once

#include <QLatin1StringView>
#include <QStringView>

// Finding a title from a Latin keyboard: the pinyin of its Chinese characters,
// its Latin letters and its digits.

// The toneless readings of one character ("chang", "zhang"); none for a
// character that is not Chinese or has no known reading. ü reads as "v" and
// as "u".
class Readings
{
public:
    Readings() = default;
    Readings(const quint16* first, int count) : m_first(first), m_count(count) {}
    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    QLatin1StringView at(int i) const;

private:
    const quint16* m_first = nullptr;
    int m_count = 0;
};
Readings ReadingsOf(char32_t c);

// What can be typed to find a title: lower-case letters and digits, this many.
constexpr int MaxTyped = 32;

// Whether `title` begins with `typed` (lower-case letters and digits). Each
// Chinese character takes the start of one of its readings, at least its first
// letter ("cglc", "chenguanglieche", "chenglc"); a Latin letter or digit takes
// itself, in either case and in full width; everything else is passed over.
bool TitleBeginsWithTyped(QStringView title, QStringView typed);

#pragma once

#include <QtGlobal>

// The Mandarin readings of the Chinese characters, generated at build time
// from the Unihan database (tools/pinyin). A character's code point picks its
// block of 128, the block its reading set, the set its syllables.
namespace PinyinTable {

constexpr int BlockBits = 7;

// The syllables, letters only, one after another: syllable k is
// SyllableText[SyllableStart[k] .. SyllableStart[k + 1]).
extern const char SyllableText[];
extern const quint16 SyllableStart[];
// Set k holds SetMembers[SetStart[k] .. SetStart[k + 1]); set 0 is empty.
extern const quint16 SetStart[];
extern const quint16 SetMembers[];
// The set of code point c is Entries[(BlockOf[c >> BlockBits] << BlockBits) | (c & 127)],
// for c >> BlockBits below BlockCount.
extern const quint16 BlockOf[];
extern const quint16 Entries[];
extern const int BlockCount;

} // namespace PinyinTable

/*
 * Matches import text loosely against allowed values by folding both sides the same way, and gives
 * each field's longest import text.
 */
#include "field_rules.h"

#include "state.h"

namespace FieldRules {
namespace {

QString folded(QStringView text)
{
    QString t = text.toString();
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            // Compatibility normalisation runs only when a non-ASCII character is there; it turns
            // full-width forms such as Ｄ and － into D and -.
            t = t.normalized(QString::NormalizationForm_KC);
            break;
        }
    }
    // Done after normalising, so full-width hyphens and spaces are removed too.
    t.removeIf([](QChar c) { return c == u'-' || c.isSpace(); });
    return t.toCaseFolded();
}

} // namespace

QString LooseMatch(const QStringList& allowed, QStringView text)
{
    const QString t = folded(text);
    for (const QString& v : allowed)
        if (folded(v) == t)
            return v;
    return QString();
}

int MaxTextOf(int field)
{
    return field == Field::Synopsis ? MaxSynopsisText : MaxShortText;
}

} // namespace FieldRules

// Where and why a catalogue does not read, in words and places a user can
// find in the file.
#include "catalogue_diagnosis.h"

#include "catalogue_encoding.h"
#include "gb18030.h"
#include "state.h"

#include <algorithm>

namespace Catalogue {
namespace {

// Length of the character that starts at p, for counting columns.
int characterBytes(const char* p, const char* e, bool utf8)
{
    // A UTF-8 lead byte gives the length of its sequence; a continuation or other byte below 0xC0
    // counts as one column alone. The length is capped by the bytes left, so a walk never steps
    // past `e`.
    const auto c = static_cast<unsigned char>(*p);
    if (utf8) {
        const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return int(std::min<qint64>(n, e - p));
    }
    // A replacement the load reads is a column too; a character cut short
    // by the end takes the rest.
    const int n = Gb18030::characterLength(p, e - p);
    return n != 0 ? qAbs(n) : int(e - p);
}

} // namespace

QString diagnosisReason(const ParseDiagnosis& d)
{
    using P = ParseDiagnosis::Problem;
    QString found;
    // At most 40 UTF-16 units of the value are shown, with control and format characters drawn as
    // a box so that the message stays on one line.
    for (QChar c : QStringView(d.found).left(40)) {
        const bool control =
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        found += control ? QChar(u'\u25A1') : c;
    }
    if (d.found.size() > 40)
        found += u'…';
    // Indexed by the field number, 1 to 10; the clamp keeps any other number inside the table.
    static const char* const fieldNames[] = {"",     "序号", "片名", "载体", "碟数", "类型",
                                             "等级", "位置", "简介", "碟号", "等待"};
    // Record 0 stands for the header, which has no field name.
    const QString where = d.record == 0
                              ? QStringLiteral("文件头")
                              : QStringLiteral("第 %1 条记录的第 %2 个字段（%3）")
                                    .arg(d.record)
                                    .arg(d.field)
                                    .arg(QString::fromUtf8(fieldNames[std::clamp(d.field, 0, 10)]));
    QString reason;
    switch (d.problem) {
    case P::None:
        return QString();
    case P::EmptyFile:
        reason = QStringLiteral("文件是空的，读不到文件头");
        break;
    case P::UnclosedText:
        reason = where + QStringLiteral("：引号开始的文本到文件结束都没有结束");
        break;
    case P::BadHeader:
        reason =
            QStringLiteral("文件头“%1”不是日期（应为 \"yyyy-mm-dd\"，第五个字符是“-”）").arg(found);
        break;
    case P::NoRecords:
        reason = QStringLiteral("文件头之后没有记录");
        break;
    case P::RecordCut:
        reason =
            QStringLiteral("第 %1 条记录不完整：读到第 %2 个字段时文件结束了（每条记录 10 个字段）")
                .arg(d.record)
                .arg(d.field);
        break;
    case P::RecordsAfterEmptyHeader:
        reason = QStringLiteral("第一行表示碟库是空的，其后却还有内容；照此读入，下次保存时其后的"
                                "记录会丢失");
        break;
    case P::DoubledLineEnds:
        reason = QStringLiteral("行尾是 CR CR LF（文件的行尾多半被转换了两次）；照此读下去，"
                                "每条记录都会错位");
        break;
    case P::NotANumber:
        reason =
            where + QStringLiteral("应是数字，却是“%1”（这条记录可能少了或多了字段）").arg(found);
        break;
    case P::TooManyRecords:
        reason = QStringLiteral("记录超过 %1 条：从第 %2 条起不会读入")
                     .arg(State::MaxRecords)
                     .arg(d.record);
        break;
    }
    // The earlier suspicious field is usually the cause, so it is appended after the failure it
    // led to.
    if (!d.earlier.isEmpty())
        reason += QStringLiteral("\n此前已有可疑之处，多半是原因：") + d.earlier;
    return reason;
}

QString diagnosisText(const ParseDiagnosis& d)
{
    if (d.problem == ParseDiagnosis::Problem::None)
        return QString();
    // The place comes before the reason, and the reason may itself end with an earlier diagnosis
    // in this same form.
    return QStringLiteral("第 %1 行第 %2 列（字节偏移 %3）：%4")
        .arg(d.line)
        .arg(d.column)
        .arg(d.offset)
        .arg(diagnosisReason(d));
}

Locator::Locator(QByteArrayView bytes) : m_bytes(bytes)
{
    const TextEncoding e = textEncodingOf(bytes);
    m_utf8 = e != TextEncoding::CodePage;
    m_start = e == TextEncoding::Utf8WithBom ? 3 : 0;
    m_offset = m_start;
}

LineColumn Locator::at(qint64 offset)
{
    // An offset before the last one asked for restarts the walk from the start; rising offsets
    // continue from where the last walk stopped.
    if (offset < m_offset) {
        m_offset = m_start;
        m_at = LineColumn();
    }
    const char* p = m_bytes.data() + m_offset;
    const char* const to = m_bytes.data() + std::min<qint64>(offset, m_bytes.size());
    const char* const end = m_bytes.data() + m_bytes.size();
    while (p < to) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n' || (c == '\r' && (p + 1 == end || p[1] != '\n'))) {
            ++m_at.line;
            m_at.column = 1;
            ++p;
        } else if (c == '\r') {
            ++p;
        } else {
            ++m_at.column;
            p += characterBytes(p, end, m_utf8);
        }
    }
    // A character that spans the requested offset is walked whole, so the stored position may lie
    // a few bytes past the offset asked for.
    m_offset = p - m_bytes.data();
    return m_at;
}

} // namespace Catalogue

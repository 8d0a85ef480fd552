#include "spreadsheet_columns.h"

namespace CsvColumns {
namespace {

struct Names
{
    const char16_t* chinese;
    const char16_t* english;
    QStringList others;
};

// 备注 is deliberately none of them: a remark is not a synopsis.
const QList<Names>& table()
{
    static const QList<Names> v = {
        {u"片名", u"title", {QStringLiteral("标题"), QStringLiteral("名称")}},
        {u"载体", u"media", {QStringLiteral("介质")}},
        {u"碟数", u"discs", {QStringLiteral("光盘数"), QStringLiteral("张数")}},
        {u"类型", u"genre", {QStringLiteral("类别"), QStringLiteral("分类")}},
        {u"等级",
         u"rating",
         {QStringLiteral("星级"), QStringLiteral("评分"), QStringLiteral("评级")}},
        {u"位置", u"location", {QStringLiteral("存放位置"), QStringLiteral("存放")}},
        {u"简介", u"synopsis", {QStringLiteral("内容简介")}},
        {u"碟号", u"discNumber", {QStringLiteral("编号"), QStringLiteral("光盘编号")}},
        {u"等待", u"waiting", {QStringLiteral("等待区")}},
    };
    return v;
}

QStringList column(const char16_t* Names::*which)
{
    QStringList out;
    for (const Names& n : table())
        out << QString::fromUtf16(n.*which);
    return out;
}

} // namespace

const QStringList& Chinese()
{
    static const QStringList v = column(&Names::chinese);
    return v;
}

const QStringList& English()
{
    static const QStringList v = column(&Names::english);
    return v;
}

QStringList acceptedNames(int field)
{
    const int i = field - 1;
    if (i < 0 || i >= Count)
        return {};
    return QStringList{Chinese().at(i), English().at(i)} + table().at(i).others;
}

int fieldOf(QStringView name)
{
    const QStringView n = name.trimmed();
    for (int field = 1; field <= Count; ++field)
        for (const QString& accepted : acceptedNames(field))
            if (n.compare(accepted, Qt::CaseInsensitive) == 0)
                return field;
    return 0;
}

QString acceptedText()
{
    QStringList parts;
    for (int field = 1; field <= Count; ++field) {
        QStringList names = acceptedNames(field);
        const QString first = names.takeFirst();
        parts << first + QStringLiteral("（") + names.join(u'、') + QStringLiteral("）");
    }
    return parts.join(u'、');
}

} // namespace CsvColumns

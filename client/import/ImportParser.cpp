#include "import/ImportParser.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace ImportParser {

namespace {

const QString tooLargeMessage = QStringLiteral("文件超过 100 MB，暂不支持导入；请拆分后再导入。");

bool isTrimmable(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Keeps a line when it has a title and an offer ID.
void keepRow(QList<ProductRow> &rows, const std::array<QString, 9> &values)
{
    if (!values[0].isEmpty() && !values[1].isEmpty())
        rows.append(rowFrom(values));
}

void readTextLine(QStringView line, QList<ProductRow> &rows)
{
    line = trimSpaces(line);
    if (line.isEmpty())
        return;
    // The last eight fields are fixed; everything before them is the title.
    qsizetype commas[8];
    int found = 0;
    for (qsizetype i = line.size() - 1; i >= 0 && found < 8; --i) {
        if (line[i] == u',')
            commas[found++] = i;
    }
    if (found < 8)
        return;
    std::array<QString, 9> values;
    values[0] = trimSpaces(line.first(commas[7])).toString();
    for (int field = 1; field <= 8; ++field) {
        const qsizetype begin = commas[8 - field] + 1;
        const qsizetype end = field == 8 ? line.size() : commas[7 - field];
        values[field] = trimSpaces(line.sliced(begin, end - begin)).toString();
    }
    keepRow(rows, values);
}

}

const QStringList &fieldOrder()
{
    static const QStringList order = {
        QStringLiteral("title"), QStringLiteral("offerId"), QStringLiteral("link"),
        QStringLiteral("image"), QStringLiteral("price"), QStringLiteral("sales"),
        QStringLiteral("repurchaseRate"), QStringLiteral("shop"), QStringLiteral("region"),
    };
    return order;
}

const QHash<QString, QString> &headerMap()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("标题"), QStringLiteral("title")},
        {QStringLiteral("产品ID"), QStringLiteral("offerId")},
        {QStringLiteral("产品链接"), QStringLiteral("link")},
        {QStringLiteral("图片链接"), QStringLiteral("image")},
        {QStringLiteral("价格"), QStringLiteral("price")},
        {QStringLiteral("累计销量"), QStringLiteral("sales")},
        {QStringLiteral("复购率"), QStringLiteral("repurchaseRate")},
        {QStringLiteral("店铺名称"), QStringLiteral("shop")},
        {QStringLiteral("地址"), QStringLiteral("region")},
    };
    return map;
}

ProductRow rowFrom(const std::array<QString, 9> &values)
{
    ProductRow row;
    row.title = values[0];
    row.offerId = values[1];
    row.link = values[2];
    row.image = values[3];
    row.price = values[4];
    row.sales = values[5];
    row.repurchaseRate = values[6];
    row.shop = values[7];
    row.region = values[8];
    return row;
}

QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString decodeUtf8(QByteArrayView bytes)
{
    // QString::fromUtf8() would drop a leading byte order mark.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QList<ProductRow> parseText(QStringView text)
{
    QList<ProductRow> rows;
    qsizetype pos = 0;
    while (true) {
        const qsizetype lineFeed = text.indexOf(u'\n', pos);
        QStringView line = text.sliced(pos, (lineFeed < 0 ? text.size() : lineFeed) - pos);
        // CR LF ends a line like LF; a carriage return alone stays in its line.
        if (lineFeed >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        readTextLine(line, rows);
        if (lineFeed < 0)
            break;
        pos = lineFeed + 1;
    }
    return rows;
}

QList<ProductRow> parseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > maxFileBytes)
        throw ImportError{tooLargeMessage};
    // Read in pieces so that a file which grows, or a device without a size,
    // is still cut off at the limit.
    QByteArray bytes;
    if (!file.isSequential())
        bytes.reserve(file.size() + (1 << 20));
    constexpr qint64 piece = 1 << 20;
    qint64 got = 0;
    do {
        const qsizetype before = bytes.size();
        bytes.resize(before + piece);
        got = file.read(bytes.data() + before, piece);
        if (got < 0)
            return {};
        bytes.resize(before + got);
        if (bytes.size() > maxFileBytes)
            throw ImportError{tooLargeMessage};
    } while (got > 0);
    if (QFileInfo(path).suffix().toLower() == u"xlsx")
        return parseXlsx(bytes);
    return parseText(decodeUtf8(bytes));
}

MergeResult merge(const QList<ProductRow> &existing, const QList<ProductRow> &incoming)
{
    MergeResult result;
    result.list = existing;
    // Position of each offer ID's first row. A hand-edited draft may hold an ID
    // twice; its later copies then stay as they are.
    QHash<QString, qsizetype> position;
    position.reserve(existing.size() + incoming.size());
    for (qsizetype i = 0; i < existing.size(); ++i) {
        if (!position.contains(existing[i].offerId))
            position.insert(existing[i].offerId, i);
    }
    for (const ProductRow &row : incoming) {
        if (row.offerId.isEmpty())
            continue;
        const auto found = position.constFind(row.offerId);
        if (found != position.cend()) {
            result.list[*found] = row;
            ++result.updated;
        } else {
            position.insert(row.offerId, result.list.size());
            result.list.append(row);
            ++result.added;
        }
    }
    return result;
}

}

/*
 * Turns prompts, ratio texts and lines of text into placeholder media built in memory. Pictures
 * and clips share cardImage(): card() encodes its result as PNG, while clip() paints a moving band
 * over copies of it, encodes each copy as JPEG and wraps the frames in an AVI container. The
 * container is put together from the inside out, so that each enclosing size is taken from data
 * that is already complete.
 */
#include "FakeMedia.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace FakeMedia {

QColor colourFor(const QString &prompt)
{
    static const std::pair<const char16_t *, QColor> words[] = {
        {u"红", QColor(214, 48, 49)},   {u"橙", QColor(240, 130, 40)},  {u"黄", QColor(240, 200, 40)},
        {u"绿", QColor(46, 160, 90)},   {u"青", QColor(40, 170, 170)},  {u"蓝", QColor(45, 110, 210)},
        {u"紫", QColor(130, 80, 190)},  {u"粉", QColor(240, 140, 170)}, {u"黑", QColor(40, 40, 40)},
        {u"白", QColor(235, 235, 230)}, {u"灰", QColor(140, 140, 140)}, {u"棕", QColor(140, 90, 50)},
    };
    qsizetype first = -1;
    QColor found;
    for (const auto &[word, colour] : words) {
        const qsizetype at = prompt.indexOf(QString::fromUtf16(word));
        // The earliest position in the prompt wins, not the table order: for 蓝底红瓶 red matches
        // first at 2, then blue at 0 replaces it.
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            found = colour;
        }
    }
    if (first >= 0)
        return found;
    const QByteArray hash = QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Md5);
    // The first hash byte is scaled to a hue from 0 to 359 and the second gives a saturation from
    // 120 to 219; brightness stays fixed.
    return QColor::fromHsv(quint8(hash.at(0)) * 359 / 255, 120 + quint8(hash.at(1)) % 100, 200);
}

QSize sizeForRatio(const QString &ratio)
{
    const QStringList parts = ratio.split(u':');
    bool okWidth = false;
    bool okHeight = false;
    const double w = parts.value(0).toDouble(&okWidth);
    const double h = parts.value(1).toDouble(&okHeight);
    // A missing part reads as empty text through value(), so its conversion fails here instead of
    // indexing out of range. 4:1 still passes and gives 800 x 200; 5:1 falls back to the square.
    if (parts.size() != 2 || !okWidth || !okHeight || w <= 0 || h <= 0 || w / h > 4 || h / w > 4)
        return {800, 800};
    // For 3:4 the height is the long side, so the width becomes 800 * 3 / 4 = 600.
    return w >= h ? QSize(800, int(800 * h / w)) : QSize(int(800 * w / h), 800);
}

static QImage cardImage(QSize size, const QColor &colour, const QStringList &lines)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect panel =
        image.rect().adjusted(size.width() / 10, size.height() / 4, -size.width() / 10, -size.height() / 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawRoundedRect(panel, 18, 18);
    painter.setPen(QColor(28, 24, 20));
    QFont font = painter.font();
    // The floor of 12 takes effect for clips, where 240 / 22 would give 10 pixels.
    font.setPixelSize(qMax(12, size.height() / 22));
    painter.setFont(font);
    painter.drawText(panel.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, lines.join(u'\n'));
    return image;
}

QByteArray card(QSize size, const QColor &colour, const QStringList &lines)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    cardImage(size, colour, lines).save(&buffer, "PNG");
    return png;
}

namespace {

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

QByteArray chunk(const char *fourcc, const QByteArray &data)
{
    QByteArray out(fourcc, 4);
    put32(out, quint32(data.size()));
    out += data;
    // Chunks are padded to an even length, but the size field leaves the pad out: 5 bytes of data
    // are recorded as 5 and take 14 bytes in all.
    if (data.size() % 2)
        out += '\0';
    return out;
}

QByteArray list(const char *type, const QByteArray &data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}

} // namespace

QByteArray clip(const QColor &colour, const QStringList &lines)
{
    constexpr int width = 320;
    constexpr int height = 240;
    constexpr int fps = 10;
    constexpr int frameCount = 20;

    const QImage base = cardImage({width, height}, colour, lines);
    QList<QByteArray> frames;
    for (int i = 0; i < frameCount; ++i) {
        QImage frame = base;
        QPainter painter(&frame);
        // The band moves 16 pixels per frame, from 0 to 304, where the picture edge cuts it off.
        painter.fillRect(QRect(i * width / frameCount, height - 24, width / 4, 16), colour.darker(160));
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        frame.save(&buffer, "JPG", 80);
        frames.append(jpeg);
    }

    quint32 largest = 0;
    for (const QByteArray &frame : frames)
        largest = qMax(largest, quint32(frame.size()));

    QByteArray avih;
    put32(avih, 1000000 / fps);
    put32(avih, largest * fps);
    put32(avih, 0);
    put32(avih, 0x10); // has an index
    put32(avih, frameCount);
    put32(avih, 0);
    put32(avih, 1);
    put32(avih, largest);
    put32(avih, width);
    put32(avih, height);
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    QByteArray strh("vidsMJPG", 8);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put32(strh, 0);
    put32(strh, 1);
    put32(strh, fps);
    put32(strh, 0);
    put32(strh, frameCount);
    put32(strh, largest);
    put32(strh, 0xFFFFFFFF);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, width);
    put16(strh, height);

    QByteArray strf;
    put32(strf, 40);
    put32(strf, width);
    put32(strf, height);
    put16(strf, 1);
    put16(strf, 24);
    strf += "MJPG";
    put32(strf, width * height * 3);
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    QByteArray movi;
    QByteArray index;
    for (const QByteArray &frame : frames) {
        index += "00dc";
        put32(index, 0x10);
        // Offsets count from the "movi" type word, hence the 4, and the entry must be written
        // before its frame is appended. After a first frame of 1001 bytes the second entry gets 4
        // + 8 + 1001 + 1 = 1014.
        put32(index, quint32(4 + movi.size()));
        put32(index, quint32(frame.size()));
        movi += chunk("00dc", frame);
    }

    const QByteArray body = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)))
        + list("movi", movi) + chunk("idx1", index);
    QByteArray riff("RIFF", 4);
    // The size covers the "AVI " word and the body, but not the eight bytes of "RIFF" and the size
    // itself.
    put32(riff, quint32(4 + body.size()));
    return riff + "AVI " + body;
}

}

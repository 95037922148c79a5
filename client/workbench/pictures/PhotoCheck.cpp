#include "workbench/pictures/PhotoCheck.h"

#include "workbench/pictures/JpegRows.h"
#include "workbench/pictures/PhotoReads.h"
#include "workbench/pictures/PictureDecoder.h"
#include "workbench/pictures/RawImage.h"
#include "workbench/text/WorkbenchText.h"

#include "core/TextRules.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

// A data URL is known by its length and a hash of its text: a look-up hashes
// the text (some milliseconds for a photo of megabytes) and decodes nothing.
using Key = std::pair<qsizetype, size_t>;

Key keyOf(const QString &source)
{
    return {source.size(), qHash(QStringView(source), 0x6d61766cu)};
}

// The verdicts of the photos met since the client started. Only whole,
// broken and too large pictures are kept; a handful of numbers each.
struct Remembered
{
    QMutex lock;
    QHash<Key, PhotoCheck::Verdict> verdicts;
};

Remembered &verdictsMet()
{
    static Remembered kept;
    return kept;
}

// Past this many the oldest verdicts would be of photos long gone: all are
// forgotten, and a photo still in use is checked once more.
constexpr qsizetype rememberedAtMost = 4096;

// A PNG, a GIF or a BMP read through to its end a row at a time (PhotoReads),
// whatever its size; nothing for bytes of another kind.
std::optional<PhotoReads::Read> readThrough(const QByteArray &bytes)
{
    for (const auto read : {&PhotoReads::png, &PhotoReads::gif}) {
        if (const PhotoReads::Read got = read(bytes, PhotoReads::workLimit);
            got.outcome != PhotoReads::Read::Outcome::NotThisKind)
            return got;
    }
    if (const PhotoReads::Read got = PhotoReads::bmp(bytes); got.outcome != PhotoReads::Read::Outcome::NotThisKind)
        return got;
    return std::nullopt;
}

// Whether the bytes begin as a picture of a kind the workbench reads: such
// bytes that its reader does not take are a picture that does not decode,
// not something else.
bool ofAKindRead(const QByteArray &bytes)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    return bytes.startsWith(png) || bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") || bytes.startsWith("BM")
        || (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP");
}

// Whether a RIFF file (a WEBP) ends before what its header, or one of its
// chunks, says it holds: a copy broken off part way. Each size is counted
// into the bytes there are.
bool riffCutShort(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF"))
        return false;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 held = bytes.size();
    const qint64 claimed = qint64(qFromLittleEndian<quint32>(data + 4)) + 8;
    if (claimed > held)
        return true;
    for (qint64 at = 12; at < claimed;) {
        if (claimed - at < 8)
            return true;
        const qint64 chunk = qFromLittleEndian<quint32>(data + at + 4);
        // Each chunk's data, to a whole two bytes.
        at += 8 + chunk + (chunk & 1);
        if (at > claimed)
            return true;
    }
    return false;
}

}

PhotoCheck::Verdict PhotoCheck::ofBytes(const QByteArray &bytes)
{
    switch (JpegRows::wholeness(bytes)) {
    case JpegRows::Wholeness::Whole:
        // A JPEG of any size is used: it is decoded scaled down.
        return Verdict::Whole;
    case JpegRows::Wholeness::Broken:
        return Verdict::Broken;
    case JpegRows::Wholeness::NoJpeg:
        break;
    }
    // What the workbench's decoder makes of the header, asked of the reader
    // it decodes with: whether it reads the picture at all (a BMP coded in a
    // way it does not know is no picture to it), and the size it shows it at
    // (a GIF's screen, however large its frames; a screen of nothing takes
    // the reach of the first frame). Reading the header holds no pixels.
    QByteArray data = bytes;
    QBuffer input(&data);
    if (!input.open(QIODevice::ReadOnly))
        return Verdict::NoPicture;
    QImageReader reader(&input);
    const QSize shown = reader.canRead() ? PictureDecoder::claimedSize(reader) : QSize();
    if (shown.isEmpty())
        return ofAKindRead(bytes) ? Verdict::Broken : Verdict::NoPicture;
    // A PNG, a GIF or a BMP read to its end a row at a time, whatever its
    // size, as Qt's reader of its kind reads it (which hands back the part it
    // read of a GIF or a BMP cut short): a picture cut short is told broken
    // before it is told too large, which is what the seller has to mend
    // first. Past the bounds the workbench would neither show it nor use it.
    if (const std::optional<PhotoReads::Read> read = readThrough(bytes)) {
        switch (read->outcome) {
        case PhotoReads::Read::Outcome::Whole:
            return PictureDecoder::oversized(shown) ? Verdict::TooLarge : Verdict::Whole;
        case PhotoReads::Read::Outcome::TooMuch:
            return Verdict::TooLarge;
        case PhotoReads::Read::Outcome::Broken:
        case PhotoReads::Read::Outcome::NotThisKind:
            return Verdict::Broken;
        }
    }
    // Every other kind (a WEBP) through Qt's reader, which decodes it to its
    // end or not at all, holding the picture: only within the bounds. One
    // past them is not decoded: it is too large once its file is whole, and
    // broken, whatever it claims, where it ends before its data.
    if (PictureDecoder::oversized(shown))
        return riffCutShort(bytes) ? Verdict::Broken : Verdict::TooLarge;
    return reader.read().isNull() ? Verdict::Broken : Verdict::Whole;
}

PhotoCheck::Verdict PhotoCheck::ofSource(const QString &source, const QByteArray &bytes)
{
    const Verdict verdict = ofBytes(bytes);
    remember(source, verdict);
    return verdict;
}

PhotoCheck::Verdict PhotoCheck::ofSource(const QString &source)
{
    if (!source.startsWith(QLatin1String("data:")))
        return Verdict::NoPicture;
    if (const std::optional<Verdict> known = remembered(source))
        return *known;
    const std::optional<RawImage> raw = RawImage::fromSource(source);
    if (!raw)
        return Verdict::NoPicture;
    return ofSource(source, raw->bytes);
}

std::optional<PhotoCheck::Verdict> PhotoCheck::remembered(const QString &source)
{
    const Key key = keyOf(source);
    Remembered &kept = verdictsMet();
    const QMutexLocker hold(&kept.lock);
    const auto found = kept.verdicts.constFind(key);
    if (found == kept.verdicts.constEnd())
        return std::nullopt;
    return *found;
}

void PhotoCheck::remember(const QString &source, Verdict verdict)
{
    if (verdict == Verdict::NoPicture)
        return;
    const Key key = keyOf(source);
    Remembered &kept = verdictsMet();
    const QMutexLocker hold(&kept.lock);
    if (kept.verdicts.size() >= rememberedAtMost)
        kept.verdicts.clear();
    kept.verdicts.insert(key, verdict);
}

QCoro::Task<PhotoCheck::Verdict> PhotoCheck::aside(QString source)
{
    // The future is made before the co_await: a temporary holding a text in
    // the awaited expression is destroyed twice by this compiler.
    QFuture<Verdict> checked = QtConcurrent::run(PictureDecoder::pool(), [source] { return ofSource(source); });
    const Verdict verdict = co_await checked;
    co_return verdict;
}

QString PhotoCheck::shortName(const QString &name)
{
    // A line break or a right-to-left override in a name (a file's, or a
    // link's, %0A, %E2%80%AE) would break or turn the message, and a name of
    // a hundred characters would crowd the others out of it.
    const QString shown = WorkbenchText::trimSpaces(TextRules::withoutControls(name, TextRules::LineBreaks::Space));
    const qsizetype count = TextRules::graphemeCount(shown);
    if (count <= longestName)
        return shown;
    // Cut in the middle: a phone's or a screenshot's names differ in their
    // last digits, before the extension, and a cut at the end would show
    // twelve of them as one name.
    const qsizetype tail = (longestName - 1) / 2 + 1;
    const qsizetype head = longestName - 1 - tail;
    return TextRules::leftGraphemes(shown, head) + QStringLiteral("…")
        + shown.mid(TextRules::leftGraphemes(shown, count - tail).size());
}

QString PhotoCheck::quotedNames(const QStringList &names, qsizetype shown)
{
    QString named;
    for (const QString &name : names.first(std::clamp(shown, qsizetype(0), names.size())))
        named += QStringLiteral("「") + shortName(name) + QStringLiteral("」");
    if (names.size() > shown)
        named += QStringLiteral("等 ") + QString::number(names.size()) + QStringLiteral(" 张");
    return named;
}

QString PhotoCheck::leftOutText(const QStringList &unreadable, const QStringList &tooLarge, const QString &ending,
                                const QStringList &notDownloaded)
{
    // A sentence for each reason, with the photos it covers: the unreadable
    // apart from those too large and those that never came, which want other
    // remedies. The names shown are shared out: one for each reason first,
    // then the rest in the order of the reasons.
    const QList<const QStringList *> groups{&unreadable, &tooLarge, &notDownloaded};
    QList<qsizetype> shown;
    qsizetype left = namesShown;
    for (const QStringList *names : groups) {
        shown << std::min<qsizetype>(names->size(), 1);
        left -= shown.last();
    }
    for (qsizetype i = 0; i < groups.size() && left > 0; ++i) {
        const qsizetype more = std::min(left, groups.at(i)->size() - shown.at(i));
        shown[i] += more;
        left -= more;
    }
    QStringList said;
    if (!unreadable.isEmpty())
        said << QStringLiteral("图片") + quotedNames(unreadable, shown.at(0))
                + QStringLiteral("无法读取（文件不完整或已损坏），") + ending;
    if (!tooLarge.isEmpty())
        said << QStringLiteral("图片") + quotedNames(tooLarge, shown.at(1))
                + QStringLiteral("尺寸过大，无法使用（最长边不超过 %1 像素、总像素不超过 %2 万），")
                      .arg(PictureDecoder::maxSide)
                      .arg(PictureDecoder::maxPixels / 10000)
                + ending;
    if (!notDownloaded.isEmpty())
        said << QStringLiteral("图片") + quotedNames(notDownloaded, shown.at(2)) + QStringLiteral("无法下载，")
                + ending;
    return said.join(QStringLiteral("；"));
}

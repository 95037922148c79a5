#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <optional>

// Whether a photo a seller brings holds its picture whole. A photo cut short
// (a copy broken off part way) still has a header as good as the whole one's,
// and Qt's JPEG reader draws the rows it lacks in grey without a word: such a
// photo would be shown half grey and paid for with every picture made of it.
// It is refused where it enters the workbench (the upload, a collection) and
// before any request is made of it (the reference of a main image, the detail
// set and the poster; a video's first frame).
//
// A photo is decoded once for this: the verdict is remembered for the data
// URL's text, so that the next run, the next aspect of a video or the next
// shot of a set looks it up instead of decoding it again.
class PhotoCheck
{
public:
    enum class Verdict {
        Whole, // a picture, every bit of its data there
        Broken, // a picture of a kind the client reads that does not decode whole
        NoPicture, // bytes of no kind the client reads, or no data URL at all
        TooLarge, // a picture whole as far as read, too large for the workbench to show or use
    };

    // The verdict of a picture's bytes: whole exactly when the workbench's
    // decoder (PictureDecoder) shows the picture they hold, every bit of it,
    // within its bounds. The kind, and the size it is shown at, are asked of
    // the reader the decoder decodes with, from the header (a GIF is shown at
    // the size of its screen; a BMP coded in a way that reader does not know
    // is broken); the data are read in the memory of a row or so, as that
    // reader reads them: a JPEG's by libjpeg to its last bit (at an eighth of
    // its size), a PNG's, a GIF's or a BMP's to its end a row at a time
    // (PhotoReads), whatever their size; any other kind (WEBP) decoded by
    // Qt's reader, which refuses one cut short, within the bounds. A picture
    // past the bounds that no reader here scales while it decodes (all but a
    // JPEG) is too large: the workbench would neither show it nor use it.
    // Any thread; takes a while for a large photo.
    static Verdict ofBytes(const QByteArray &bytes);
    // The verdict of the bytes `source` (a data URL) holds, as ofBytes gives
    // it, remembered for `source`.
    static Verdict ofSource(const QString &source, const QByteArray &bytes);
    // The verdict of a data URL: the one remembered for it, else its bytes
    // decoded and checked (and remembered). NoPicture for a link or any other
    // text. Any thread.
    static Verdict ofSource(const QString &source);
    // The verdict remembered for `source`, without decoding anything.
    static std::optional<Verdict> remembered(const QString &source);
    static void remember(const QString &source, Verdict verdict);
    // ofSource on the thread pool, awaited on the main thread.
    static QCoro::Task<Verdict> aside(QString source);

    // What the seller is told of the photos left out: a sentence for each
    // reason, with the photos it covers, joined by "；":
    // "图片「a.jpg」「b.gif」无法读取（文件不完整或已损坏），<ending>", then, for those too
    // large, "图片「c.png」尺寸过大，无法使用（最长边不超过 8192 像素、总像素不超过 4000 万），<ending>",
    // then, for those a collection could not download, "图片「d.jpg」无法下载，<ending>";
    // empty when none was. The message names namesShown photos at most (each
    // reason one at least, the rest in the order of the reasons), each by its
    // shortName, and counts the rest of a reason's ("图片「a.jpg」「b.jpg」等 12 张无法读取…"),
    // so that every reason survives where the message is cut (a toast of
    // three lines). `ending` is what became of them ("未添加" for an upload,
    // "未采用" for a collection).
    static QString leftOutText(const QStringList &unreadable, const QStringList &tooLarge, const QString &ending,
                               const QStringList &notDownloaded = {});
    static constexpr qsizetype namesShown = 3;
    // The first `shown` of `names`, each by its shortName in 「」, one after
    // the other, then, when there are more, "等 <n> 张" of all of them.
    static QString quotedNames(const QStringList &names, qsizetype shown);
    // A photo's name as a message shows it: without control or format
    // characters (a line break becomes a space) and cut to longestName
    // characters in the middle, its start and its end (the extension and
    // the digits before it, where the names of a phone's photos differ)
    // either side of "…".
    static QString shortName(const QString &name);
    static constexpr qsizetype longestName = 24;
};

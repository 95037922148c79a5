#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One image source as the workbench keeps it: a data URL, or a link. A source
// read from the draft is held as bytes, one byte per character (both kinds
// are ASCII), half of what a QString takes; a source that came as text (a
// reply, a collected or uploaded photo) is kept as that very text, shared and
// never converted on the way, so handing a product's pictures to a snapshot or
// to the draft's thread copies nothing. A source held as bytes may also carry
// its text once one has been made for it (for the views, on a worker thread):
// both are the same source. Implicitly shared like the Qt values it holds.
class ImageSource
{
public:
    ImageSource() = default;
    // Implicit: every source that comes as text is kept as it is given.
    ImageSource(const QString &text);
    // `ascii` must hold only ASCII characters.
    static ImageSource fromAscii(QByteArray ascii);
    // Held as bytes when `text` is ASCII (converted here), else as text.
    static ImageSource compact(const QString &text);

    // The source as text: the text held, else made from the bytes (which
    // takes a while for a picture of megabytes).
    QString toString() const;
    operator QString() const { return toString(); }

    bool isEmpty() const { return size() == 0; }
    // The number of characters.
    qsizetype size() const { return isAscii() ? m_ascii.size() : m_text.size(); }
    // Whether it is held as bytes; then ascii() is the source.
    bool isAscii() const { return !m_ascii.isNull() || m_text.isNull(); }
    const QByteArray &ascii() const { return m_ascii; }
    // Whether its text is held (alone, or made beside its bytes); then
    // text() is the source.
    bool hasText() const { return !m_text.isNull(); }
    // The text held; a null text when there is none.
    const QString &text() const { return m_text; }

    // The same source with `text` (its very characters) held beside its bytes.
    ImageSource withText(QString text) const;
    // The same source as it is best kept when no view shows it: its bytes
    // alone where it has bytes.
    ImageSource kept() const;

    bool startsWith(QLatin1StringView prefix) const;

    friend bool operator==(const ImageSource &a, const ImageSource &b);
    friend bool operator==(const ImageSource &a, const QString &b);

    // Element by element, sharing each text.
    static QList<ImageSource> listOf(const QStringList &texts);
    // Element by element; a source held as bytes alone is converted.
    static QStringList textsOf(const QList<ImageSource> &sources);

private:
    QByteArray m_ascii; // null unless the source is held as bytes
    QString m_text; // null unless the source's text is held
};

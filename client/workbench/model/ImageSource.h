#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One image source as the workbench keeps it: a data URL, or a link. Both are
// ASCII, so the source is held one byte per character, half of what a QString
// takes for the same text; a source with other characters (a local path with a
// Chinese folder name, say) is held as text. Implicitly shared like the Qt
// values it holds. The QString is made only where one is asked for, which is
// where Qt needs one (a view's property, an image decoder keyed by text).
class ImageSource
{
public:
    ImageSource() = default;
    // Implicit: every source that comes as text can be kept as it is given.
    ImageSource(const QString &text);
    // `ascii` must hold only ASCII characters.
    static ImageSource fromAscii(QByteArray ascii);

    QString toString() const;
    operator QString() const { return toString(); }

    bool isEmpty() const { return m_ascii.isEmpty() && m_text.isEmpty(); }
    // The number of characters.
    qsizetype size() const { return m_text.isNull() ? m_ascii.size() : m_text.size(); }
    // Whether it is held as bytes; then ascii() is the source.
    bool isAscii() const { return m_text.isNull(); }
    const QByteArray &ascii() const { return m_ascii; }
    // The text, when it is not held as bytes.
    const QString &text() const { return m_text; }

    bool startsWith(QLatin1StringView prefix) const;

    friend bool operator==(const ImageSource &a, const ImageSource &b);
    friend bool operator==(const ImageSource &a, const QString &b);

    // Converted element by element.
    static QList<ImageSource> listOf(const QStringList &texts);
    static QStringList textsOf(const QList<ImageSource> &sources);

private:
    QByteArray m_ascii;
    QString m_text; // null unless the source has characters beyond ASCII
};

/*
 * Keeps a source in one of two forms, bytes for pure ASCII and a QString for the rest. Whether
 * m_text is null tells which form applies, and conversions and comparisons branch on it.
 */
#include "workbench/model/ImageSource.h"

ImageSource::ImageSource(const QString &text)
{
    // An empty text counts as ASCII, so m_text stays null for it.
    if (QtPrivate::isAscii(text))
        m_ascii = text.toLatin1();
    else
        m_text = text;
}

ImageSource ImageSource::fromAscii(QByteArray ascii)
{
    // Nothing is checked here: a byte above 0x7F would never equal the same source made from text.
    ImageSource source;
    source.m_ascii = std::move(ascii);
    return source;
}

QString ImageSource::toString() const
{
    return m_text.isNull() ? QString::fromLatin1(m_ascii) : m_text;
}

bool ImageSource::startsWith(QLatin1StringView prefix) const
{
    return m_text.isNull() ? m_ascii.startsWith(QByteArrayView(prefix.data(), prefix.size())) : m_text.startsWith(prefix);
}

bool operator==(const ImageSource &a, const ImageSource &b)
{
    if (a.isAscii() && b.isAscii())
        return a.m_ascii == b.m_ascii;
    // A text beyond ASCII never equals bytes that are ASCII.
    return !a.isAscii() && !b.isAscii() && a.m_text == b.m_text;
}

bool operator==(const ImageSource &a, const QString &b)
{
    if (!a.isAscii())
        return a.m_text == b;
    // Comparing through a Latin-1 view avoids making a QString.
    return QLatin1StringView(a.m_ascii) == b;
}

QList<ImageSource> ImageSource::listOf(const QStringList &texts)
{
    QList<ImageSource> sources;
    sources.reserve(texts.size());
    for (const QString &text : texts)
        sources.append(ImageSource(text));
    return sources;
}

QStringList ImageSource::textsOf(const QList<ImageSource> &sources)
{
    QStringList texts;
    texts.reserve(sources.size());
    for (const ImageSource &source : sources)
        texts.append(source.toString());
    return texts;
}

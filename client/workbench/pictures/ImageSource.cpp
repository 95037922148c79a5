/*
 * Keeps an image source as ASCII bytes, as text, or as both, and converts between the forms only
 * on request. Which members are null decides the form, so each function tests for null, not for
 * emptiness.
 */
#include "workbench/pictures/ImageSource.h"

ImageSource::ImageSource(const QString &text) : m_text(text) { }

ImageSource ImageSource::fromAscii(QByteArray ascii)
{
    ImageSource source;
    // A null array would read as "no bytes held".
    source.m_ascii = ascii.isNull() ? QByteArray("") : std::move(ascii);
    return source;
}

ImageSource ImageSource::compact(const QString &text)
{
    return QtPrivate::isAscii(text) ? fromAscii(text.toLatin1()) : ImageSource(text);
}

QString ImageSource::toString() const
{
    // Text made here is not stored: without withText, each call on a source held as bytes alone
    // converts again.
    return hasText() ? m_text : QString::fromLatin1(m_ascii);
}

ImageSource ImageSource::withText(QString text) const
{
    ImageSource source = *this;
    source.m_text = std::move(text);
    return source;
}

ImageSource ImageSource::kept() const
{
    // Without bytes the text is the only copy of the source, so it stays.
    if (m_ascii.isNull())
        return *this;
    return fromAscii(m_ascii);
}

bool ImageSource::startsWith(QLatin1StringView prefix) const
{
    return hasText() ? m_text.startsWith(prefix) : m_ascii.startsWith(QByteArrayView(prefix.data(), prefix.size()));
}

bool operator==(const ImageSource &a, const ImageSource &b)
{
    // Bytes decide first, so text held beside them on one side only makes no difference.
    if (!a.m_ascii.isNull() && !b.m_ascii.isNull())
        return a.m_ascii == b.m_ascii;
    if (a.hasText() && b.hasText())
        return a.m_text == b.m_text;
    // One is held as bytes alone, the other as text alone (or both are empty).
    if (a.hasText())
        return QLatin1StringView(b.m_ascii) == a.m_text;
    if (b.hasText())
        return QLatin1StringView(a.m_ascii) == b.m_text;
    // Neither side holds text here and at least one has no bytes: a default source equals one of
    // empty bytes, as QByteArray compares null and empty as equal.
    return a.m_ascii == b.m_ascii;
}

bool operator==(const ImageSource &a, const QString &b)
{
    if (a.hasText())
        return a.m_text == b;
    return QLatin1StringView(a.m_ascii) == b;
}

QList<ImageSource> ImageSource::listOf(const QStringList &texts)
{
    return QList<ImageSource>(texts.cbegin(), texts.cend());
}

QStringList ImageSource::textsOf(const QList<ImageSource> &sources)
{
    QStringList texts;
    texts.reserve(sources.size());
    for (const ImageSource &source : sources)
        texts.append(source.toString());
    return texts;
}

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes and file extension ("png", "webp" or "jpg") of a data-URL image
// source whose body is strict Base64.
struct RawImage
{
    QByteArray bytes;
    QString extension;

    // Nothing for any other source. Decodes the whole text: a large picture's
    // takes long enough to be kept off the main thread.
    static std::optional<RawImage> fromSource(const QString &source);
    // Whether fromSource gives bytes for the source, without decoding it.
    static bool isSource(const QString &source);
};

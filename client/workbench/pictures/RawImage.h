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

    // Nothing for any other source.
    static std::optional<RawImage> fromSource(const QString &source);
};

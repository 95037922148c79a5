#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

// The one way the client writes a file (the draft, the session, every export):
// the new content goes to a temporary file beside it, which then takes the
// file's place in one step. Whatever fails on the way (the folder, the disk
// filling up, a write cut short, the content itself) leaves the file exactly as
// it was, or absent if it was absent; nothing half-written is ever seen there.
class AtomicFile
{
public:
    // Writes `bytes` as the whole content of `path`. `permissions`, when given,
    // are the file's before its first byte is written (a secret is never
    // readable by others, not even for a moment) and stay after overwrites.
    // Returns why it failed in the seller's words (failureText), or nothing
    // once the file holds `bytes`.
    static std::optional<QString> write(const QString &path, const QByteArray &bytes,
                                        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // The same, the content written by `fill` into the open file; `fill`
    // returns false to give up, which leaves the file as it was.
    using Fill = std::function<bool(QIODevice &file)>;
    static std::optional<QString> writeWith(const QString &path, const Fill &fill,
                                            std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Why a file or folder could not be written, from the system's error
    // number, in Chinese as every message of the client: "磁盘空间不足",
    // "没有写入权限", else "无法写入文件". The system's own text is English
    // and says nothing a seller can act on.
    static QString failureText(int systemError);
};

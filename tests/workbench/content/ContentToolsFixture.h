// The workbench fixture plus a desktop that records what it is handed and
// small pictures in real image formats.
#pragma once

#include "WorkbenchFixture.h"

#include "core/DesktopServices.h"

#include <QBuffer>
#include <QImage>

namespace Fixture {

class RecordingDesktop final : public DesktopServices
{
public:
    RecordingDesktop() { DesktopServices::setCurrent(this); }
    ~RecordingDesktop() override { DesktopServices::setCurrent(nullptr); }

    QStringList openedFolders;
    QStringList revealedFiles;
    QStringList copiedTexts;

    void openFolder(const QString &path) override { openedFolders.append(path); }
    void revealFile(const QString &path) override { revealedFiles.append(path); }
    void copyText(const QString &text) override { copiedTexts.append(text); }

protected:
    bool openUrl(const QUrl &) override { return true; }
};

// A 4×3 picture encoded as `format` ("PNG", "JPEG").
inline QByteArray pictureBytes(const char *format, QColor colour = Qt::red)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QString pictureDataUrl(const char *format, const char *type)
{
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(type))
           + QString::fromLatin1(pictureBytes(format).toBase64());
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

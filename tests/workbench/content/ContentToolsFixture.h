// The workbench fixture plus a desktop that records what it is handed and
// small pictures in real image formats.
#pragma once

#include "TestPictures.h"
#include "WorkbenchFixture.h"

#include "RecordingDesktop.h"


namespace Fixture {

using ::RecordingDesktop;

// A 4×3 picture encoded as `format` ("PNG", "JPEG").
inline QByteArray pictureBytes(const char *format, QColor colour = Qt::red)
{
    return TestPictures::encoded(TestPictures::filled(4, 3, colour), format);
}

inline QString pictureDataUrl(const char *format, const char *type)
{
    return TestPictures::dataUrl(pictureBytes(format), type);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

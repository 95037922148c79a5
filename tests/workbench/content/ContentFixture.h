// Small pieces shared by the content tests: pictures as data URLs, a desktop
// that records instead of opening, dialogs that answer without a window.
#pragma once

#include "RecordingDesktop.h"
#include "TestPictures.h"
#include "AnsweringDialogs.h"

#include <QQueue>
#include <QStringList>
#include <QUrl>

namespace ContentFixture {

// A picture of one colour as a data URL of the given format.
inline QString pictureUrl(int width, int height, QColor color, const char *format = "PNG")
{
    const bool png = qstricmp(format, "PNG") == 0;
    return TestPictures::dataUrl(TestPictures::encoded(TestPictures::filled(width, height, color), format),
                                 png ? "image/png" : "image/jpeg");
}

using TestPictures::pngBytes;

// Installs itself as the desktop while it lives and notes what reaches it.
using ::RecordingDesktop;

// Dialogs that answer from queues and note each request.
using ::AnsweringDialogs;

}

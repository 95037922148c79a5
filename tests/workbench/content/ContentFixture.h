// Small pieces shared by the content tests: pictures as data URLs, a desktop
// that records instead of opening, dialogs that answer without a window.
#pragma once

#include "RecordingDesktop.h"
#include "TestPictures.h"
#include "core/FileDialogs.h"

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

// Save dialogs that give queued answers (nothing: cancelled) and note each request.
class AnsweringDialogs final : public FileDialogs
{
public:
    AnsweringDialogs() { FileDialogs::setCurrent(this); }
    ~AnsweringDialogs() override { FileDialogs::setCurrent(nullptr); }

    QQueue<std::optional<QString>> saveAnswers;
    QList<SaveRequest> saveRequests;

    std::optional<QStringList> askOpenFiles(const OpenRequest &, const QString &) override { return std::nullopt; }
    std::optional<QString> askSaveFile(const SaveRequest &request, const QString &) override
    {
        saveRequests << request;
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    std::optional<QString> askFolder(const FolderRequest &, const QString &) override { return std::nullopt; }
};

}

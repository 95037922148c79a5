// Small pieces shared by the content tests: pictures as data URLs, a desktop
// that records instead of opening, dialogs that answer without a window.
#pragma once

#include "TestPictures.h"
#include "core/DesktopServices.h"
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
class RecordingDesktop final : public DesktopServices
{
public:
    RecordingDesktop() { DesktopServices::setCurrent(this); }
    ~RecordingDesktop() override { DesktopServices::setCurrent(nullptr); }

    QList<QUrl> opened;
    QStringList folders;
    QStringList revealed;
    QStringList copied;

    void openFolder(const QString &path) override { folders << path; }
    void revealFile(const QString &path) override { revealed << path; }
    void copyText(const QString &text) override { copied << text; }

protected:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

// Save dialogs that give queued answers (nothing: cancelled) and note each request.
class AnsweringDialogs final : public FileDialogs
{
public:
    AnsweringDialogs() { FileDialogs::setCurrent(this); }
    ~AnsweringDialogs() override { FileDialogs::setCurrent(nullptr); }

    QQueue<std::optional<QString>> saveAnswers;
    QList<SaveRequest> saveRequests;

    std::optional<QStringList> openFiles(const OpenRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const SaveRequest &request) override
    {
        saveRequests << request;
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    std::optional<QString> chooseFolder(const FolderRequest &) override { return std::nullopt; }
};

}

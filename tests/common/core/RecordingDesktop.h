// A desktop that notes what it is handed instead of doing it; installs itself
// while it lives. With `failing` set it behaves like a desktop without a
// browser or file manager: every open reports its failure, after the call has
// returned.
#pragma once

#include "core/DesktopServices.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class RecordingDesktop final : public DesktopServices
{
public:
    RecordingDesktop() { DesktopServices::setCurrent(this); }
    ~RecordingDesktop() override { DesktopServices::setCurrent(nullptr); }

    bool failing = false;
    QList<QUrl> opened;
    QStringList folders;
    QStringList revealed;
    QStringList copied;

    void openFolder(const QString &path, Failed failed) override
    {
        folders << path;
        answer(std::move(failed));
    }
    void revealFile(const QString &path, Failed failed) override
    {
        revealed << path;
        answer(std::move(failed));
    }
    void copyText(const QString &text) override { copied << text; }

protected:
    void openUrl(const QUrl &url, Failed failed) override
    {
        opened << url;
        answer(std::move(failed));
    }

private:
    void answer(Failed failed)
    {
        if (failing && failed)
            QTimer::singleShot(0, std::move(failed));
    }
};

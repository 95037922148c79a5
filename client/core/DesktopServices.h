// The client's one seam for handing things to the desktop: opening links and
// folders, showing a file selected in the file manager, the clipboard.
// Models ask DesktopServices::current(); tests install a recorder.
#pragma once

#include <QString>
#include <QUrl>

class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // Opens a web link in the browser. Only http and https links with a host
    // are opened; anything else (file:, javascript:, custom schemes) is
    // refused. Returns whether the link was handed to the desktop.
    bool openWebLink(const QUrl &url);
    static bool isWebLink(const QUrl &url);

    // Opens a folder in the file manager.
    virtual void openFolder(const QString &path) = 0;
    // Shows the file selected in the file manager (freedesktop FileManager1),
    // falling back to opening its folder.
    virtual void revealFile(const QString &path) = 0;
    virtual void copyText(const QString &text) = 0;

    // The desktop in use: the real one unless a test installed another;
    // setCurrent(nullptr) restores it. The caller keeps ownership.
    static DesktopServices &current();
    static void setCurrent(DesktopServices *services);

protected:
    virtual bool openUrl(const QUrl &url) = 0;
};

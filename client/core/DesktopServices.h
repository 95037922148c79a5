// The client's one seam for handing things to the desktop: opening links and
// folders, showing a file selected in the file manager, the clipboard.
// Models ask DesktopServices::current(); tests install a recorder.
//
// A desktop without a browser or a file manager cannot open what it is
// handed; it tells so through the `failed` callback of each call, so that the
// caller can say so and hand the seller the link or the path some other way.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // Runs on the main thread, after the call has returned, when the desktop
    // could not open what it was handed. It may run a few seconds later (the
    // desktop's launcher reports its failure by ending).
    using Failed = std::function<void()>;

    // Opens a web link in the browser. Only http and https links with a host
    // are opened; anything else (file:, javascript:, custom schemes) is
    // refused, returning false without calling `failed`. Returns whether the
    // link was handed to the desktop.
    bool openWebLink(const QUrl &url, Failed failed);
    static bool isWebLink(const QUrl &url);

    // Opens a folder in the file manager.
    virtual void openFolder(const QString &path, Failed failed) = 0;
    // Shows the file selected in the file manager (freedesktop FileManager1),
    // falling back to opening its folder; `failed` when neither works.
    virtual void revealFile(const QString &path, Failed failed) = 0;
    virtual void copyText(const QString &text) = 0;

    // Hands `url` (a web link or a local file or folder) to the desktop's
    // launcher: xdg-open where it is installed, else what Qt finds. `done`
    // runs once, on the main thread after this returns, with whether it was
    // opened: false when no launcher could be started or the launcher ended
    // with a failure, true when it ended well or still runs (a browser it
    // started in the foreground) after `handOverMs`.
    static void launch(const QUrl &url, std::function<void(bool opened)> done, int handOverMs = 10000);

    // The desktop in use: the real one unless a test installed another;
    // setCurrent(nullptr) restores it. The caller keeps ownership.
    static DesktopServices &current();
    static void setCurrent(DesktopServices *services);

protected:
    virtual void openUrl(const QUrl &url, Failed failed) = 0;
};

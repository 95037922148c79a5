#include "core/DesktopServices.h"

#include "core/FileManagerReveal.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

class RealDesktopServices final : public DesktopServices
{
public:
    void openFolder(const QString &path) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    void revealFile(const QString &path) override
    {
        const QString folder = QFileInfo(path).absolutePath();
        revealInFileManager(path, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    }

    void copyText(const QString &text) override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }

protected:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

DesktopServices *installed = nullptr;

} // namespace

bool DesktopServices::isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool DesktopServices::openWebLink(const QUrl &url)
{
    if (!isWebLink(url))
        return false;
    return openUrl(url);
}

DesktopServices &DesktopServices::current()
{
    static RealDesktopServices real;
    return installed ? *installed : real;
}

void DesktopServices::setCurrent(DesktopServices *services)
{
    installed = services;
}

/*
 * Hands links, folders and text to the desktop and tells the caller when nothing could open them.
 * Callers go through current(); a web link must pass openWebLink's check before it reaches
 * openUrl, and the real implementation sends links and folders alike through launch(). There
 * xdg-open runs as a child process, and its end, a failed start or a timeout is turned into a
 * single answer.
 */
#include "core/DesktopServices.h"

#include "core/FileManagerReveal.h"
#include "core/MemoryPages.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// Success is dropped, since callers hear only of failures; an empty callback is allowed.
void reportFailure(bool opened, const DesktopServices::Failed &failed)
{
    if (!opened && failed)
        failed();
}

class RealDesktopServices final : public DesktopServices
{
public:
    void openFolder(const QString &path, Failed failed) override
    {
        launch(QUrl::fromLocalFile(path), [failed](bool opened) { reportFailure(opened, failed); });
    }

    void revealFile(const QString &path, Failed failed) override
    {
        const QString folder = QFileInfo(path).absolutePath();
        // Capturing `this` holds because the only instance is the static one in current(), which
        // outlives a late fallback.
        revealInFileManager(path, [this, folder, failed] { openFolder(folder, failed); });
    }

    void copyText(const QString &text) override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }

protected:
    void openUrl(const QUrl &url, Failed failed) override
    {
        launch(url, [failed](bool opened) { reportFailure(opened, failed); });
    }
};

DesktopServices *installed = nullptr;

} // namespace

bool DesktopServices::isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool DesktopServices::openWebLink(const QUrl &url, Failed failed)
{
    if (!isWebLink(url))
        return false;
    openUrl(url, std::move(failed));
    return true;
}

void DesktopServices::launch(const QUrl &url, std::function<void(bool opened)> done, int handOverMs)
{
    // Qt hands a link to xdg-open and reports only whether xdg-open started;
    // on a desktop without a browser or file manager xdg-open starts, finds
    // nothing and ends with an error. So run it here and watch how it ends.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(url);
        // Qt's result is known at once; posting it keeps `done` from running before launch()
        // returns.
        QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), opened] { done(opened); });
        return;
    }
    // The process object lives until xdg-open ends (also past the hand-over:
    // it may run a browser in the foreground, which must not be stopped).
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setProcessEnvironment(MemoryPages::environmentForOtherPrograms());
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Shared by the handlers below, so whichever outcome comes first uses up the callback for all
    // of them.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto answer = [pending](bool opened) {
        if (!*pending)
            return;
        // Taken out and cleared before it runs, so a later or nested answer finds nothing to call.
        const auto report = std::move(*pending);
        *pending = nullptr;
        report(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    // After a failed start finished() never comes, so the process is deleted here. A crash does
    // reach finished(), with an exit status other than NormalExit.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        answer(false);
        process->deleteLater();
    });
    // With the process as context, the timer dies with it if xdg-open ends first. Once this has
    // answered, a later failing exit no longer counts and only frees the process.
    QTimer::singleShot(handOverMs, process, [answer] { answer(true); });
    process->start();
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

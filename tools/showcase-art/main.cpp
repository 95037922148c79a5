/*
 * Renders the before and after bottle pictures at one shared size and saves them as JPEG files in
 * the folder given as the single argument; exit code 2 means wrong usage, 1 a folder or picture
 * that could not be written.
 */
#include "ShowcaseArt.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

// showcase-art <folder>: writes showcase_before.jpg and showcase_after.jpg there.
int main(int argc, char **argv)
{
    // A platform already set in the environment wins. The default has to be in place before
    // QGuiApplication is constructed, since that is when it is read.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: showcase-art <output-folder>\n";
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << "\n";
        return 1;
    }
    const QSize size(900, 840);
    const struct
    {
        const char *name;
        QImage image;
    } pictures[] = {
        {"showcase_before.jpg", ShowcaseArt::renderBefore(size)},
        {"showcase_after.jpg", ShowcaseArt::renderAfter(size)},
    };
    for (const auto &picture : pictures) {
        const QString path = out.filePath(QString::fromLatin1(picture.name));
        if (!picture.image.save(path, "JPEG", 88)) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}

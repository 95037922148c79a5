#include "app/QuickRenderer.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>

#include <xcb/xcb.h>

#include <cstdlib>
#include <iterator>
#include <memory>

namespace QuickRenderer {

bool drawsOnTheProcessor(const QByteArray &glRenderer)
{
    // Mesa's llvmpipe, softpipe and the old swrast ("Software Rasterizer"),
    // and Google's SwiftShader.
    const QByteArray name = glRenderer.toLower();
    for (const char *processor : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"}) {
        if (name.contains(processor))
            return true;
    }
    return false;
}

Choice decide(const Facts &facts)
{
    if (facts.rendererNamed)
        return Choice::Named;
    // A platform without a screen (offscreen, minimal) draws into memory:
    // with the processor, or through an OpenGL it may not have.
    const bool withScreen =
        facts.platform == QLatin1String("xcb") || facts.platform.startsWith(QLatin1String("wayland"));
    if (!withScreen && facts.platform != QLatin1String("eglfs"))
        return Choice::Software;
    if (facts.softwareOpenGlAsked || facts.x11GraphicsCard == false)
        return Choice::Software;
    // A graphics card may draw: what OpenGL turned out to be on this display
    // the last time, if anything.
    if (drawsOnTheProcessor(facts.rememberedRenderer))
        return Choice::Software;
    return Choice::OpenGl;
}

namespace {

const QString displayKey = QStringLiteral("renderer/display");
const QString rendererKey = QStringLiteral("renderer/openGl");
const QString foundAtKey = QStringLiteral("renderer/foundAt");
// How long a finding holds. A finding of the processor keeps the software
// renderer, so OpenGL never draws again to correct it: without an end, a
// driver installed later, or one launch with Mesa told to use llvmpipe
// (GALLIUM_DRIVER), would keep the software renderer on that display for good.
constexpr qint64 findingHoldsForSeconds = 7 * 24 * 3600;

struct DisplayFacts
{
    QString identity;
    std::optional<bool> graphicsCard;
};

// The X server's word, in one round trip: which of the extensions through
// which OpenGL reaches a graphics card it offers. Mesa draws through DRI3 or
// DRI2, NVIDIA's own driver through its GLX; a server with none of them
// (Xvfb, most remote desktops) leaves Mesa drawing on the processor.
DisplayFacts x11Facts(xcb_connection_t *connection)
{
    DisplayFacts facts;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    facts.identity = QStringLiteral("xcb|");
    if (setup) {
        facts.identity += QString::fromLatin1(xcb_setup_vendor(setup), xcb_setup_vendor_length(setup))
            + QLatin1Char('|') + QString::number(setup->release_number);
    }
    static const char *const ways[] = {"DRI3", "DRI2", "NV-GLX"};
    xcb_query_extension_cookie_t cookies[std::size(ways)];
    for (size_t i = 0; i < std::size(ways); ++i)
        cookies[i] = xcb_query_extension(connection, uint16_t(qstrlen(ways[i])), ways[i]);
    bool any = false;
    for (size_t i = 0; i < std::size(ways); ++i) {
        const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
            xcb_query_extension_reply(connection, cookies[i], nullptr), &std::free);
        if (reply && reply->present) {
            any = true;
            facts.identity += QLatin1Char('|') + QLatin1String(ways[i]);
        }
    }
    facts.graphicsCard = any;
    return facts;
}

// The display's facts, read once: the display does not change under a
// running client.
const DisplayFacts &displayFacts()
{
    static const DisplayFacts facts = [] {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 && x11->connection())
            return x11Facts(x11->connection());
        return DisplayFacts{QGuiApplication::platformName(), std::nullopt};
    }();
    return facts;
}

bool softwareOpenGlAsked()
{
    // As Mesa reads it.
    const QByteArray value = qgetenv("LIBGL_ALWAYS_SOFTWARE").toLower();
    return value == "1" || value == "true" || value == "y" || value == "yes";
}

}

QString displayIdentity()
{
    return displayFacts().identity;
}

Facts factsOfThisDisplay()
{
    Facts facts;
    facts.platform = QGuiApplication::platformName();
    facts.rendererNamed =
        !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
    if (facts.rendererNamed)
        return facts;
    facts.softwareOpenGlAsked = softwareOpenGlAsked();
    if (facts.platform == QLatin1String("xcb"))
        facts.x11GraphicsCard = displayFacts().graphicsCard;
    // Asked of the settings only where the display leaves it open.
    if (decide(facts) == Choice::OpenGl)
        facts.rememberedRenderer = rememberedRenderer(QSettings(), displayIdentity(), QDateTime::currentDateTimeUtc());
    return facts;
}

QByteArray rememberedRenderer(const QSettings &settings, const QString &identity, const QDateTime &now)
{
    if (settings.value(displayKey).toString() != identity)
        return {};
    const QDateTime foundAt = settings.value(foundAtKey).toDateTime();
    // A finding without its time, from the future (a clock set back) or too
    // old is found anew.
    if (!foundAt.isValid() || foundAt > now || foundAt.secsTo(now) >= findingHoldsForSeconds)
        return {};
    return settings.value(rendererKey).toString().toUtf8();
}

Choice choose()
{
    const Choice choice = decide(factsOfThisDisplay());
    if (choice == Choice::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

void rememberAfterFirstFrame(QQuickWindow *window)
{
    if (!window)
        return;
    // Right after the frame, in the thread that drew it, with Qt Quick's own
    // context current: a name read there costs no context of its own.
    QObject::connect(
        window, &QQuickWindow::afterRendering, qApp,
        [window] {
            if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
                return;
            QOpenGLContext *context = QOpenGLContext::currentContext();
            if (!context)
                return;
            const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
            if (!name || !*name)
                return;
            // The settings are written on the main thread, after the frame.
            QMetaObject::invokeMethod(
                qApp,
                [renderer = QString::fromUtf8(name)] {
                    QSettings settings;
                    settings.setValue(displayKey, displayIdentity());
                    settings.setValue(rendererKey, renderer);
                    settings.setValue(foundAtKey, QDateTime::currentDateTimeUtc());
                },
                Qt::QueuedConnection);
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
}

} // namespace QuickRenderer

#include "TestSupport.h"
#include "app/QuickRenderer.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QTest>

#include <climits>
#include <dlfcn.h>

using QuickRenderer::Choice;
using QuickRenderer::Facts;

Q_DECLARE_METATYPE(QuickRenderer::Facts)
Q_DECLARE_METATYPE(QuickRenderer::Choice)

namespace {

// The OpenGL drivers' own libraries mapped into this process: loaded when an
// OpenGL context is made (or a GLX screen asked of), never by the choice.
QStringList openGlDriversLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        for (const char *driver : {"libGLX_mesa", "libEGL_mesa", "_dri.so", "libgallium", "libLLVM", "libGLX_nvidia"}) {
            if (line.contains(driver) && !found.contains(QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1))))
                found << QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1));
        }
    }
    return found;
}

// Keeps the OpenGL drivers this process loaded mapped until it ends: Mesa
// unloads its driver when the display closes, and the leak checker could
// then no longer tell the driver's own allocations (tests/lsan.supp) by name.
void keepOpenGlDriversMapped()
{
    for (const QString &driver : openGlDriversLoaded())
        dlopen(QFile::encodeName(driver).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

Facts onX11(bool graphicsCard, const QByteArray &remembered = {})
{
    Facts facts;
    facts.platform = QStringLiteral("xcb");
    facts.x11GraphicsCard = graphicsCard;
    facts.rememberedRenderer = remembered;
    return facts;
}

}

// The renderer the shell picks: Qt Quick's software one where the display's
// OpenGL draws on the processor, Qt's own choice elsewhere; chosen from what
// is known without drawing. Run on an X server without a graphics card
// (Xvfb), through the xcb platform.
class TestQuickRenderer : public QObject
{
    Q_OBJECT

private slots:
    void whichOpenGlDrawsOnTheProcessor_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("processor");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("old swrast") << QByteArray("Mesa X11 Software Rasterizer") << true;
        QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
        QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)")
                             << false;
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1650/PCIe/SSE2") << false;
        QTest::newRow("virtual machine's card") << QByteArray("SVGA3D; build: RELEASE;  LLVM;") << false;
        QTest::newRow("none") << QByteArray() << false;
    }
    void whichOpenGlDrawsOnTheProcessor()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, processor);
        QCOMPARE(QuickRenderer::drawsOnTheProcessor(renderer), processor);
    }

    void whichRendererForWhichFacts_data()
    {
        QTest::addColumn<Facts>("facts");
        QTest::addColumn<Choice>("choice");

        Facts named = onX11(false);
        named.rendererNamed = true;
        QTest::newRow("a renderer named in the environment") << named << Choice::Named;
        Facts offscreen;
        offscreen.platform = QStringLiteral("offscreen");
        QTest::newRow("offscreen") << offscreen << Choice::Software;
        Facts minimal;
        minimal.platform = QStringLiteral("minimal");
        QTest::newRow("minimal") << minimal << Choice::Software;
        QTest::newRow("X server without a way to a card (Xvfb)") << onX11(false) << Choice::Software;
        QTest::newRow("X server with a card, first launch") << onX11(true) << Choice::OpenGl;
        QTest::newRow("X server with a card, llvmpipe found last time")
            << onX11(true, "llvmpipe (LLVM 15.0.6, 256 bits)") << Choice::Software;
        QTest::newRow("X server with a card, a card found last time")
            << onX11(true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << Choice::OpenGl;
        Facts toldSoftware = onX11(true);
        toldSoftware.softwareOpenGlAsked = true;
        QTest::newRow("Mesa told to draw on the processor") << toldSoftware << Choice::Software;
        Facts wayland;
        wayland.platform = QStringLiteral("wayland");
        QTest::newRow("Wayland, first launch") << wayland << Choice::OpenGl;
        wayland.rememberedRenderer = "softpipe";
        QTest::newRow("Wayland, softpipe found last time") << wayland << Choice::Software;
        Facts eglfs;
        eglfs.platform = QStringLiteral("eglfs");
        QTest::newRow("eglfs") << eglfs << Choice::OpenGl;
    }
    void whichRendererForWhichFacts()
    {
        QFETCH(Facts, facts);
        QFETCH(Choice, choice);
        QCOMPARE(QuickRenderer::decide(facts), choice);
    }

    // A finding is used on the display it was made on and for a week only: a
    // processor finding keeps the software renderer, which never draws with
    // OpenGL to correct it, so it must not hold for good.
    void rememberedRendererHoldsAWeekOnItsDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("ageSeconds"); // < 0: no time kept
        QTest::addColumn<QByteArray>("remembered");

        const int day = 24 * 3600;
        QTest::newRow("found an hour ago") << QStringLiteral("xcb|X.Org|1|DRI3") << 3600 << QByteArray("llvmpipe");
        QTest::newRow("found six days ago") << QStringLiteral("xcb|X.Org|1|DRI3") << 6 * day << QByteArray("llvmpipe");
        QTest::newRow("found on another display") << QStringLiteral("xcb|X.Org|2|DRI3") << 3600 << QByteArray();
        QTest::newRow("found a week ago") << QStringLiteral("xcb|X.Org|1|DRI3") << 7 * day << QByteArray();
        QTest::newRow("found a year ago") << QStringLiteral("xcb|X.Org|1|DRI3") << 365 * day << QByteArray();
        QTest::newRow("found in the future (clock set back)")
            << QStringLiteral("xcb|X.Org|1|DRI3") << -day << QByteArray();
        QTest::newRow("no time kept") << QStringLiteral("xcb|X.Org|1|DRI3") << INT_MIN << QByteArray();
    }
    void rememberedRendererHoldsAWeekOnItsDisplay()
    {
        QFETCH(QString, display);
        QFETCH(int, ageSeconds);
        QFETCH(QByteArray, remembered);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QSettings settings(TestSupport::homePath() + QStringLiteral("/finding.conf"), QSettings::IniFormat);
        settings.clear();
        settings.setValue(QStringLiteral("renderer/display"), QStringLiteral("xcb|X.Org|1|DRI3"));
        settings.setValue(QStringLiteral("renderer/openGl"), QStringLiteral("llvmpipe"));
        if (ageSeconds != INT_MIN)
            settings.setValue(QStringLiteral("renderer/foundAt"), now.addSecs(-ageSeconds));
        QCOMPARE(QuickRenderer::rememberedRenderer(settings, display, now), remembered);
    }

    // With a renderer named in the environment (the tests name the software
    // one), Qt's choice stands.
    void leavesANamedRendererAlone()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"));
        QCOMPARE(QuickRenderer::choose(), Choice::Named);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QString());
    }

    // On an X server that offers OpenGL no graphics card the software
    // renderer is chosen, and no OpenGL driver is loaded to choose it.
    void choosesOnXvfbWithoutOpenGl()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        qunsetenv("QT_QUICK_BACKEND");
        QCOMPARE(openGlDriversLoaded(), QStringList());
        const Facts facts = QuickRenderer::factsOfThisDisplay();
        QCOMPARE(facts.x11GraphicsCard, std::optional<bool>(false));
        QVERIFY(QuickRenderer::displayIdentity().startsWith(QStringLiteral("xcb|")));
        QCOMPARE(QuickRenderer::choose(), Choice::Software);
        QCOMPARE(openGlDriversLoaded(), QStringList());
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    }

    // Where OpenGL draws the first frame, its renderer's name is kept with
    // the display it was found on, for the next launch's choice.
    void remembersTheRendererOfTheFirstFrame()
    {
        QQuickWindow::setSceneGraphBackend(QString());
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        QQmlEngine engine;
        QQuickWidget page(&engine, nullptr);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nRectangle { width: 200; height: 100; color: \"white\" }", QUrl());
        page.setContent(QUrl(), &component, component.create());
        QuickRenderer::rememberAfterFirstFrame(page.quickWindow());
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(QSettings().contains(QStringLiteral("renderer/openGl")), 60000);
        keepOpenGlDriversMapped();
        const QSettings settings;
        QVERIFY2(QuickRenderer::drawsOnTheProcessor(settings.value(QStringLiteral("renderer/openGl")).toByteArray()),
                 qPrintable(settings.value(QStringLiteral("renderer/openGl")).toString()));
        QCOMPARE(settings.value(QStringLiteral("renderer/display")).toString(), QuickRenderer::displayIdentity());
        // ... and read back by the next launch's choice.
        QCOMPARE(QuickRenderer::rememberedRenderer(settings, QuickRenderer::displayIdentity(),
                                                   QDateTime::currentDateTimeUtc()),
                 settings.value(QStringLiteral("renderer/openGl")).toByteArray());
    }
};

MAVELO_TEST_MAIN(TestQuickRenderer)
#include "tst_quickrenderer.moc"

#include "TestSupport.h"
#include "app/QuickRenderer.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

// The renderer the shell picks: Qt Quick's software one where the display's
// OpenGL draws on the processor, Qt's own choice elsewhere.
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

    // With a renderer named in the environment (the tests name the software
    // one) and no display to ask (offscreen), Qt's choice stands.
    void leavesANamedRendererAlone()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        const QSGRendererInterface::GraphicsApi before = QQuickWindow::graphicsApi();
        QVERIFY(!QuickRenderer::choose());
        QCOMPARE(QQuickWindow::graphicsApi(), before);
    }
};

MAVELO_TEST_MAIN(TestQuickRenderer)
#include "tst_quickrenderer.moc"

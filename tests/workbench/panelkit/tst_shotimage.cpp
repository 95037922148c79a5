#include "TestSupport.h"
#include "TestPictures.h"

#include "ClientTraffic.h"
#include "StandInService.h"
#include "service/AuthStore.h"
#include "service/ServiceTransport.h"
#include "workbench/panelkit/ShotPicture.h"
#include "workbench/pictures/PictureDecoder.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>

#include <functional>
#include <memory>

// The image view of the workbench: which sources draw, how a picture is
// fitted, the bounds on decoding, and http(s) loading without a token.
class TestShotImage : public QObject
{
    Q_OBJECT

private:
    StandInService service;
    QQmlEngine engine;
    // The manager of plain GETs, which the pictures load through.
    ClientTraffic traffic{ServiceTransport::networkManager()};

    static QByteArray encoded(const QImage &image, const char *format) { return TestPictures::encoded(image, format); }
    static QImage filled(int w, int h, QColor color = Qt::red) { return TestPictures::filled(w, h, color); }
    static QString dataUrl(const QByteArray &bytes, const char *type = "image/png")
    {
        return TestPictures::dataUrl(bytes, type);
    }

    // A ShotImage of the given size in a window of its own.
    struct Shown
    {
        std::unique_ptr<QQuickWindow> window;
        QQuickItem *item = nullptr;
        QObject *picture() const { return item->findChild<ShotPicture *>(); }
    };
    Shown show(const QString &src, QSizeF size)
    {
        Shown shown;
        shown.window = std::make_unique<QQuickWindow>();
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Mavelo/ShotImage.qml")));
        shown.item = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"src", src}}));
        if (!shown.item) {
            qWarning() << component.errors();
            return shown;
        }
        shown.item->setParentItem(shown.window->contentItem());
        shown.item->setSize(size);
        QQmlEngine::setObjectOwnership(shown.item, QQmlEngine::CppOwnership);
        shown.item->setParent(shown.window.get());
        return shown;
    }

    // The items the view has built under `item` that `which` picks.
    static QList<QQuickItem *> built(QQuickItem *item, const std::function<bool(QQuickItem *)> &which)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : item->childItems()) {
            if (which(child))
                found << child;
            found << built(child, which);
        }
        return found;
    }
    static int spinners(QQuickItem *item)
    {
        return int(built(item, [](QQuickItem *i) { return i->inherits("QQuickBusyIndicator"); }).size());
    }
    // The failure's look, when shown.
    static QQuickItem *failureLook(QQuickItem *item)
    {
        const auto looks = built(item, [](QQuickItem *i) { return i->objectName() == QLatin1String("pictureFailed"); });
        return looks.size() == 1 && looks.first()->isVisible() ? looks.first() : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(service.startAsServiceRoot()); }

    void sourcesThatDraw_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QRectF>("painted"); // empty: nothing drawn
        QTest::addColumn<bool>("failed"); // tried, and no picture

        const QByteArray wide = encoded(filled(400, 200), "PNG");
        const QString good = dataUrl(wide);
        QString broken = good;
        broken.insert(good.indexOf(u',') + 20, u'\n');

        QTest::newRow("png fitted in 40x40") << good << QRectF(0, 10, 40, 20) << false;
        QTest::newRow("jpeg type named webp")
            << dataUrl(encoded(filled(100, 200), "JPEG"), "image/webp") << QRectF(10, 0, 20, 40) << false;
        QTest::newRow("line break in base64") << broken << QRectF() << true;
        QTest::newRow("no comma") << QStringLiteral("data:image/png;base64") << QRectF() << true;
        QTest::newRow("text media type") << dataUrl(wide, "text/plain") << QRectF() << false;
        QTest::newRow("svg markup") << QStringLiteral("data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'/>")
                                    << QRectF() << true;
        QTest::newRow("bytes no image") << dataUrl("not a picture") << QRectF() << true;
        QTest::newRow("empty") << QString() << QRectF() << false;
        QTest::newRow("file path") << QStringLiteral("/tmp/x.png") << QRectF() << false;
        QTest::newRow("protocol-relative") << QStringLiteral("//127.0.0.1/x.png") << QRectF() << false;
        QTest::newRow("capital scheme") << QStringLiteral("HTTP://127.0.0.1/x.png") << QRectF() << false;
        QTest::newRow("30000 wide png is not decoded") << dataUrl(encoded(filled(30000, 4), "PNG")) << QRectF() << true;
        QTest::newRow("9000 wide jpeg decodes scaled")
            << dataUrl(encoded(filled(9000, 90), "JPEG"), "image/jpeg") << QRectF(0, 19.8, 40, 0.4) << false;
    }

    void sourcesThatDraw()
    {
        QFETCH(QString, src);
        QFETCH(QRectF, painted);
        QFETCH(bool, failed);
        Shown shown = show(src, QSizeF(40, 40));
        QVERIFY(shown.item);
        QObject *picture = shown.picture();
        // Data URLs decode on a worker thread: what it made is shown by now.
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(picture->property("hasPicture").toBool(), !painted.isEmpty());
        QCOMPARE(picture->property("loading").toBool(), false);
        QCOMPARE(picture->property("failed").toBool(), failed);
        QCOMPARE(failureLook(shown.item) != nullptr, failed);
        // A picture that is not loading has built no spinner.
        QCOMPARE(spinners(shown.item), 0);
        const QRectF actual = picture->property("paintedRect").toRectF();
        QVERIFY2(qAbs(actual.x() - painted.x()) < 0.5 && qAbs(actual.y() - painted.y()) < 0.5
                     && qAbs(actual.width() - painted.width()) < 0.5 && qAbs(actual.height() - painted.height()) < 0.5,
                 qPrintable(QDebug::toString(actual)));
    }

    void decodedOnceAndKeptBounded()
    {
        const QString src = dataUrl(encoded(filled(3000, 2000), "PNG"));
        const QImage first = ShotPicture::decode(src);
        const QImage second = ShotPicture::decode(QString(src.constData(), src.size())); // an equal, separate text
        QCOMPARE(first.size(), QSize(2508, 1672)); // about PictureDecoder::keptPixels, the aspect kept
        QVERIFY(qint64(first.width()) * first.height() <= PictureDecoder::keptPixels);
        QCOMPARE(second.cacheKey(), first.cacheKey());
        // The cache keeps the picture, not the text it came from: a result's
        // text is megabytes, and the workbench moves on from it.
        QVERIFY(src.isDetached());
    }

    // A picture is kept at least as large as it is drawn: the 800 × 5332 long
    // image shown 420 wide, and a tall picture shown wider than the memory
    // bound alone would keep it (decoded again for the size it is drawn at).
    void keptSharpForItsDrawnSize_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSizeF>("shown");
        QTest::newRow("long image at 420") << QSize(800, 5332) << QSizeF(420, 2800);
        QTest::newRow("tall picture at 900") << QSize(1000, 8000) << QSizeF(900, 7200);
    }
    void keptSharpForItsDrawnSize()
    {
        QFETCH(QSize, natural);
        QFETCH(QSizeF, shown);
        ShotPicture::clearCache();
        const QString src = dataUrl(encoded(filled(natural.width(), natural.height()), "PNG"));
        Shown view = show(src, shown);
        QObject *picture = view.picture();
        QTRY_VERIFY(picture->property("hasPicture").toBool());
        QCOMPARE(picture->property("sourceSize").toSize(), natural);
        QTRY_VERIFY2(ShotPicture::decode(src).width() >= shown.width(),
                     qPrintable(QDebug::toString(ShotPicture::decode(src).size())));
    }

    // A loaded picture is decoded on a worker thread: right after its reply
    // has finished (and the item's load has been resumed), the item has not
    // decoded it inline.
    void linkDecodedOffTheMainThread()
    {
        service.script(QStringLiteral("/pics/big.png"),
                       StandInService::Reply::file(encoded(filled(1200, 900), "PNG"), "image/png"));
        const QString link = service.url(QStringLiteral("/pics/big.png"));
        Shown shown = show(link, QSizeF(40, 40));
        QObject *picture = shown.picture();
        QNetworkReply *reply = nullptr;
        for (QNetworkReply *candidate : ServiceTransport::networkManager()->findChildren<QNetworkReply *>()) {
            if (candidate->url().toString() == link && !candidate->isFinished())
                reply = candidate;
        }
        QVERIFY(reply);
        std::optional<bool> shownWhenFinished;
        // Connected after the item's own wait, so this runs once the load has gone on.
        QObject::connect(reply, &QNetworkReply::finished, picture,
                         [&] { shownWhenFinished = picture->property("hasPicture").toBool(); });
        QTRY_VERIFY(shownWhenFinished.has_value());
        QCOMPARE(*shownWhenFinished, false);
        QTRY_VERIFY(picture->property("hasPicture").toBool());
        QCOMPARE(picture->property("sourceSize").toSize(), QSize(1200, 900));
    }

    void linksLoadWithoutToken_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<bool>("shows");

        QTest::newRow("picture") << QStringLiteral("/pics/a.png")
                                 << StandInService::Reply::file(encoded(filled(60, 30), "PNG"), "image/png") << true;
        QTest::newRow("error page") << QStringLiteral("/pics/missing.png")
                                    << StandInService::Reply::raw(404, "<html>not found</html>", "text/html") << false;
        QTest::newRow("bytes no image") << QStringLiteral("/pics/b.png")
                                        << StandInService::Reply::raw(200, "hello", "image/png") << false;
    }

    void linksLoadWithoutToken()
    {
        QFETCH(QString, path);
        QFETCH(StandInService::Reply, reply);
        QFETCH(bool, shows);
        // A signed-in session must not reach picture hosts.
        AuthStore().write(QStringLiteral("SECRET-TOKEN"), QStringLiteral("2099-01-01T00:00:00Z"));
        service.script(path, reply);
        service.clearRequests();
        traffic.clear();

        Shown shown = show(service.url(path), QSizeF(40, 40));
        QObject *picture = shown.picture();
        QVERIFY(picture->property("loading").toBool());
        QCOMPARE(spinners(shown.item), 1);
        QTRY_COMPARE(service.requestsTo(path.toUtf8()).size(), 1);
        if (shows) {
            QTRY_VERIFY(picture->property("hasPicture").toBool());
            QCOMPARE(picture->property("loading").toBool(), false);
            QCOMPARE(picture->property("paintedRect").toRectF(), QRectF(0, 10, 40, 20));
        } else {
            // The reply has come back and what it held was tried: the
            // spinner gives way to the failure.
            QTRY_VERIFY(picture->property("failed").toBool());
            QCOMPARE(traffic.finished(path.toUtf8()), 1);
            QCOMPARE(picture->property("loading").toBool(), false);
            QCOMPARE(picture->property("hasPicture").toBool(), false);
        }
        QCOMPARE(spinners(shown.item), 0);
        QCOMPARE(failureLook(shown.item) != nullptr, !shows);
        const StandInService::Request request = service.requestsTo(path.toUtf8()).first();
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.body.size());
    }

    // A picture link whose body trickles in ends at the download's deadline
    // like one that never came: it failed, nothing is drawn.
    void slowLinkEndsAtTheDeadline()
    {
        ServiceTransport::setImageDeadline(std::chrono::milliseconds(200));
        const auto restore = qScopeGuard([] { ServiceTransport::setImageDeadline(std::chrono::milliseconds(0)); });
        StandInService::Reply trickled = StandInService::Reply::file(encoded(filled(60, 30), "PNG"), "image/png");
        trickled.trickleMs = 50;
        service.script(QStringLiteral("/pics/trickled.png"), trickled);
        traffic.clear();
        Shown shown = show(service.url(QStringLiteral("/pics/trickled.png")), QSizeF(40, 40));
        QObject *picture = shown.picture();
        QTRY_VERIFY(traffic.cameBack("/pics/trickled.png", 0));
        QCOMPARE(traffic.error("/pics/trickled.png", 0), QNetworkReply::OperationCanceledError);
        QTRY_VERIFY(picture->property("failed").toBool());
        QCOMPARE(picture->property("loading").toBool(), false);
        QCOMPARE(picture->property("hasPicture").toBool(), false);
    }

    // A source that gives no picture ends showing so (the words where there
    // is room), not spinning; a new item for the same source (the page built
    // again, a draft opened) tries it again and ends so too; and a good
    // source given afterwards is drawn.
    void failureIsShownAndTriedAgain_data()
    {
        QTest::addColumn<QString>("path"); // a link's, else empty
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QString>("src"); // a data URL, without a link
        const auto none = StandInService::Reply::raw(200, "", "text/plain");
        QTest::newRow("link not found") << QStringLiteral("/pics/gone.png")
                                        << StandInService::Reply::raw(404, "<html>not found</html>", "text/html")
                                        << QString();
        QTest::newRow("link bytes no picture")
            << QStringLiteral("/pics/text.png") << StandInService::Reply::raw(200, "hello", "image/png") << QString();
        QTest::newRow("data URL no picture") << QString() << none << dataUrl("not a picture");
        QTest::newRow("data URL broken base64") << QString() << none << QStringLiteral("data:image/png;base64,*!");
    }
    void failureIsShownAndTriedAgain()
    {
        QFETCH(QString, path);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QString, src);
        if (!path.isEmpty()) {
            service.script(path, reply);
            service.clearRequests();
            src = service.url(path);
        }
        for (int shownTime = 1; shownTime <= 2; ++shownTime) {
            Shown shown = show(src, QSizeF(160, 120));
            QObject *picture = shown.picture();
            QTRY_VERIFY(picture->property("failed").toBool());
            QCOMPARE(picture->property("loading").toBool(), false);
            QCOMPARE(picture->property("hasPicture").toBool(), false);
            QCOMPARE(spinners(shown.item), 0);
            QQuickItem *look = failureLook(shown.item);
            QVERIFY(look);
            const auto words = built(look, [](QQuickItem *i) {
                return i->isVisible() && i->property("text").toString() == QStringLiteral("图片加载失败");
            });
            QCOMPARE(words.size(), 1);
            if (!path.isEmpty())
                QCOMPARE(service.requestsTo(path.toUtf8()).size(), shownTime);
            const QString grabs = qEnvironmentVariable("MAVELO_GRAB_DIR");
            if (!grabs.isEmpty() && shownTime == 1) {
                shown.window->resize(160, 120);
                shown.window->show();
                QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
                shown.window->grabWindow().save(grabs + QStringLiteral("/shotimage-failed.png"));
            }
            if (shownTime == 2) {
                shown.item->setProperty("src", dataUrl(encoded(filled(40, 30), "PNG")));
                QTRY_VERIFY(picture->property("hasPicture").toBool());
                QCOMPARE(picture->property("failed").toBool(), false);
                QVERIFY(!failureLook(shown.item));
            }
        }
    }

    void changedSourceDropsTheOldLoad()
    {
        // The link's picture is held until the test lets it go.
        service.script(QStringLiteral("/pics/slow.png"), [&] {
            auto r = StandInService::Reply::file(encoded(filled(10, 10), "PNG"), "image/png");
            r.held = true;
            return r;
        }());
        traffic.clear();
        Shown shown = show(service.url(QStringLiteral("/pics/slow.png")), QSizeF(40, 40));
        QObject *picture = shown.picture();
        QTRY_COMPARE(service.heldCount(), 1);
        const QString local = dataUrl(encoded(filled(40, 10, Qt::blue), "PNG"));
        shown.item->setProperty("src", local);
        QTRY_COMPARE(picture->property("paintedRect").toRectF(), QRectF(0, 15, 40, 10));
        // The old load has ended (dropped, or answered once let go) and drew nothing.
        service.releaseHeld();
        QVERIFY(traffic.waitQuiet());
        QVERIFY(TestSupport::waitForWorkers());
        QCOMPARE(picture->property("paintedRect").toRectF(), QRectF(0, 15, 40, 10));
        // Gone while loading: its load is dropped at once, and ends without
        // calling back into the item.
        shown.item->setProperty("src", service.url(QStringLiteral("/pics/slow.png")));
        QCOMPARE(traffic.made("/pics/slow.png"), 2);
        shown.window.reset();
        QTRY_VERIFY(traffic.cameBack("/pics/slow.png", 1));
        QCOMPARE(traffic.error("/pics/slow.png", 1), QNetworkReply::OperationCanceledError);
        QVERIFY(traffic.waitQuiet());
    }
};

MAVELO_TEST_MAIN(TestShotImage)
#include "tst_shotimage.moc"

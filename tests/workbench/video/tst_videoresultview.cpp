/*
 * Takes VideoResultPlayer, the item inside the VideoResultView QML, through loading, replacing,
 * playing and teardown. The earlier cases use the view that init() builds afresh and drive it by
 * its urlString property; the last two show the whole video tool over a ToolFixture and change the
 * model or the tool shown. The item and the media player inside it have separate lives:
 * hasPlayer() and playersMade() ask one item, while playersAlive() and playerThreadsAlive() count
 * across items. As those counts are shared, a case must not leave players behind for the next.
 */
#include "PageSession.h"
#include "TestSupport.h"
#include "ViewTesting.h"

#include "StandInService.h"
#include "ToolFixture.h"
#include "workbench/video/VideoResultPlayer.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>

#include <memory>

// The video player view offscreen against the stand-in's clips: which links
// make a player, that a player is kept for the same link and replaced by
// another, that nothing plays until the play button is pressed, and that a
// player goes with what it plays when its section, its tool or its page goes.
class TestVideoResultView : public QObject
{
    Q_OBJECT

private:
    StandInService service;
    // Declared before view, so it is destroyed after it: the widget works with the engine it was
    // given.
    QQmlEngine engine;
    std::unique_ptr<QQuickWidget> view;

    QQuickItem *root() const { return view->rootObject(); }
    // Looked up anew on each call and null when the item is not found.
    VideoResultPlayer *player() const { return root()->findChild<VideoResultPlayer *>(QStringLiteral("videoPlayer")); }
    QQuickItem *item(const char *name) const { return root()->findChild<QQuickItem *>(QLatin1String(name)); }
    void show(const QString &link) { root()->setProperty("urlString", link); }
    void settle() { ViewTesting::settle(*view); }

private slots:
    void initTestCase() { QVERIFY(service.start()); }
    void init();
    // A player's thread may outlive its item's short wait on a busy machine:
    // it is deleted once it ends, which the next case (or the exit, where
    // nothing would delete it) must not overtake.
    void cleanup()
    {
        // The view goes first, since the item in it holds the player whose thread is waited for
        // below.
        view.reset();
        QTRY_COMPARE_WITH_TIMEOUT(VideoResultPlayer::playerThreadsAlive(), 0, 60000);
    }
    void playableLinks_data();
    void playableLinks();
    void unplayableLinkShowsPlaceholder();
    void sameLinkKeepsPlayerOtherLinkReplacesIt();
    void neverPlaysUntilPressed();
    void playerGoesWithItsSection_data();
    void playerGoesWithItsSection();
    void playerGoesWithTheToolAndThePage();
};

void TestVideoResultView::init()
{
    view = std::make_unique<QQuickWidget>(&engine, nullptr);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Mavelo/VideoResultView.qml")));
    // On a QML error the failure message carries the view's error list, not just the status.
    QVERIFY2(view->status() == QQuickWidget::Ready, qPrintable(QDebug::toString(view->errors())));
    view->resize(320, 420);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // The cases below call methods on player() without a null check of their own.
    QVERIFY(player());
}

void TestVideoResultView::playableLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("playable");
    QTest::newRow("https") << "https://cdn.example.com/v/1.mp4" << true;
    // URL schemes are case-insensitive, so this is as good as http.
    QTest::newRow("http upper-case scheme") << "HTTP://cdn.example.com/v/1.mp4" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("words") << "not a link" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // The scheme is an accepted one, but nothing stands between the second and third slash, so the
    // host is empty.
    QTest::newRow("no host") << "http:///v/1.mp4" << false;
    QTest::newRow("ftp") << "ftp://cdn.example.com/1.mp4" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // There is no scheme, and no page address from which one could be taken.
    QTest::newRow("protocol-relative") << "//cdn.example.com/1.mp4" << false;
    QTest::newRow("space in host") << "https://cdn example.com/1.mp4" << false;
}

void TestVideoResultView::playableLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, playable);
    // playableUrl() answers a refused link with an empty URL. It is static, so the view from
    // init() plays no part here.
    QCOMPARE(!VideoResultPlayer::playableUrl(link).isEmpty(), playable);
}

void TestVideoResultView::unplayableLinkShowsPlaceholder()
{
    for (const QString &link : {QString(), QStringLiteral("file:///tmp/clip.avi"), QStringLiteral("::")}) {
        show(link);
        settle();
        // The item is there from the start; the player inside it is made only for a playable link.
        QVERIFY(!player()->hasPlayer());
        QVERIFY(item("videoPlaceholder")->isVisible());
    }
}

void TestVideoResultView::sameLinkKeepsPlayerOtherLinkReplacesIt()
{
    const QString first = service.url(QStringLiteral("/files/video/first.avi"));
    const QString second = service.url(QStringLiteral("/files/video/second.avi"));
    show(first);
    settle();
    QVERIFY(player()->hasPlayer());
    QVERIFY(!item("videoPlaceholder")->isVisible());
    QCOMPARE(player()->playersMade(), 1);

    // The caller redraws with the same link: nothing changes.
    show(QString(first));
    // An equal string in another QString object must not count as a new link, so the count stays
    // at 1.
    QCOMPARE(player()->playersMade(), 1);

    show(second);
    // Read without settling: the replacement has to happen while the link is being set.
    QCOMPARE(player()->playersMade(), 2);
    QCOMPARE(player()->playerUrl(), QUrl(second));

    // An empty or refused link leaves the last video on screen.
    show(QString());
    show(QStringLiteral("file:///tmp/clip.avi"));
    settle();
    // Still the count from the second clip: neither of the two links made a player or removed the
    // one there.
    QCOMPARE(player()->playersMade(), 2);
    QCOMPARE(player()->playerUrl(), QUrl(second));
    QVERIFY(player()->hasPlayer());
    QVERIFY(!item("videoPlaceholder")->isVisible());
}

void TestVideoResultView::neverPlaysUntilPressed()
{
    // Attached before the link is set, so that even a brief start and stop during loading is
    // counted.
    QSignalSpy playingChanges(player(), &VideoResultPlayer::playingChanged);
    show(service.url(QStringLiteral("/files/video/clip.avi")));
    QTRY_VERIFY_WITH_TIMEOUT(player()->duration() > 0, 10000);
    // Its link loaded (or any status after that): the last step the player
    // takes by itself, where playback would start if anything started it.
    QTRY_VERIFY_WITH_TIMEOUT(player()->mediaStatus() >= QMediaPlayer::LoadedMedia, 10000);
    QVERIFY(!player()->playing());
    QCOMPARE(player()->position(), 0);
    // playing() tells only the state now; a count of 0 also rules out playback that began and
    // ended during the waits.
    QCOMPARE(playingChanges.count(), 0);

    // The button must have its final place before its centre is worked out.
    settle();
    QQuickItem *button = item("videoPlayButton");
    QVERIFY(button && button->isVisible());
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), 5000);
    // A playing state alone could hold with nothing moving, so the position must advance and a
    // frame must arrive as well.
    QTRY_VERIFY_WITH_TIMEOUT(player()->position() > 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(player()->hasFrame(), 5000);

    settle();
    // The same button stops playback. The centre worked out earlier is used again, so the button
    // has to stay in place while the clip plays.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(!player()->playing(), 5000);
}

namespace {

// The video tool's centre column over `model`, shown offscreen.
std::unique_ptr<QQuickWidget> showVideoTool(QQmlEngine &engine, ToolFixture &model)
{
    auto tool = std::make_unique<QQuickWidget>(&engine, nullptr);
    tool->setResizeMode(QQuickWidget::SizeRootObjectToView);
    tool->setSource(QUrl(QStringLiteral("qrc:/panels-test/VideoToolFrame.qml")));
    // Failures come back as null for the caller to check: QVERIFY returns without a value and
    // cannot be used in a function that returns one.
    if (tool->status() != QQuickWidget::Ready)
        return nullptr;
    // Only the pointer is handed to the QML, so the model must outlive the widget. The callers
    // declare the model first.
    tool->rootObject()->setProperty("m", QVariant::fromValue(&model));
    tool->resize(700, 1300);
    tool->show();
    if (!QTest::qWaitForWindowExposed(tool.get()))
        return nullptr;
    return tool;
}

// Goes from the root's column property to the section with the object name `frame`, then to the
// player item in it. Any step that finds nothing gives null, as when the section is not there. The
// pointer is not owned and holds only as long as the section's item does.
VideoResultPlayer *playerIn(QQuickWidget &tool, const QString &frame)
{
    auto *column = tool.rootObject()->property("column").value<QQuickItem *>();
    auto *section = column ? column->findChild<QQuickItem *>(frame) : nullptr;
    return section ? section->findChild<VideoResultPlayer *>() : nullptr;
}

}

void TestVideoResultView::playerGoesWithItsSection_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("the product's own video, another product opened") << "ownVideoFrame";
    QTest::newRow("the latest video, a new run started") << "latestVideoFrame";
}

void TestVideoResultView::playerGoesWithItsSection()
{
    QFETCH(QString, frame);
    const QString clip = service.url(QStringLiteral("/files/video/clip.avi"));
    ToolFixture model(Fixture::session());
    const auto showLink = [&](const QString &link) {
        // Each section follows its own link in the model: the product's own video or the latest
        // result.
        frame == QLatin1String("ownVideoFrame") ? model.product()->setProductVideoUrl(link)
                                                : model.video()->setVideoResultUrl(link);
    };
    // Set before the tool is shown, so that the section and its player item are there for
    // playerIn() to find.
    showLink(clip);
    const auto tool = showVideoTool(engine, model);
    QVERIFY(tool);
    VideoResultPlayer *player = playerIn(*tool, frame);
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, 10000);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 5000);

    showLink(QString());
    QVERIFY(!player->hasPlayer());
    QVERIFY(!player->playing());
    // The item lets go of its player at once, but the player itself may be destroyed a little
    // later, so this count is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(VideoResultPlayer::playersAlive(), 0, 10000);

    // Shown again, the section starts from the loading state with a new player that does not play.
    showLink(clip);
    // The item is the same one as before; only the player inside it is new.
    QTRY_VERIFY_WITH_TIMEOUT(player->hasPlayer() && player->duration() > 0, 10000);
    QVERIFY(!player->playing());
    QCOMPARE(player->position(), 0);
}

void TestVideoResultView::playerGoesWithTheToolAndThePage()
{
    const QString clip = service.url(QStringLiteral("/files/video/clip.avi"));
    ToolFixture model(Fixture::session());
    model.product()->setProductVideoUrl(clip);
    model.video()->setVideoResultUrl(service.url(QStringLiteral("/files/video/result.avi")));
    auto tool = showVideoTool(engine, model);
    QVERIFY(tool);
    VideoResultPlayer *player = playerIn(*tool, QStringLiteral("ownVideoFrame"));
    QVERIFY(player);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
    // One for each of the two sections, though only the first is playing. The view from init() was
    // given no link and adds none.
    QCOMPARE(VideoResultPlayer::playersAlive(), 2);

    // Another tool takes the place of the video tool, and both players must go, the playing one
    // and the idle one.
    tool->rootObject()->setProperty("tool", QStringLiteral("sku"));
    QTRY_COMPARE_WITH_TIMEOUT(VideoResultPlayer::playersAlive(), 0, 10000);

    tool->rootObject()->setProperty("tool", QStringLiteral("video"));
    QTRY_COMPARE_WITH_TIMEOUT(VideoResultPlayer::playersAlive(), 2, 10000);
    // Looked up again, because the item found before the switch may have gone with its section.
    player = playerIn(*tool, QStringLiteral("ownVideoFrame"));
    QVERIFY(player && !player->playing());

    // Started again so that the page is closed in the middle of playback, the harder moment for a
    // player to end.
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
    tool.reset();
    QTRY_COMPARE_WITH_TIMEOUT(VideoResultPlayer::playersAlive(), 0, 10000);
}

MAVELO_TEST_MAIN(TestVideoResultView)
#include "tst_videoresultview.moc"

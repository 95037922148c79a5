// The shell's window on an X server without a window manager (the xcb
// platform, on the Xvfb the test is run under), another client of the server
// playing the window manager where one is needed: a place or size someone
// else gave the window is kept, by the launch's later steps and also when the
// client reads the window's frame before it has heard of that size; a window
// that stands where it was fitted is fitted to a new frame, whatever place
// the window manager told it of before, unless it is maximised or full screen.
#include "ShellFixture.h"
#include "TestSupport.h"

#include "app/WindowFitting.h"
#include "app/WindowFrameWatch.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {

// Holds back from the client the server's word that its window was moved or
// resized, as from a client busy elsewhere that has not read it yet.
class HeldConfigure : public QAbstractNativeEventFilter
{
public:
    explicit HeldConfigure(xcb_window_t window) : m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~HeldConfigure() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!holding || eventType != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_CONFIGURE_NOTIFY)
            return false;
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->window != m_window)
            return false;
        held = *configure;
        return true;
    }

    bool holding = true;
    std::optional<xcb_configure_notify_event_t> held;

private:
    xcb_window_t m_window;
};

// Another client of the X server (as a tool or a window manager would be).
class OtherClient
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) { }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // Waits until the server has done every request sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // Where the window stands on the server (on the root window: there is
    // no window manager's frame around it).
    QRect geometry(xcb_window_t window)
    {
        sync();
        xcb_get_geometry_reply_t *reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const QRect geometry = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
        std::free(reply);
        return geometry;
    }

    int height(xcb_window_t window) { return geometry(window).height(); }

    void resize(xcb_window_t window, int height)
    {
        const uint32_t value = uint32_t(height);
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_HEIGHT, &value);
    }

    void place(xcb_window_t window, QRect geometry)
    {
        const uint32_t values[4] = {uint32_t(geometry.x()), uint32_t(geometry.y()), uint32_t(geometry.width()),
                                    uint32_t(geometry.height())};
        xcb_configure_window(
            m_connection, window,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }

    // States the window's frame (left, right, top, bottom) as a window
    // manager does.
    void stateFrame(xcb_window_t window, const QList<uint> &frame)
    {
        const uint32_t extents[4] = {frame.value(0), frame.value(1), frame.value(2), frame.value(3)};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL,
                            32, 4, extents);
    }

    // States the window's state (_NET_WM_STATE_MAXIMIZED_HORZ, …) as a
    // window manager does.
    void stateStates(xcb_window_t window, const QByteArrayList &states)
    {
        QList<xcb_atom_t> atoms;
        for (const QByteArray &state : states)
            atoms.append(atom(state));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
    }

    // Tells the window that it stands at `place`, as a window manager does
    // (a synthetic ConfigureNotify), whether it stands there or not.
    void tell(xcb_window_t window, QRect place)
    {
        xcb_configure_notify_event_t event = {};
        event.event = window;
        event.window = window;
        event.above_sibling = XCB_WINDOW_NONE;
        event.x = int16_t(place.x());
        event.y = int16_t(place.y());
        event.width = uint16_t(place.width());
        event.height = uint16_t(place.height());
        tellAgain(event);
    }

    // Tells the window of where it stands, as the server did.
    void tellAgain(xcb_configure_notify_event_t event)
    {
        event.response_type = XCB_CONFIGURE_NOTIFY;
        xcb_send_event(m_connection, false, event.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        sync();
    }

private:
    xcb_atom_t atom(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t *m_connection;
};

// Lets the work queued so far on the main thread run.
bool queuedWorkDone()
{
    bool done = false;
    QTimer::singleShot(0, [&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 30000);
}

// The client launched to its end, past the first-run notice, and its window
// shown on the server; null when either did not come.
QMainWindow *launchedWindow(ShellFixture &shell)
{
    QSettings().setValue(QStringLiteral("mavelo.didShowFirstRunNotice.v1"), true);
    shell.delegate->applicationDidFinishLaunching();
    AppDelegate &app = *shell.delegate;
    if (!QTest::qWaitFor([&] { return app.launchFinished(); }, 30000))
        return nullptr;
    QMainWindow *window = app.window();
    if (!QTest::qWaitFor([&] { return window->windowHandle()->isExposed(); }, 30000))
        return nullptr;
    return window;
}

} // namespace

class TestWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 qPrintable(QStringLiteral("runs on an X server, not %1").arg(QGuiApplication::platformName())));
    }

    void init() { launchAfresh(); }

    // The window is made lower by someone else while the client is busy;
    // before the client hears of it, the window's frame is stated anew. The
    // client reads the frame then, while it still holds the size the window
    // had: it takes the frame stated (not one made up of the two sizes), and
    // leaves the window as low as it was made (it counts as resized, by what
    // the server holds).
    void sizeNotYetHeardOfIsKept_data()
    {
        QTest::addColumn<QList<uint>>("frame");
        QTest::addColumn<QStringList>("logged");
        // As without a window manager: the frame the window had.
        QTest::newRow("no frame") << QList<uint>{0, 0, 0, 0} << QStringList();
        // A new frame: a window untouched would be fitted to it.
        QTest::newRow("new frame") << QList<uint>{
            1, 1, 20, 5} << QStringList{QStringLiteral("window_frame left=1 top=20 right=1 bottom=5 refit=false")};
    }

    void sizeNotYetHeardOfIsKept()
    {
        QFETCH(QList<uint>, frame);
        QFETCH(QStringList, logged);
        ShellFixture shell;
        QMainWindow *window = launchedWindow(shell);
        QVERIFY(window);
        const auto id = xcb_window_t(window->winId());
        OtherClient other;
        QVERIFY(other.connected());
        const int fitted = window->height();
        QTRY_COMPARE_WITH_TIMEOUT(other.height(id), fitted, 30000);
        QVERIFY(queuedWorkDone());

        auto *watch = window->findChild<WindowFrameWatch *>();
        QVERIFY(watch);
        QSignalSpy frameNews(watch, &WindowFrameWatch::frameMayHaveChanged);
        HeldConfigure configure(id);
        // Above the sign-in page's minimum: the page still fits.
        const int lower = fitted - 60;
        other.resize(id, lower);
        other.stateFrame(id, frame);
        other.sync();
        // The word held is the resize's: a word of the client's own fit may
        // still reach it after the holding began.
        QTRY_VERIFY_WITH_TIMEOUT(configure.held && configure.held->height == lower, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(frameNews.count() > 0, 30000);
        QVERIFY(queuedWorkDone());
        const QStringList frames = TestSupport::logEvents().filter(QStringLiteral("window_frame "));
        QVERIFY2(frames == logged, qPrintable(frames.join(QStringLiteral("; "))));
        QCOMPARE(other.height(id), lower);

        // Once the client hears of the size, the window keeps it.
        configure.holding = false;
        other.tellAgain(*configure.held);
        QTRY_COMPARE_WITH_TIMEOUT(window->height(), lower, 30000);
        QVERIFY(queuedWorkDone());
        QCOMPARE(other.height(id), lower);
        QVERIFY(keychainJobsFinished());
    }

    // The window manager frames the window anew (another theme, whose title
    // bar is lower) where the window stands. openbox first tells the window
    // of a place 4 px higher (the new title bar counted from the old frame's
    // corner), then moves its frame, states the new extents and only last
    // tells the window of its real, unchanged place: a client that reads the
    // first word and the new extents before the last takes the window for
    // moved unless it asks the server where the window stands. Whatever the
    // window manager told, the window is fitted again when it stands where it
    // was fitted, and kept where someone else put it, told of it yet or not;
    // a window maximised or full screen is left so, even where it stands
    // where it was fitted.
    void newFrameGoesByTheServersPlace_data()
    {
        QTest::addColumn<QPoint>("toldAt");
        QTest::addColumn<QPoint>("movedBy");
        QTest::addColumn<bool>("noticesHeard");
        QTest::addColumn<QByteArrayList>("states");
        QTest::addColumn<bool>("refit");
        // noticesHeard: the word of where the window stands reaches the
        // client, or is held back from it, as from a client busy elsewhere.
        // The window manager's last word, of the place that did not change,
        // never comes: the client decides before it.
        QTest::newRow("told of a place 4 px higher") << QPoint(0, -4) << QPoint() << true << QByteArrayList() << true;
        QTest::newRow("moved, heard of") << QPoint() << QPoint(40, 30) << true << QByteArrayList() << false;
        QTest::newRow("moved, not heard of yet") << QPoint() << QPoint(40, 30) << false << QByteArrayList() << false;
        QTest::newRow("maximised where it stands")
            << QPoint() << QPoint() << true
            << QByteArrayList{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} << false;
        QTest::newRow("full screen where it stands")
            << QPoint() << QPoint() << true << QByteArrayList{"_NET_WM_STATE_FULLSCREEN"} << false;
    }

    void newFrameGoesByTheServersPlace()
    {
        QFETCH(QPoint, toldAt);
        QFETCH(QPoint, movedBy);
        QFETCH(bool, noticesHeard);
        QFETCH(QByteArrayList, states);
        QFETCH(bool, refit);
        ShellFixture shell;
        QMainWindow *window = launchedWindow(shell);
        QVERIFY(window);
        const auto id = xcb_window_t(window->winId());
        OtherClient other;
        QVERIFY(other.connected());
        const QRect fitted = window->geometry();
        QTRY_COMPARE_WITH_TIMEOUT(other.geometry(id), fitted, 30000);
        QVERIFY(queuedWorkDone());

        HeldConfigure configure(id);
        configure.holding = !noticesHeard;
        const QRect placed = fitted.translated(movedBy);
        if (!movedBy.isNull()) {
            other.place(id, placed);
            other.sync();
            if (noticesHeard)
                QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), placed, 30000);
            else
                QTRY_VERIFY_WITH_TIMEOUT(configure.held && configure.held->x == placed.x(), 30000);
        }
        if (!toldAt.isNull()) {
            other.tell(id, fitted.translated(toldAt));
            // The client has read the word before the new extents come.
            QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), fitted.translated(toldAt), 30000);
        }
        if (!states.isEmpty()) {
            other.stateStates(id, states);
            other.sync();
            QTRY_VERIFY_WITH_TIMEOUT(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen), 30000);
        }
        QVERIFY(queuedWorkDone());
        QVERIFY(TestSupport::logEvents().filter(QStringLiteral("window_frame ")).isEmpty());

        const QMargins frame(1, 16, 1, 5);
        other.stateFrame(id, {1, 1, 16, 5});
        other.sync();
        const QString line = QStringLiteral("window_frame left=1 top=16 right=1 bottom=5 refit=%1")
                                 .arg(refit ? QStringLiteral("true") : QStringLiteral("false"));
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::logEvents().filter(QStringLiteral("window_frame ")).isEmpty(), 30000);
        QVERIFY(queuedWorkDone());
        const QStringList frames = TestSupport::logEvents().filter(QStringLiteral("window_frame "));
        QVERIFY2(frames == QStringList{line}, qPrintable(frames.join(QStringLiteral("; "))));
        // Fitted: the whole frame centred on the screen; else where it was put.
        const QRect expected = refit
            ? WindowFitting::centred(fitted.size().grownBy(frame), QRect(0, 0, 1920, 1080)).marginsRemoved(frame)
            : placed;
        QTRY_COMPARE_WITH_TIMEOUT(other.geometry(id), expected, 30000);
        QVERIFY(queuedWorkDone());
        QCOMPARE(other.geometry(id), expected);
        QVERIFY(keychainJobsFinished());
    }

    // The window is moved or resized by someone else right after it is
    // shown, while the launch still has steps to take (bringing the window
    // forward once more, the first-run notice, the update check): none of
    // them fits the window again, and it stays where it was put.
    void placeGivenDuringTheLaunchIsKept_data()
    {
        QTest::addColumn<QPoint>("moveBy");
        QTest::addColumn<int>("lowerBy");
        QTest::newRow("moved") << QPoint(40, 30) << 0;
        // Above the sign-in page's minimum: the page still fits.
        QTest::newRow("resized") << QPoint() << 60;
    }

    void placeGivenDuringTheLaunchIsKept()
    {
        QFETCH(QPoint, moveBy);
        QFETCH(int, lowerBy);
        ShellFixture shell;
        QSettings().setValue(QStringLiteral("mavelo.didShowFirstRunNotice.v1"), true);
        shell.delegate->applicationDidFinishLaunching();
        AppDelegate &app = *shell.delegate;
        QMainWindow *window = app.window();
        QVERIFY(QTest::qWaitFor([&] { return window->windowHandle()->isExposed(); }, 30000));
        const auto id = xcb_window_t(window->winId());
        OtherClient other;
        QVERIFY(other.connected());
        const QRect fitted = window->geometry();
        QTRY_COMPARE_WITH_TIMEOUT(other.geometry(id), fitted, 30000);

        const QRect given = fitted.translated(moveBy).adjusted(0, 0, 0, -lowerBy);
        other.place(id, given);
        other.sync();
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), given, 30000);
        // The update check is the launch's last step: once it has failed (its
        // service is a closed port), every step before it has been taken.
        QTRY_VERIFY_WITH_TIMEOUT(
            !TestSupport::logEvents().filter(QRegularExpression(QStringLiteral("^update_check_failed "))).isEmpty(),
            30000);
        QVERIFY(queuedWorkDone());
        QCOMPARE(window->geometry(), given);
        QCOMPARE(other.geometry(id), given);
        QVERIFY(keychainJobsFinished());
    }
};

MAVELO_TEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"

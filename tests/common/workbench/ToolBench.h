// What a workbench tool's tests stand on: the stand-in service as the service
// root, a watch on the client's traffic, prompt scripts that echo their
// context, and tools built on their own (ToolFixture), signed in to the
// shared session and using those scripts; what every test function of a case
// starts with; ToolTest, the object of such a test.
#pragma once

#include "ClientTraffic.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ToolFixture.h"
#include "WorkbenchFixture.h"

#include <QFile>
#include <QList>

#include <memory>
#include <utility>

struct ToolBench
{
    StandInService service;
    ClientTraffic traffic;
    Fixture::EchoScripts scripts;

    // What every test function starts with besides a clean state, as a test
    // case sets it in its constructor: whether the stand-in answers only what
    // the test scripts (its fake service off, anything else 404), and the
    // files it serves (each a path and its reply).
    bool scriptedOnly = false;
    QList<std::pair<QString, StandInService::Reply>> served;

    // For initTestCase: the client's clock runs fast, the service starts and
    // becomes the service root.
    bool start()
    {
        Clock::setSpeedUp(1000);
        return scripts.engine->ready() && service.startAsServiceRoot();
    }

    // For init: no client state, signed in, and what the test before left
    // under way (the account reload after a run) back before the service's
    // scripts and record start afresh, with what every test function starts
    // with.
    bool reset()
    {
        TestSupport::wipeClientState();
        Fixture::signIn();
        const bool quiet = traffic.waitQuiet();
        service.clearScripts();
        service.clearRequests();
        traffic.clear();
        service.setFakeServiceEnabled(!scriptedOnly);
        for (const auto &[path, reply] : served)
            service.script(path, reply);
        return quiet;
    }

    // For cleanupTestCase: the client's clock at its own pace again.
    void stop() { Clock::setSpeedUp(1); }

    std::unique_ptr<ToolFixture> newTools()
    {
        auto tools = std::make_unique<ToolFixture>(Fixture::session());
        tools->usePromptEngine(*scripts.engine);
        return tools;
    }

    QList<StandInService::Request> sent(const QString &path) const { return service.requestsTo(path.toUtf8()); }
};

// The object of a tool's test: the bench started once for the test case and
// reset before each test function (with what the test case says every test
// function starts with: ToolBench::scriptedOnly, ToolBench::served). A test
// that sets up more before each function gives itself its own init(), which
// starts with bench.reset().
class ToolTest : public QObject
{
    Q_OBJECT

protected:
    ToolBench bench;
    StandInService &service = bench.service;
    ClientTraffic &traffic = bench.traffic;

    std::unique_ptr<ToolFixture> newTools() { return bench.newTools(); }
    QList<StandInService::Request> sent(const QString &path) const { return bench.sent(path); }

private slots:
    void initTestCase() { QVERIFY(bench.start()); }
    void init() { QVERIFY(bench.reset()); }
    void cleanupTestCase() { bench.stop(); }
};

namespace Fixture {

using ::RecordingDesktop;

// A 4×3 picture encoded as `format` ("PNG", "JPEG").
inline QByteArray pictureBytes(const char *format, QColor colour = Qt::red)
{
    return TestPictures::encoded(TestPictures::filled(4, 3, colour), format);
}

inline QString pictureDataUrl(const char *format, const char *type)
{
    return TestPictures::dataUrl(pictureBytes(format), type);
}

// The shop without its preset, as the page's preset toggle leaves a product
// with nothing made: the main images are the six default shots ("1-卖点主图"
// …), none made, the first shown.
inline void presetOff(ToolFixture &tools)
{
    tools.shop().setShopPreset(QString());
    tools.mainImages()->resetBatch();
}

// Another product opened, as the page opens one: its ID first, then its
// texts.
inline void openProduct(ToolFixture &tools, const QString &offerId, const QString &name)
{
    tools.setCurrentOfferId(offerId);
    tools.product()->setProductName(name);
}

// Another product put in the open one's place, as the page applies a
// collection: the collection noted first, then the product's texts.
inline void applyCollection(ToolFixture &tools, const QString &name)
{
    tools.landing().noteCollection();
    tools.product()->setProductName(name);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

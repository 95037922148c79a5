// What a test of the workbench page stands on: the tools' bench (the stand-in
// service, the traffic, the echo scripts) and pages made over it, signed in to
// the shared session and asking those scripts; PageTest, the object of such a
// test. A test of one tool alone stands on ToolTest instead.
#pragma once

#include "ToolBench.h"
#include "workbench/model/WorkbenchModel.h"

#include <QHash>

#include <functional>
#include <memory>

namespace Fixture {

// A page asking the echo scripts of `bench`.
inline std::unique_ptr<WorkbenchModel> newPage(ToolBench &bench)
{
    auto model = std::make_unique<WorkbenchModel>(Fixture::session());
    model->usePromptEngine(*bench.scripts.engine);
    return model;
}

}

// The object of a page test: the bench started once for the test case and
// reset before each test function (with what the test case says every test
// function starts with: ToolBench::scriptedOnly, ToolBench::served). A test
// that sets up more before each function gives itself its own init(), which
// starts with bench.reset().
class PageTest : public QObject
{
    Q_OBJECT

protected:
    ToolBench bench;
    StandInService &service = bench.service;
    ClientTraffic &traffic = bench.traffic;

    std::unique_ptr<WorkbenchModel> newModel() { return Fixture::newPage(bench); }
    QList<StandInService::Request> sent(const QString &path) const { return bench.sent(path); }

    // Presses the run a case names, as the seller would: "one" (the first
    // main image), "all", "sku", "plan", "detail" (the detail set; also
    // "detailModule"), "poster", "copy", "copyEn", "video", "videoBatch".
    static void press(WorkbenchModel &model, const QString &run)
    {
        const QHash<QString, std::function<void()>> presses{
            {"one", [&] { model.mainImages()->generateOne(0); }},
            {"all", [&] { model.mainImages()->generateAll(); }},
            {"sku", [&] { model.sku()->generateSkuWhite(); }},
            {"plan", [&] { model.detail()->planDetail(); }},
            {"detail", [&] { model.detail()->generateDetailSet(); }},
            {"detailModule", [&] { model.detail()->generateDetailSet(); }},
            {"poster", [&] { model.poster()->generatePoster(); }},
            {"copy", [&] { model.copy()->generateCopy(); }},
            {"copyEn", [&] { model.copy()->generateCopyEn(); }},
            {"video", [&] { model.video()->generateProductVideo(); }},
            {"videoBatch", [&] { model.video()->generateBatchVideos(); }},
        };
        QVERIFY2(presses.contains(run), qPrintable(run));
        presses.value(run)();
    }

private slots:
    void initTestCase() { QVERIFY(bench.start()); }
    void init() { QVERIFY(bench.reset()); }
    void cleanupTestCase() { bench.stop(); }
};

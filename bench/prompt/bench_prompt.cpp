// Speed of the prompt engine with the shipped scripts: start-up, buildPrompt
// (over the contexts of every image the workbench asks for) and the three
// visual-group queries that the workbench reads on every redraw. Checked:
// every prompt asked for comes back, and the preset's groups are found. A
// smoke run starts one engine and makes each call a few times, over a spread
// of the contexts.

#include "BenchHome.h"
#include "BenchSmoke.h"
#include "PromptCases.h"

#include "prompt/PromptEngine.h"
#include "service/SignedInSession.h"
#include "workbench/model/WorkbenchModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures
{
    double median;
    double p99;
};

// Times `calls` calls one by one, after a short warm-up (the script engine
// compiles hot functions after their first calls).
Figures measure(int calls, const std::function<void(int)> &call, int warmUp = BenchSmoke::pick(200, 0))
{
    for (int i = 0; i < warmUp; ++i)
        call(i);
    std::vector<double> ms;
    ms.reserve(calls);
    QElapsedTimer timer;
    for (int i = 0; i < calls; ++i) {
        timer.start();
        call(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))]};
}

// The goal is on the median call; the 99th percentile shows the occasional
// garbage collection of the script engine.
void report(const char *what, const Figures &f, double goalMs)
{
    std::printf("%-28s median %8.4f ms   p99 %8.4f ms", what, f.median, f.p99);
    if (goalMs > 0)
        std::printf("   goal: median < %.1f ms: %s", goalMs, BenchSmoke::verdict(f.median < goalMs));
    std::printf("\n");
}

}

int main(int argc, char **argv)
{
    // The engine writes the client log: keep it out of the user's own folder.
    const auto home = BenchHome::useFresh();
    QCoreApplication app(argc, argv);

    const int calls = BenchSmoke::pick(10000, 20);
    std::printf("prompt engine, %d calls per figure\n", calls);

    const int engines = BenchSmoke::pick(20, 1);
    const Figures startUp = measure(
        engines, [](int) { PromptEngine engine(QStringLiteral(":/web")); }, 0);
    report(qPrintable(QStringLiteral("start-up (%1 engines)").arg(engines)), startUp, 0);

    PromptEngine engine(QStringLiteral(":/web"));
    if (!engine.ready()) {
        std::printf("the shipped scripts did not load\n");
        return 1;
    }

    // The contexts of every combination the workbench can ask for (every
    // image, platform, ratio, switch and sample product), taken in a spread
    // order so that neighbouring calls differ.
    SignedInSession modelSession;
    WorkbenchModel model(&modelSession);
    model.usePromptEngine(engine);
    const QList<PromptCase> cases = PromptCases::all();
    std::vector<QVariantMap> contexts;
    contexts.reserve(cases.size());
    // A smoke run takes every 97th (a prime: a spread of every kind of case).
    const qsizetype step = BenchSmoke::pick<qsizetype>(1, 97);
    for (qsizetype c = 0; c < cases.size(); c += step)
        contexts.push_back(PromptCases::context(model, cases.at(c)));
    const size_t stride = 7919; // a prime, so the walk visits every context
    int empty = 0;
    report("buildPrompt",
           measure(calls,
                   [&](int i) {
                       if (engine.buildPrompt(contexts[(size_t(i) * stride) % contexts.size()]).isEmpty())
                           ++empty;
                   }),
           1.0);
    bool checked = BenchSmoke::check(empty == 0, "every prompt asked for comes back");
    checked = BenchSmoke::check(!engine.visualGroups(QStringLiteral("lunebo")).isEmpty()
                                    && engine.visualGroupInfo(QStringLiteral("lunebo"), QStringLiteral("nursery")),
                                "the preset's groups are found")
        && checked;

    const QStringList titles{"宝宝游戏围栏 婴儿爬行护栏 宝宝专属活动区",
                             "不锈钢炒锅 家用不粘锅",
                             "纯棉短袖T恤女 宽松上衣",
                             "简易鞋架 门口多层收纳",
                             "Baby Playpen for Toddlers",
                             "神秘礼盒"};
    report("visualGroups", measure(calls, [&](int) { engine.visualGroups(QStringLiteral("lunebo")); }), 0.2);
    report("matchGroup",
           measure(calls, [&](int i) { engine.matchGroup(QStringLiteral("lunebo"), titles[i % titles.size()]); }), 0.2);
    const QStringList groupKeys{"nursery", "kitchen", "apparel", "living", "outdoor", "general"};
    report("visualGroupInfo",
           measure(calls,
                   [&](int i) { engine.visualGroupInfo(QStringLiteral("lunebo"), groupKeys[i % groupKeys.size()]); }),
           0.2);
    return checked ? 0 : 1;
}

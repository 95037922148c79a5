// The workbench page over a model, as the shell builds it, for benchmarks.
#pragma once

#include "BenchSmoke.h"
#include "service/AuthStore.h"
#include "service/SignedInSession.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/panelkit/ShotPicture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace BenchPage {

// The workbench page's model as a signed-in seller has it, with the engine its
// page is built in: the session file holds a token the stand-in service takes
// before the session reads it ("bench-token" unless another is given: the
// stand-in's fake service takes only a token it gave). Members end in the
// reverse order, the model first.
class SignedInWorkbench
{
    struct StoredToken
    {
        explicit StoredToken(const QString &token)
        {
            AuthStore().write(token.isEmpty() ? QStringLiteral("bench-token") : token,
                              QStringLiteral("2099-01-01T00:00:00Z"));
        }
    };
    StoredToken m_token;

public:
    explicit SignedInWorkbench(const QString &token = {}) : m_token(token) { }

    QQmlEngine engine;
    SignedInSession session;
    WorkbenchModel model{&session};
};

// Builds the workbench page over `model`, sized as the shell's window, and
// shows it (its first frame is drawn when the event loop next runs). A page
// that fails to build ends the benchmark.
inline std::unique_ptr<QQuickWidget> showWorkbench(QQmlEngine &engine, WorkbenchModel &model)
{
    auto view = std::make_unique<QQuickWidget>(&engine, nullptr);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    const QUrl source(QStringLiteral("qrc:/Mavelo/WorkbenchView.qml"));
    auto *component = new QQmlComponent(&engine, source, QQmlComponent::PreferSynchronous, view.get());
    QObject *root = component->createWithInitialProperties({{"m", QVariant::fromValue(&model)}});
    if (!root) {
        std::fprintf(stderr, "page failed: %s\n", qPrintable(component->errorString()));
        std::exit(1);
    }
    view->setContent(source, component, root);
    view->resize(1360, 860);
    view->show();
    return view;
}

// Whether every visible picture under `item` that shows a data URL has it decoded.
inline bool picturesShownUnder(QQuickItem *item)
{
    if (!item->isVisible())
        return true;
    if (auto *picture = qobject_cast<ShotPicture *>(item)) {
        if (picture->src().startsWith(QLatin1String("data:image")) && !picture->hasPicture())
            return false;
    }
    const QList<QQuickItem *> children = item->childItems();
    return std::all_of(children.cbegin(), children.cend(), &picturesShownUnder);
}

// Whether every visible picture of the page that shows a data URL has it decoded.
inline bool picturesShown(QQuickWidget &view)
{
    return picturesShownUnder(view.quickWindow()->contentItem());
}

// Runs the event loop until `done` holds, or `limitMs` has passed; whether it held.
inline bool runUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Starts a whole-set run of the main images and lets the event loop run until
// it has ended; whether it ended having made every shot.
inline bool wholeSetRun(WorkbenchModel &model)
{
    const int shots = model.mainImages()->mainCount();
    model.mainImages()->generateAll();
    if (!model.runs()->generating()) {
        std::fprintf(stderr, "the run did not start: %s\n", qPrintable(model.toast()));
        return false;
    }
    runUntil([&model] { return !model.runs()->generating(); }, 600000);
    if (model.runs()->generating()) {
        std::fprintf(stderr, "the run did not end: %s\n", qPrintable(model.toast()));
        return false;
    }
    return BenchSmoke::check(model.toast() == QStringLiteral("整套生成完成：%1/%1 张").arg(shots),
                             "the whole-set run made every shot");
}

} // namespace BenchPage

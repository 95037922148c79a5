// The workbench page over a model, as the shell builds it, for benchmarks.
#pragma once

#include "workbench/model/WorkbenchModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace BenchPage {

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

} // namespace BenchPage

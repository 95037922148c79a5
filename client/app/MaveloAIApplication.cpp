#include "app/MaveloAIApplication.h"

#include "app/ClientLog.h"

#include <QApplication>
#include <QMainWindow>
#include <QQmlEngine>
#include <QQuickWidget>

int MaveloAIApplication::main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QQmlEngine engine;
    QMainWindow window;
    auto *page = new QQuickWidget(&engine, &window);
    page->setResizeMode(QQuickWidget::SizeRootObjectToView);
    page->setSource(QUrl(QStringLiteral("qrc:/Mavelo/LoginView.qml")));
    window.setCentralWidget(page);
    window.resize(960, 680);
    window.show();
    maveloAppendLog(QStringLiteral("native_show_login"));
    return app.exec();
}

// What every view test does with a page in a QQuickWidget: load it, let it settle,
// grab it (saved as <MAVELO_GRAB_DIR>/<name>.png when that is set, to look
// at), find its items by name, and click them.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantMap>
#include <QTest>

namespace ViewTesting {

// Loads the page at `url` into `view` with these initial properties (a page's
// required ones among them), as the shell does: the root is made in the view's
// engine and handed over without a source URL. False, with the errors shown,
// when the page does not load.
inline bool load(QQuickWidget &view, const QUrl &url, const QVariantMap &properties)
{
    auto *component = new QQmlComponent(view.engine(), url, QQmlComponent::PreferSynchronous, &view);
    QObject *root = component->isReady() ? component->createWithInitialProperties(properties) : nullptr;
    if (!root) {
        qWarning().noquote() << "page" << url.toString() << "failed to load:" << component->errorString();
        return false;
    }
    view.setContent(QUrl(), component, root);
    return true;
}

// Lets queued work run, then renders one frame: rendering polishes every
// layout first, so sizes and positions are settled however loaded the machine is.
inline void settle(QQuickWidget &view)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    (void)view.grabFramebuffer();
}

// The view as drawn at this very moment, without running the event loop (a
// first frame settles the layouts).
inline QImage grabNow(QQuickWidget &view, const QString &name)
{
    (void)view.grabFramebuffer();
    const QImage picture = view.grabFramebuffer();
    const QString dir = qEnvironmentVariable("MAVELO_GRAB_DIR");
    if (!dir.isEmpty())
        picture.save(dir + u'/' + name + QStringLiteral(".png"));
    return picture;
}

// The view once queued work has run.
inline QImage grab(QQuickWidget &view, const QString &name)
{
    settle(view);
    return grabNow(view, name);
}

// The items of that objectName below `from`, searched through the visual tree
// (delegates of a repeater and a popup's content are children of their parent
// item, not QObject children of the page), each before the items below it.
inline QList<QQuickItem *> itemsUnder(QQuickItem *from, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsUnder(child, name);
    }
    return found;
}

// The first of them, or null.
inline QQuickItem *child(QQuickItem *from, const QString &name)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = ViewTesting::child(child, name))
            return found;
    }
    return nullptr;
}

inline QRectF sceneRect(const QQuickItem &item)
{
    return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
}

// A left click at `point` of the settled view.
inline void click(QQuickWidget &view, QPointF point)
{
    settle(view);
    QTest::mouseClick(&view, Qt::LeftButton, {}, point.toPoint());
    QCoreApplication::processEvents();
}

// What a walk once round the page with Tab found: every control reached, and
// those whose surroundings showed no change when the focus came (no focus
// ring); a press that left no item with the focus counts as unmarked too.
struct TabWalk
{
    QList<QQuickItem *> reached;
    QStringList unmarked;
};

inline TabWalk walkWithTab(QQuickWidget &view, int presses)
{
    TabWalk walk;
    QImage before = view.grabFramebuffer();
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(&view, Qt::Key_Tab);
        QQuickItem *focused = view.quickWindow()->activeFocusItem();
        if (!focused) {
            walk.unmarked << QStringLiteral("(no focus)");
            break;
        }
        if (walk.reached.contains(focused))
            break; // round the page once
        walk.reached << focused;
        const QImage after = view.grabFramebuffer();
        const QRect around = focused->mapRectToScene(QRectF(-4, -4, focused->width() + 8, focused->height() + 8))
                                 .toAlignedRect()
                                 .intersected(QRect(QPoint(0, 0), after.size()));
        if (around.isEmpty() || after.copy(around) == before.copy(around))
            walk.unmarked << QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromLatin1(focused->metaObject()->className()), focused->objectName(),
                                      focused->property("text").toString());
        before = after;
    }
    return walk;
}

}

// The workbench's panels offscreen over a page's model (PanelTestFrame.qml,
// built into this support as qrc:/panels-test/PanelTestFrame.qml): a host that
// shows them and finds, reads and clicks their items, the object of a panel
// test, and the pictures the panels are given.
#pragma once

#include "TestPictures.h"
#include "ViewTesting.h"

#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>

#include <functional>
#include <memory>

// Shows one or two panel files of the workbench page over a model, offscreen,
// the way the page does: each built with what the page hands it (its tool, the
// product, the runs, or the model as its `m`); two of them side by side as a
// tool's centre column, a divider and its 330-wide right column. Items are
// found by objectName.
class PanelHost
{
public:
    explicit PanelHost(QQmlEngine &engine) : m_engine(engine) { }

    // One panel filling the view.
    bool show(const QString &panel, QObject &model, QSize size) { return showTool(panel, QString(), model, size); }

    // A tool: the centre column beside its right column (right may be empty).
    bool showTool(const QString &centre, const QString &right, QObject &model, QSize size)
    {
        m_view = std::make_unique<QQuickWidget>(&m_engine, nullptr);
        m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        m_view->setSource(QUrl(QStringLiteral("qrc:/panels-test/PanelTestFrame.qml")));
        if (m_view->status() != QQuickWidget::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        QMetaObject::invokeMethod(root(), "open", Q_ARG(QVariant, QVariant::fromValue(&model)), Q_ARG(QVariant, centre),
                                  Q_ARG(QVariant, right));
        m_view->resize(size);
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return false;
        settle();
        auto *loaded = item(QStringLiteral("panelCentre"))->property("item").value<QQuickItem *>();
        return loaded != nullptr;
    }

    void close() { m_view.reset(); }

    QQuickWidget *view() const { return m_view.get(); }
    QQuickItem *root() const { return m_view->rootObject(); }

    // Items by objectName, searched through the visual tree (ViewTesting::itemsUnder).
    QQuickItem *item(const QString &name) const
    {
        const QList<QQuickItem *> found = ViewTesting::itemsUnder(root(), name);
        if (found.isEmpty()) {
            qWarning("no item named %s", qPrintable(name));
            return nullptr;
        }
        return found.first();
    }
    // The visible items of that name.
    QList<QQuickItem *> items(const QString &name) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *it : ViewTesting::itemsUnder(root(), name))
            if (it->isVisible())
                found << it;
        return found;
    }
    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    bool shown(const QString &name) const
    {
        QQuickItem *it = item(name);
        return it && it->isVisible();
    }
    bool enabled(const QString &name) const { return item(name)->isEnabled(); }
    QRectF sceneRect(const QString &name) const
    {
        QQuickItem *it = item(name);
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }

    void settle() const { ViewTesting::settle(*m_view); }
    void click(const QString &name) const
    {
        settle();
        QQuickItem *it = item(name);
        QVERIFY2(it && it->isVisible(), qPrintable(name));
        ViewTesting::click(*m_view, sceneRect(name).center());
    }
    // Clicks into a text input, puts the cursor at the end and types like a user.
    void type(QQuickItem *input, const QString &keys) const
    {
        QVERIFY(input);
        settle();
        const QPointF centre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
        QVERIFY(input->hasActiveFocus());
        QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(m_view.get(), keys);
        QCoreApplication::processEvents();
    }

    // With MAVELO_GRAB_DIR set, saves the view as <dir>/panels-<state>.png.
    void grab(const QString &state) const
    {
        settle();
        ViewTesting::grab(*m_view, QStringLiteral("panels-") + state);
    }

private:
    QQmlEngine &m_engine;
    std::unique_ptr<QQuickWidget> m_view;
};

// Whether a busy indicator shows anywhere inside `button`.
inline bool hasVisibleSpinner(QQuickItem *button)
{
    for (QQuickItem *child : button->childItems())
        if ((child->inherits("QQuickBusyIndicator") && child->isVisible()) || hasVisibleSpinner(child))
            return true;
    return false;
}

// The first item of that name inside `from`.
using ViewTesting::child;

// A PNG data URL of a simple picture: a colour field with a lighter band, so
// a grab shows where each image lies.
inline QString pictureSource(const QColor &colour, QSize size = {240, 240})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(0, size.height() / 3, size.width(), size.height() / 3), colour.lighter(140));
    painter.end();
    return TestPictures::dataUrl(TestPictures::encoded(image));
}

// A panel test's object: the engine and the host, and for each test function
// a fresh model made by `makeModel`, which test functions read through
// model<Model>(). A binding error in any panel (or in the frame) is a fault of
// that panel and fails the test function.
class PanelTest : public QObject
{
    Q_OBJECT

protected:
    explicit PanelTest(std::function<std::unique_ptr<QObject>()> makeModel) : m_makeModel(std::move(makeModel)) { }

    QQmlEngine engine;
    PanelHost host{engine};

    template<class Model>
    Model &model() const
    {
        return static_cast<Model &>(*m_model);
    }

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/(Mavelo|panels-test)/")));
        m_model = m_makeModel();
    }
    // The panels go before their model.
    void cleanup()
    {
        host.close();
        m_model.reset();
    }

private:
    std::function<std::unique_ptr<QObject>()> m_makeModel;
    std::unique_ptr<QObject> m_model;
};

/*
 * Runs the workbench page through real input and checks both directions of its bindings: state set
 * on the model has to show in the items, and clicks, keys and drags on the items have to come back
 * as model state, signals or requests. The model is made anew for each test function and data row,
 * and a test then builds either the whole page over it with showPage() or one component with
 * standalone(). Items are found by object name from the window's topmost item, and their scene
 * rectangles give both the geometry to compare and the points to click. The model has to exist
 * before a view is built and has to outlive it. One local service serves the whole run, so a test
 * that counts requests has to clear the earlier ones first.
 */
#include "PageSession.h"
#include "TestSupport.h"
#include "TestPictures.h"
#include "ViewTesting.h"
#include "TextFaces.h"

#include "StandInService.h"
#include "workbench/draft/DraftFile.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/pictures/CollectedImages.h"
#include "workbench/pictures/PhotoCheck.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>

#include <memory>

// The workbench page offscreen, over a model set directly: the frame's
// geometry, the top bar, the toast, the product list sheet, the rail and its
// member card, tool switching, the main canvas and the curtain. With
// MAVELO_GRAB_DIR set, named states are also saved as PNGs to look at.
class TestWorkbenchView : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the view goes before the model and the engine its
    // page depends on, and the service stops last. Keep the view declared after the other three.
    StandInService service;
    QQmlEngine engine;
    std::unique_ptr<WorkbenchModel> model;
    std::unique_ptr<QQuickWidget> view;

    // The page's root item, or the wrapper item made by standalone(). Popups are not below it, so
    // a search that may concern one starts from top() instead.
    QQuickItem *root() const { return view->rootObject(); }
    // The window's top item: popups are shown over the page, not inside it.
    QQuickItem *top() const
    {
        QQuickItem *top = view->quickWindow()->contentItem();
        while (top->parentItem())
            top = top->parentItem();
        return top;
    }
    // Finds an item by object name anywhere in the window, popups included. A miss gives null, and
    // most callers use the result at once without a check, so the warning is what tells which name
    // was not there.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = ViewTesting::child(top(), name);
        if (!found)
            qWarning("no item named %s", qPrintable(name));
        return found;
    }
    // A closed popup takes its content out of the window.
    bool sheetShown() const
    {
        // Searched for directly, not through item(), because a closed sheet may not be found at
        // all. Here that is an ordinary answer and calls for no warning.
        QQuickItem *sheet = ViewTesting::child(top(), QStringLiteral("productListSheet"));
        return sheet && sheet->isVisible();
    }
    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    // The item's own rectangle in scene coordinates, the same ones that clickAt() takes. This lets
    // items with different parents be compared with each other and with the window's size.
    QRectF sceneRect(const QString &name) const
    {
        QQuickItem *it = item(name);
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    // Tests call this after changing the model or the view's size and before reading geometry, so
    // that the layout has caught up with the change.
    void settle() { ViewTesting::settle(*view); }
    void clickAt(QPointF point) { ViewTesting::click(*view, point); }
    // Clicks whatever lies at the centre of the named item, as a user would. The event goes to a
    // point of the view and not to the item, so something lying on top would receive it instead.
    void click(const QString &name) { clickAt(sceneRect(name).center()); }
    // A failed check in here ends only this helper. The test is marked as failed but goes on with
    // the line after the call, and the same holds for showPage().
    void grab(const QString &state)
    {
        QVERIFY(TestSupport::waitForWorkers()); // pictures decode on a worker thread
        ViewTesting::grab(*view, QStringLiteral("workbench-") + state);
    }

    // Builds the whole page over the current model in a new view and waits until it is exposed.
    // Assigning the new view destroys the one before, so item pointers taken from an earlier page
    // must not be used after this call. State set on the model beforehand is there from the first
    // binding on, while state set afterwards tests that the page follows changes.
    void showPage(QSize size = QSize(1400, 900))
    {
        view = std::make_unique<QQuickWidget>(&engine, nullptr);
        // Makes the page take the view's size, which is what lets tests change the layout by
        // resizing the view.
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        const QUrl source(QStringLiteral("qrc:/Mavelo/WorkbenchView.qml"));
        // The view is the component's parent, so the component lives exactly as long as the page's
        // view. It is loaded synchronously because the next line expects it to be ready and does
        // not wait.
        auto *component = new QQmlComponent(&engine, source, QQmlComponent::PreferSynchronous, view.get());
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        // Passing the model as an initial property sets it before the page's bindings first run.
        // Set after creation, the bindings would first be evaluated with no model, and their
        // warnings would end up in the test's output.
        QObject *page = component->createWithInitialProperties({{"m", QVariant::fromValue(model.get())}});
        QVERIFY2(page, qPrintable(component->errorString()));
        view->setContent(source, component, page);
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }

    // A plain picture of the given size and colour as a data URL, so photos can be put into the
    // model without files or requests.
    static QString picture(int w, int h, QColor color)
    {
        return TestPictures::dataUrl(TestPictures::pngBytes(w, h, color));
    }

    // An item made from a QML snippet over the test's model (as `m`), in a page of its own.
    QQuickItem *standalone(const QByteArray &qml)
    {
        view = std::make_unique<QQuickWidget>(&engine, nullptr);
        auto *component = new QQmlComponent(&engine, view.get());
        // Placed beside the page's files, so their types resolve as they do for the page.
        component->setData("import QtQuick\nimport Mavelo\nItem { property WorkbenchModel m\n" + qml + "\n}",
                           QUrl(QStringLiteral("qrc:/Mavelo/TestSnippet.qml")));
        // The function returns a pointer, so QVERIFY, which returns nothing, cannot be used in it.
        // Errors are printed and null is returned, and callers have to verify the result
        // themselves.
        if (!component->isReady()) {
            qWarning().noquote() << component->errorString();
            return nullptr;
        }
        QObject *page = component->createWithInitialProperties({{"m", QVariant::fromValue(model.get())}});
        if (!page) {
            qWarning().noquote() << component->errorString();
            return nullptr;
        }
        view->setContent(QUrl(), component, page);
        view->resize(1200, 800);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        settle();
        // The wrapper is the view's root and the snippet's item is its first child. value(0) gives
        // null, not a failed access, when the snippet made no visual item.
        return root()->childItems().value(0);
    }

private slots:
    void initTestCase() { QVERIFY(service.startAsServiceRoot()); }
    // Qt Test calls this before every data row as well as every test function, so no row sees what
    // an earlier one set on the model.
    void init() { model = std::make_unique<WorkbenchModel>(Fixture::session()); }
    void cleanup()
    {
        // The page is bound to the model, so it has to be gone before the model is destroyed.
        view.reset();
        model.reset();
    }

    void frameKeepsRailAndRightColumnWidths()
    {
        showPage();
        QCOMPARE(sceneRect(QStringLiteral("topBar")).height(), 52.0);
        QCOMPARE(sceneRect(QStringLiteral("leftRail")).width(), 190.0);
        QCOMPARE(sceneRect(QStringLiteral("rightColumn")).width(), 330.0);
        // At 1400 wide the centre gets 1400 - 190 - 330 - 2 = 878 pixels. At 1800 it has to be
        // 1278: the two side columns keep their widths and all of the extra 400 goes to the
        // centre.
        const qreal centre = sceneRect(QStringLiteral("centerColumn")).width();
        QCOMPARE(centre, 1400.0 - 190 - 330 - 2);

        view->resize(1800, 900);
        settle();
        QCOMPARE(sceneRect(QStringLiteral("topBar")).height(), 52.0);
        QCOMPARE(sceneRect(QStringLiteral("leftRail")).width(), 190.0);
        QCOMPARE(sceneRect(QStringLiteral("rightColumn")).width(), 330.0);
        QCOMPARE(sceneRect(QStringLiteral("centerColumn")).width(), centre + 400);
        grab(QStringLiteral("fresh"));

        // The smallest window of the page still shows the foot of the rail.
        view->resize(1180, 720);
        settle();
        QVERIFY(sceneRect(QStringLiteral("updateFooter")).bottom() <= 720);
        grab(QStringLiteral("minimum"));
    }

    void accountLoadsEachTimeThePageIsBuilt()
    {
        Fixture::signIn(QStringLiteral("T-1"));
        // Starts the count at zero. The service is shared by the whole run, so requests from
        // earlier tests would otherwise be counted too.
        service.clearRequests();
        showPage();
        QTRY_COMPARE(service.requestsTo("/mavelo-api/me").size(), 1);
        // Destroys the first page while the model stays, so the second request can only come from
        // building the page again. The count is cumulative, hence 2 below. Both comparisons retry
        // because the requests arrive asynchronously.
        view.reset();
        showPage();
        QTRY_COMPARE(service.requestsTo("/mavelo-api/me").size(), 2);
        Fixture::signOut();
    }

    void topBarPillTabsAndPreset()
    {
        showPage();
        QSignalSpy billing(model.get(), &WorkbenchModel::billingRequested);
        QCOMPARE(text(QStringLiteral("pointsButton")), QStringLiteral("升级 / 充值"));
        // Set after the page is shown, so the button's text has to change through its binding and
        // cannot just be right from the start.
        model->account()->setTierName(QStringLiteral("专业版"));
        model->account()->setUserPoints(350);
        QCOMPARE(text(QStringLiteral("pointsButton")), QStringLiteral("专业版 · 350 积分"));
        // Latin letters, digits and punctuation from the Latin face, the rest
        // from the CJK face behind it: " · " is narrow, not a full-width dot.
        QQuickItem *label =
            TextFaces::textItem(item(QStringLiteral("pointsButton")), QStringLiteral("专业版 · 350 积分"));
        QVERIFY(label);
        const QFont font = label->property("font").value<QFont>();
        const QString shown = label->property("text").toString();
        QCOMPARE(TextFaces::of(font, shown, QStringLiteral("·")), QStringList{QStringLiteral("Nimbus Sans")});
        QCOMPARE(TextFaces::of(font, shown, QStringLiteral("350")), QStringList{QStringLiteral("Nimbus Sans")});
        QCOMPARE(TextFaces::of(font, shown, QStringLiteral("积分")), QStringList{QStringLiteral("Noto Sans CJK SC")});
        // A full-width dot alone would take one em, the font's pixel size. If the dot and the two
        // spaces around it together stay below that, the narrow form is in use.
        QVERIFY(QFontMetricsF(font).horizontalAdvance(QStringLiteral(" · ")) < QFontInfo(font).pixelSize());
        click(QStringLiteral("pointsButton"));
        QCOMPARE(billing.size(), 1);

        click(QStringLiteral("tab:tiktok"));
        QCOMPARE(model->platform(), QStringLiteral("tiktok"));
        QVERIFY(item(QStringLiteral("tab:tiktok"))->property("checked").toBool());
        QVERIFY(!item(QStringLiteral("tab:taobao"))->property("checked").toBool());

        QCOMPARE(text(QStringLiteral("presetButton")), QStringLiteral("✓ Lunebo 预设"));
        // The preset is on at first. The first click takes it off, which turns the label into an
        // offer to apply it, and the second puts it back, so the button is shown to work both
        // ways.
        click(QStringLiteral("presetButton"));
        QCOMPARE(text(QStringLiteral("presetButton")), QStringLiteral("套用 Lunebo"));
        click(QStringLiteral("presetButton"));
        QCOMPARE(text(QStringLiteral("presetButton")), QStringLiteral("✓ Lunebo 预设"));
    }

    // Tab walks the page's controls, and each one it reaches is marked where
    // it stands: a button, tab, chip, switch or slider by its focus ring, a
    // text field by its own focus look; one below the fold is scrolled to.
    void tabShowsWhereTheFocusIs()
    {
        showPage(QSize(1180, 720));
        const ViewTesting::TabWalk walk = ViewTesting::walkWithTab(*view, 200);
        grab(QStringLiteral("keyboard-focus"));
        // Without this lower bound the next check could pass for nothing: a walk that got stuck on
        // the first control would leave no unmarked ones either.
        QVERIFY2(walk.reached.size() > 30, qPrintable(QString::number(walk.reached.size())));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(QStringLiteral(", "))));
    }

    // Space acts on the button, tab or chip that has the keyboard focus.
    void spaceActsOnTheFocusedControl_data()
    {
        // Each row names a control, the property that Space on it should change, and the value it
        // should then have. The property may belong to the model or to its main-image part.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("platform tab") << "tab:pdd" << QByteArray("platform") << "pdd";
        QTest::newRow("segment") << "ratioChooser:3:4" << QByteArray("mainRatio") << "3:4";
        QTest::newRow("tool row") << "nav:sku" << QByteArray("activeTool") << "sku";
        QTest::newRow("keep chip") << "keepChip:shape" << QByteArray("refKeep") << "shape";
    }
    void spaceActsOnTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(QByteArray, property);
        QFETCH(QString, value);
        showPage();
        QQuickWindow *window = view->quickWindow();
        // Presses Tab until the wanted control has the focus, so the control is also shown to be
        // reachable by keyboard. The limit of 200 ends the loop when it never gets there, and the
        // check after it then fails with the control's name.
        for (int press = 0;
             press < 200 && !(window->activeFocusItem() && window->activeFocusItem()->objectName() == control); ++press)
            QTest::keyClick(view.get(), Qt::Key_Tab);
        QVERIFY2(window->activeFocusItem() && window->activeFocusItem()->objectName() == control, qPrintable(control));
        // The page's own field, or the main-image tool's.
        const QObject *holder = model->metaObject()->indexOfProperty(property.constData()) >= 0
            ? static_cast<QObject *>(model.get())
            : model->mainImages();
        // The property must not have the expected value yet, or the comparison after the key press
        // would pass even if Space did nothing.
        QVERIFY(holder->property(property.constData()).toString() != value);
        QTest::keyClick(view.get(), Qt::Key_Space);
        QTRY_COMPARE(holder->property(property.constData()).toString(), value);
    }

    void toastStandsAboveTheBottomWhileSet()
    {
        showPage();
        QVERIFY(!item(QStringLiteral("toast"))->isVisible());
        model->setToast(QStringLiteral("请先登录卖家账号"));
        settle();
        QVERIFY(item(QStringLiteral("toast"))->isVisible());
        const QRectF capsule = sceneRect(QStringLiteral("toast"));
        // The capsule ends 24 pixels above the window's lower edge, at 876 of 900, and is centred
        // at 700, half of 1400. The rectangle is kept as the one-line size for the wrapping check
        // further down.
        QCOMPARE(capsule.bottom(), 900.0 - 24);
        QCOMPARE(capsule.center().x(), 700.0);
        grab(QStringLiteral("toast"));

        // Two hundred characters without a space cannot break between words, so this also needs
        // the text to wrap inside the run.
        model->setToast(QString(200, QChar(u'长')));
        settle();
        QVERIFY(sceneRect(QStringLiteral("toast")).width() < 1400);
        QVERIFY(sceneRect(QStringLiteral("toast")).height() > capsule.height()); // wraps, not cut

        // A collected title of tens of thousands of characters: a few lines,
        // cut at the end of the last, and the page stays in view.
        model->setToast(QStringLiteral("已采集：") + QString(52011, QChar(u'题')));
        settle();
        grab(QStringLiteral("toast-long"));
        QVERIFY(sceneRect(QStringLiteral("toast")).height() < 100);
        // The height and line limits alone would also hold if the text were empty or lost. Being
        // truncated as well shows that the long title is there and was cut at the last line.
        QVERIFY(item(QStringLiteral("toastText"))->property("truncated").toBool());
        QVERIFY(item(QStringLiteral("toastText"))->property("lineCount").toInt() <= 3);
        QVERIFY(sceneRect(QStringLiteral("toast")).width() < 1400);

        model->setToast(QString());
        settle();
        QVERIFY(!item(QStringLiteral("toast"))->isVisible());
    }

    // What an upload or a collection says of the photos it left out reads
    // whole in the toast, every reason with it, however many photos and
    // however long their names, on the page at its narrowest: before, twelve broken photos' names filled
    // the three lines and the reasons, and a PNG too large, were cut off.
    void leftOutPhotosReadWholeInTheToast_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("reasons"); // each must show whole
        QStringList broken;
        QStringList large;
        QStringList gone;
        for (int i = 0; i < 12; ++i) {
            // The index is padded to two digits, so the names run from 00 to 11 and are all
            // different but equally long.
            broken << QStringLiteral("mmexport17104695001%1.jpg").arg(i, 2, 10, QChar(u'0'));
            large << QStringLiteral("Screenshot_2026-03-15_10-15-%1_全屏截图.png").arg(i, 2, 10, QChar(u'0'));
            gone << QStringLiteral("O1CN01abcdefghij%1_!!2206xxxxxxx.jpg_q90.jpg").arg(i, 2, 10, QChar(u'0'));
        }
        const QString unreadable = QStringLiteral("无法读取（文件不完整或已损坏），");
        const QString tooLarge = QStringLiteral("尺寸过大，无法使用（最长边不超过 8192 像素、总像素不超过 4000 万），");
        const QString notDownloaded = QStringLiteral("无法下载，");
        QTest::newRow("upload, twelve broken and a PNG too large")
            << PhotoCheck::leftOutText(broken, large.first(1), QStringLiteral("未添加"))
            << QStringList{unreadable + "未添加", "等 12 张", tooLarge + "未添加"};
        QTest::newRow("upload, twelve of each") << PhotoCheck::leftOutText(broken, large, QStringLiteral("未添加"))
                                                << QStringList{unreadable + "未添加", tooLarge + "未添加", "等 12 张"};
        // Five unreadable, two too large and five not downloaded, so all three reasons have to fit
        // into one message, after a title that is itself long.
        CollectedImages::Downloaded downloaded;
        downloaded.unreadable = broken.first(5);
        downloaded.tooLarge = large.first(2);
        downloaded.notDownloaded = gone.first(5);
        const QString title = QStringLiteral("2026新款夏季宽檐防晒草帽女士遮阳可折叠沙滩度假大檐帽子户外出游百搭");
        QTest::newRow("collection, every reason")
            << QStringLiteral("已采集：") + title + QStringLiteral("（0 张素材") + downloaded.leftOutNote()
                + QStringLiteral("）")
            << QStringList{unreadable + "未采用", tooLarge + "未采用", notDownloaded + "未采用）"};
    }
    void leftOutPhotosReadWholeInTheToast()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, reasons);
        // The page at its narrowest, where the toast is.
        showPage(QSize(1180, 720));
        model->setToast(message);
        settle();
        // The row's tag becomes part of the picture's name, with hyphens for its spaces, so the
        // rows do not overwrite each other's pictures.
        grab(QStringLiteral("toast-left-out-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        // This and the loop below belong together. The loop only proves that each reason is in the
        // message, and the label not being truncated proves that the whole message is on screen.
        QVERIFY2(!item(QStringLiteral("toastText"))->property("truncated").toBool(), qPrintable(message));
        for (const QString &reason : reasons)
            QVERIFY2(message.contains(reason), qPrintable(message));
        model->setToast(QString());
    }

    // A message wider than the capsule may get wraps inside it, whatever
    // width the page gives it, without the label's width feeding back into
    // itself (a binding loop is a QML warning, which fails the test).
    void toastWrapsAtAnyWidth_data()
    {
        // Each width is narrower than its message on one line, so every row has to wrap. The row
        // tags repeat the widths.
        QTest::addColumn<qreal>("maximumWidth");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("：网络请求失败：Connection refused (127.0.0.1:8080)");
        QTest::newRow("200") << 200.0 << QStringLiteral("英文文案已生成，可复制到 TikTok Listing") + refused;
        QTest::newRow("249") << 249.0 << QStringLiteral("网络持续异常，已停止等待") + refused;
        QTest::newRow("416") << 416.0 << QStringLiteral("已停止（未完成任务可能仍在云端生成，可稍后重试）") + refused;
    }
    void toastWrapsAtAnyWidth()
    {
        QFETCH(qreal, maximumWidth);
        QFETCH(QString, message);
        // Starts with a maximum of 2000, wide enough for the message to stay on one line. Its
        // height is then the measure for the wrapped toast, with no line height written into the
        // test.
        QQuickItem *toast = standalone("Toast { m: parent.m; maximumWidth: 2000 }");
        QVERIFY(toast);
        model->setToast(message);
        settle();
        const qreal oneLine = toast->height();
        // Narrows the toast while the message is showing, so the label has to lay itself out
        // again. This is the moment when a width that depends on itself would show up as a loop.
        toast->setProperty("maximumWidth", maximumWidth);
        settle();
        QVERIFY(toast->isVisible());
        QVERIFY2(toast->width() <= maximumWidth, qPrintable(QString::number(toast->width())));
        QVERIFY(toast->height() > oneLine); // wrapped, not cut
    }

    void productSheetListsMarksAndLoads()
    {
        // The rows differ in what they lack. The first has a price and a shop, giving "¥39.9 ·
        // 店A". The second has no title, so a placeholder stands in, and a sales figure in place of
        // the price. Missing facts are left out together with their separators.
        model->productList()->reset({
            ProductRow{QStringLiteral("1"), QStringLiteral("折叠围栏"), QString(), QString(), QStringLiteral("39.9"),
                       QString(), QString(), QStringLiteral("店A")},
            ProductRow{QStringLiteral("2"), QString(), QString(), QString(), QString(), QStringLiteral("120"),
                       QString(), QStringLiteral("店B")},
            // Outside text is shown as it is: no markup, no request for the picture it names.
            ProductRow{QStringLiteral("3"),
                       QStringLiteral("<b>x</b><img src=\"%1\">").arg(service.url(QStringLiteral("/sneaky.png"))),
                       QString(), QString(), QString(), QString(), QString(), QString()},
        });
        model->setCurrentOfferId(QStringLiteral("1"));
        model->setProductListOpen(true);
        showPage();
        QTRY_VERIFY(sheetShown());
        QCOMPARE(text(QStringLiteral("sheetHeading")), QStringLiteral("选品表 · 3 个商品"));

        QQuickItem *first = item(QStringLiteral("productRow:1"));
        QCOMPARE(first->property("factsText").toString(), QStringLiteral("¥39.9 · 店A"));
        QVERIFY(first->property("current").toBool());
        QQuickItem *second = item(QStringLiteral("productRow:2"));
        QCOMPARE(second->property("text").toString(), QStringLiteral("未命名商品"));
        QCOMPARE(second->property("factsText").toString(), QStringLiteral("销量 120 · 店B"));
        QVERIFY(!second->property("current").toBool());
        QQuickItem *third = item(QStringLiteral("productRow:3"));
        QVERIFY(third->property("text").toString().startsWith(QStringLiteral("<b>x</b><img")));
        grab(QStringLiteral("product-list"));
        // Checked only after the sheet has been shown and grabbed, when a picture in the title
        // would have had its chance to load.
        QVERIFY(service.requestsTo("/sneaky.png").isEmpty());

        // While a collection runs a click changes nothing and the sheet stays.
        model->setCollecting(true);
        click(QStringLiteral("productRow:2"));
        QVERIFY(model->productListOpen());
        QCOMPARE(model->currentOfferId(), QStringLiteral("1"));
        model->setCollecting(false);

        // The open product: the sheet closes, nothing else changes.
        click(QStringLiteral("productRow:1"));
        QVERIFY(!model->productListOpen());
        QTRY_VERIFY(!sheetShown());
        QCOMPARE(model->currentOfferId(), QStringLiteral("1"));

        // Opened again: "完成" closes it, and so does Escape.
        model->setProductListOpen(true);
        QTRY_VERIFY(sheetShown());
        click(QStringLiteral("sheetDone"));
        QVERIFY(!model->productListOpen());
        model->setProductListOpen(true);
        QTRY_VERIFY(sheetShown());
        // The key goes to the view and not to the sheet. What is checked is the model, since a
        // sheet that closed without telling it would leave the two disagreeing.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!model->productListOpen());
    }

    // Every opening, also on a page built anew (after billing) in a new view:
    // the sheet centred over the page and its list at the top.
    void productSheetOpensCentredAtItsTop()
    {
        // Forty rows are more than the list shows at once, so it can really be scrolled away from
        // its top.
        QList<ProductRow> rows;
        for (int i = 0; i < 40; ++i)
            rows << ProductRow{QString::number(i), QStringLiteral("商品 %1").arg(i),
                               QString(),          QString(),
                               QString(),          QString(),
                               QString(),          QString()};
        model->productList()->reset(rows);
        // Two pages with two openings each. The first opening on a page tests a sheet just built,
        // the second one that was left scrolled down. The model is kept throughout, so the second
        // page meets the same list.
        for (int visit = 0; visit < 2; ++visit) {
            showPage();
            for (int opening = 0; opening < 2; ++opening) {
                model->setProductListOpen(true);
                QTRY_VERIFY(sheetShown());
                settle();
                QQuickItem *list = item(QStringLiteral("productList"));
                // The top is where contentY equals originY, not where it is 0, because a ListView
                // may move its origin as it estimates the heights of rows not yet made.
                QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
                const QRectF sheet = list->parentItem()->mapRectToScene(
                    QRectF(0, 0, list->parentItem()->width(), list->parentItem()->height()));
                // The page is 1400 by 900, so its centre is at 700, 450. One pixel of difference
                // is allowed for sizes that do not halve evenly.
                QVERIFY2(qAbs(sheet.center().x() - 700) <= 1 && qAbs(sheet.center().y() - 450) <= 1,
                         qPrintable(QDebug::toString(sheet)));
                grab(QStringLiteral("product-list-%1-%2").arg(visit).arg(opening));
                // Scrolled down before it closes.
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                settle();
                // Makes sure that the list really moved. If it had stayed at the top, the next
                // opening would prove nothing about going back there.
                QVERIFY(list->property("contentY").toReal() > list->property("originY").toReal());
                // Closed through the model and waited for, so the next round is a real opening and
                // the page is not destroyed with its sheet still up.
                model->setProductListOpen(false);
                QTRY_VERIFY(!sheetShown());
            }
            view.reset();
        }
    }

    // A seller's list of a hundred thousand rows: the sheet makes rows for what
    // it shows, follows the list as it grows, and opens a row from far down.
    void productSheetOfAHundredThousandRows()
    {
        // Makes count rows starting at from, with the number as both id and part of the title. Row
        // 100003 can thus be recognised wherever it stands in the list.
        const auto rows = [](int from, int count) {
            QList<ProductRow> out;
            out.reserve(count);
            for (int i = from; i < from + count; ++i)
                out << ProductRow{QString::number(i), QStringLiteral("商品 %1").arg(i)};
            return out;
        };
        model->productList()->reset(rows(0, 100000));
        model->setProductListOpen(true);
        showPage();
        QTRY_VERIFY(sheetShown());
        settle();
        QCOMPARE(text(QStringLiteral("sheetHeading")), QStringLiteral("选品表 · 100000 个商品"));
        QQuickItem *list = item(QStringLiteral("productList"));
        // Counts the children of the list's content item, which hold the rows made so far. The
        // figure may include a few other items, so it is compared with a loose limit: below 100 is
        // still far from one item per product.
        const auto madeRows = [&] { return list->property("contentItem").value<QQuickItem *>()->childItems().size(); };
        QVERIFY2(madeRows() < 100, qPrintable(QString::number(madeRows())));

        // Appends 100000 to 100004 while the sheet is open, which brings the total to 100005. The
        // heading has to follow without a new reset.
        model->productList()->append(rows(100000, 5));
        QCOMPARE(text(QStringLiteral("sheetHeading")), QStringLiteral("选品表 · 100005 个商品"));
        // Scrolls just as far as needed to bring the row into view. The row is only made once it
        // is near the visible part, so it could not be found by name before this.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 100003), Q_ARG(int, 3 /* Contain */));
        settle();
        QVERIFY2(madeRows() < 100, qPrintable(QString::number(madeRows())));
        QCOMPARE(item(QStringLiteral("productRow:100003"))->property("text").toString(), QStringLiteral("商品 100003"));
        click(QStringLiteral("productRow:100003"));
        QVERIFY(!model->productListOpen());
        QCOMPARE(model->currentOfferId(), QStringLiteral("100003"));
    }

    void productStack_data()
    {
        // The order lists photo indexes from the front of the stack: the reference first, then the
        // others from the lowest index up, three at most. With five photos and reference 3 that is
        // 3, 0, 1. A reference past the end counts as the last photo, so 9 of 4 becomes 3, and a
        // negative one counts as 0.
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("refIndex");
        QTest::addColumn<QVariantList>("order");

        QTest::newRow("none") << 0 << 0 << QVariantList();
        QTest::newRow("one") << 1 << 0 << QVariantList{0};
        QTest::newRow("five, reference 3") << 5 << 3 << QVariantList{3, 0, 1};
        QTest::newRow("two, reference 1") << 2 << 1 << QVariantList{1, 0};
        QTest::newRow("reference past the end") << 4 << 9 << QVariantList{3, 0, 1};
        QTest::newRow("negative reference") << 3 << -2 << QVariantList{0, 1, 2};
    }

    void productStack()
    {
        QFETCH(int, photos);
        QFETCH(int, refIndex);
        QFETCH(QVariantList, order);
        QStringList uploaded;
        // Each photo gets its own hue, 60 degrees apart, so the pictures differ from one another.
        for (int i = 0; i < photos; ++i)
            uploaded << picture(20, 20, QColor::fromHsv(i * 60, 200, 220));
        model->product()->setUploaded(uploaded);
        model->product()->setRefIndex(refIndex);
        showPage();
        QCOMPARE(item(QStringLiteral("productStack"))->property("order").toList(), order);
        QCOMPARE(item(QStringLiteral("stackBadge"))->isVisible(), photos > 0);
        QCOMPARE(item(QStringLiteral("stackPlaceholder"))->isVisible(), photos == 0);
        QCOMPARE(item(QStringLiteral("stackBadge"))->property("count").toString(), QString::number(photos));
        QCOMPARE(text(QStringLiteral("photoCount")), QStringLiteral("已备 %1 张素材").arg(photos));
    }

    void memberCard_data()
    {
        QTest::addColumn<QString>("tierKey");
        QTest::addColumn<int>("quota");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("usageShown");
        // The fill is used divided by quota, held between 0 and 1: 25 of 100 gives 0.25, 150 of
        // 100 stays at 1 and -5 at 0. With a quota of 0 there is nothing to divide by, and the
        // usage line and bar are hidden even if 40 were used.
        QTest::addColumn<double>("fill"); // share of the bar
        QTest::addColumn<QString>("button");

        const QString upgrade = QStringLiteral("升级套餐 / 充值上新积分");
        QTest::newRow("no grant") << QString() << 0 << 40 << false << 0.0 << upgrade;
        QTest::newRow("a quarter") << QStringLiteral("pro") << 100 << 25 << true << 0.25 << upgrade;
        QTest::newRow("over the grant") << QStringLiteral("pro") << 100 << 150 << true << 1.0 << upgrade;
        QTest::newRow("negative use") << QStringLiteral("pro") << 100 << -5 << true << 0.0 << upgrade;
        QTest::newRow("business") << QStringLiteral("business") << 0 << 0 << false << 0.0
                                  << QStringLiteral("企业套餐已开启");
    }

    void memberCard()
    {
        QFETCH(QString, tierKey);
        QFETCH(int, quota);
        QFETCH(int, used);
        model->account()->setTierKey(tierKey);
        model->account()->setMonthQuota(quota);
        model->account()->setMonthUsed(used);
        showPage();
        QSignalSpy billing(model.get(), &WorkbenchModel::billingRequested);
        QSignalSpy updates(model.get(), &WorkbenchModel::updateCheckRequested);
        QCOMPARE(text(QStringLiteral("tierLabel")), QStringLiteral("会员 权益"));
        QTEST(item(QStringLiteral("usageLine"))->isVisible(), "usageShown");
        QTEST(item(QStringLiteral("usageBar"))->isVisible(), "usageShown");
        if (item(QStringLiteral("usageBar"))->isVisible()) {
            // The line shows the figures as they are, such as 150 of 100. Only the bar is limited.
            QCOMPARE(text(QStringLiteral("usageLine")), QStringLiteral("本月消耗 %1 / 赠送 %2").arg(used).arg(quota));
            QFETCH(double, fill);
            QCOMPARE(item(QStringLiteral("usageFill"))->width(), item(QStringLiteral("usageBar"))->width() * fill);
        }
        QTEST(text(QStringLiteral("memberButton")), "button");
        click(QStringLiteral("memberButton"));
        QCOMPARE(billing.size(), 1);
        QCOMPARE(text(QStringLiteral("updateFooter")), QStringLiteral("v0.0.0 · 检查更新"));
        click(QStringLiteral("updateFooter"));
        QCOMPARE(updates.size(), 1);
    }

    // At the page's smallest size long selling points run past the rail's
    // foot: the rail scrolls and its scroll bar shows that there is more,
    // in the rail's margin, beside the text.
    void railShowsItsScrollBarWhenCut()
    {
        model->product()->setProductName(QStringLiteral("加厚折叠宠物围栏 室内大号狗笼 免安装 中小型犬通用"));
        model->product()->setPointsText(QStringLiteral("免安装，打开即用，收纳只占一掌宽\n加粗钢管，大型犬也推不倒\n"
                                                       "圆角包边，不刮手不伤毛\n多片自由拼接，客厅阳台都能围"));
        showPage(QSize(1180, 720));
        QQuickItem *upper = item(QStringLiteral("railUpper"));
        // Makes sure that the text really overflows at this size. If it fitted, the checks on the
        // scroll bar would not be about a cut rail.
        QVERIFY(upper->property("contentHeight").toReal() > upper->height());
        QQuickItem *bar = item(QStringLiteral("railScrollBar"));
        QVERIFY(bar && bar->isVisible());
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        // The bar has to start where the scrolled part ends and stay within the rail's 190 pixels,
        // so it covers neither the text nor the centre column.
        QVERIFY(barRect.left() >= sceneRect(QStringLiteral("railUpper")).right());
        QVERIFY(barRect.right() <= 190);
        grab(QStringLiteral("rail-cut"));
        // Its handle is drawn, not only there.
        const QImage picture = view->grabFramebuffer().copy(barRect.toRect());
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += qGray(picture.pixel(x, y)) < 235;
        QVERIFY2(drawn > 20, qPrintable(QString::number(drawn)));
    }

    void railPicksTools()
    {
        // Six selling points, of which the rail shows the first four at most, as checked below.
        model->product()->setPointsText(QStringLiteral("一\n二\n三\n四\n五\n六"));
        showPage();
        // The main tool first, and its row alone marked.
        QVERIFY(item(QStringLiteral("mainCanvas"))->isVisible());
        for (const ToolRow &row : model->tools())
            QCOMPARE(item(QStringLiteral("nav:") + row.key)->property("checked").toBool(),
                     row.key == QLatin1String("main"));
        QCOMPARE(ViewTesting::itemsUnder(root(), QStringLiteral("sellingPoint")).size(), 4);

        click(QStringLiteral("nav:detail"));
        QCOMPARE(model->activeTool(), QStringLiteral("detail"));
        QVERIFY(item(QStringLiteral("nav:detail"))->property("checked").toBool());
        QVERIFY(!item(QStringLiteral("mainCanvas"))->isVisible());
        // Another tool brings another right-hand panel, but the column must keep its width so that
        // the frame does not jump.
        QCOMPARE(sceneRect(QStringLiteral("rightColumn")).width(), 330.0);
        click(QStringLiteral("nav:main"));
        QCOMPARE(model->activeTool(), QStringLiteral("main"));
        QVERIFY(item(QStringLiteral("mainCanvas"))->isVisible());
    }

    void canvasCardSize_data()
    {
        // The card is 40 pixels lower than its area and takes its width from the ratio: 700 - 40 =
        // 660, and 660 * 0.75 = 495. In the small area that would leave 50, so the card stays 120
        // high and is larger than the area's 90.
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSizeF>("card");

        QTest::newRow("1:1 in 1000x700") << QSizeF(1000, 700) << 1.0 << QSizeF(660, 660);
        QTest::newRow("3:4 in 1000x700") << QSizeF(1000, 700) << 0.75 << QSizeF(495, 660);
        QTest::newRow("1:1 in 140x90") << QSizeF(140, 90) << 1.0 << QSizeF(120, 120);
        QTest::newRow("3:4 in 140x90") << QSizeF(140, 90) << 0.75 << QSizeF(90, 120);
    }

    void canvasCardSize()
    {
        QFETCH(QSizeF, area);
        QFETCH(double, ratio);
        QFETCH(QSizeF, card);
        QQuickItem *canvas =
            standalone(QByteArrayLiteral("CanvasArea { objectName: \"area\"; runs: parent.m.runs; width: ")
                       + QByteArray::number(area.width()) + "; height: " + QByteArray::number(area.height())
                       + "; ratio: " + QByteArray::number(ratio) + " }");
        QVERIFY(canvas);
        QQuickItem *cardItem = item(QStringLiteral("area:card"));
        QCOMPARE(QSizeF(cardItem->width(), cardItem->height()), card);
        // Comparing centres also covers the card that is larger than its area. At 90 high and a
        // card of 120 its y has to be 45 - 60 = -15, so it sticks out equally at the top and
        // bottom.
        QCOMPARE(cardItem->x() + card.width() / 2, area.width() / 2);
        QCOMPARE(cardItem->y() + card.height() / 2, area.height() / 2);
    }

    void canvasFollowsModeAndReference()
    {
        // Three photos and one generated image for index 0. All differ in size or colour, so it
        // can be told in the grabbed pictures which one is shown.
        model->product()->setUploaded(
            {picture(300, 300, Qt::darkCyan), picture(300, 200, Qt::darkYellow), picture(200, 300, Qt::darkMagenta)});
        model->product()->setGenerated({{0, GenImage(picture(400, 400, QColor(240, 83, 27)))}});
        showPage();
        QVERIFY(item(QStringLiteral("refBar"))->isVisible());
        QVERIFY(item(QStringLiteral("mainFramed"))->isVisible());
        QCOMPARE(item(QStringLiteral("mainFramed"))->property("src").toString(), model->product()->generatedSource(0));
        grab(QStringLiteral("results"));

        click(QStringLiteral("modeChooser:compare"));
        QCOMPARE(model->product()->canvasMode(), QStringLiteral("compare"));
        QVERIFY(item(QStringLiteral("mainCurtain"))->isVisible());
        QVERIFY(!item(QStringLiteral("mainFramed"))->isVisible());
        grab(QStringLiteral("compare"));

        // Choosing a reference does two things at once: it sets the index and leaves the
        // comparison for the photo itself. The framed picture then has to show the photo at index
        // 2, no longer the generated image.
        click(QStringLiteral("refThumb:2"));
        QCOMPARE(model->product()->refIndex(), 2);
        QCOMPARE(model->product()->canvasMode(), QStringLiteral("material"));
        QCOMPARE(item(QStringLiteral("mainFramed"))->property("src").toString(), model->product()->uploaded().at(2));

        click(QStringLiteral("ratioChooser:3:4"));
        QCOMPARE(model->mainImages()->mainRatio(), QStringLiteral("3:4"));
        const QRectF card = sceneRect(QStringLiteral("mainCanvas:card"));
        QCOMPARE(card.width(), card.height() * 0.75);

        // Nothing to show: the empty-state card.
        model->product()->setUploaded({});
        model->product()->setGenerated({});
        // The click on the thumbnail left the canvas on the photo. Going back to the result, with
        // both lists empty, is what brings up the empty state.
        model->product()->setCanvasMode(QStringLiteral("result"));
        settle();
        QVERIFY(!item(QStringLiteral("refBar"))->isVisible());
        QVERIFY(item(QStringLiteral("mainEmpty"))->isVisible());
    }

    void pillShowsProgressAndLetsDragsThrough()
    {
        model->product()->setUploaded({picture(300, 300, Qt::darkCyan)});
        model->product()->setGenerated({{0, GenImage(picture(300, 300, QColor(240, 83, 27)))}});
        model->product()->setCanvasMode(QStringLiteral("compare"));
        model->runs()->setGenerating(true);
        model->runs()->setGenProgress(42.7);
        showPage();
        QQuickItem *pill = item(QStringLiteral("progressPill"));
        QVERIFY(pill->isVisible());
        // The progress is cut down to a whole number, not rounded: 42.7 shows as 42%.
        QCOMPARE(pill->property("label").toString(), QStringLiteral("AI 生成中 42%"));
        grab(QStringLiteral("generating"));

        model->runs()->setGenerating(false);
        settle();
        QVERIFY(!pill->isVisible());

        // Where the pill lies over the card, a press still moves the curtain.
        model->runs()->setGenerating(true);
        // This replaces the view, so the page and the pill found above no longer exist and items
        // have to be looked up again. The area is only 300 by 200, small enough for the pill to
        // overlap the card.
        QVERIFY(standalone(
            "CanvasArea { objectName: \"area\"; runs: parent.m.runs; width: 300; height: 200\n"
            "  Curtain { objectName: \"curtain\"; anchors.fill: parent; target: m.product; field: \"sliderPct\" } }"));
        const QRectF pillRect = sceneRect(QStringLiteral("progressPill"));
        const QRectF card = sceneRect(QStringLiteral("curtain"));
        const QRectF both = pillRect.intersected(card);
        QVERIFY(!both.isEmpty());
        clickAt(both.center());
        // The click lands on a whole pixel, so the expected share is worked out from the rounded
        // x. Both sides are then rounded to whole percent, which takes up what difference is left.
        QCOMPARE(qRound(model->product()->sliderPct()),
                 qRound((qRound(both.center().x()) - card.left()) / card.width() * 100));
    }

    void curtainDrags_data()
    {
        QTest::addColumn<double>("width");
        // Positions are counted from the curtain's left edge and the share is x divided by width:
        // 150 of 600 is 25, and 99 of 495 is 20. Positions outside stop at 0 or 100. With no width
        // there is nothing to divide by, and the value stays at 50.
        QTest::addColumn<QList<double>>("path"); // pointer x positions: press, moves, release
        QTest::addColumn<double>("pct");

        QTest::newRow("click at 150 of 600") << 600.0 << QList<double>{150} << 25.0;
        QTest::newRow("drag past the left edge") << 600.0 << QList<double>{300, 100, -40} << 0.0;
        QTest::newRow("drag past the right edge") << 600.0 << QList<double>{300, 500, 700} << 100.0;
        QTest::newRow("3:4 card, drag to 99") << 495.0 << QList<double>{200, 99} << 20.0;
        QTest::newRow("no width") << 0.0 << QList<double>{0} << 50.0;
    }

    void curtainDrags()
    {
        QFETCH(double, width);
        QFETCH(QList<double>, path);
        QFETCH(double, pct);
        QQuickItem *curtain =
            standalone(QByteArrayLiteral("Curtain { x: 100; y: 50; height: 600; width: ") + QByteArray::number(width)
                       + "; target: parent.m.product; field: \"sliderPct\" }");
        QVERIFY(curtain);
        // The curtain stands at 100, 50 and is 600 high, so y 350 is its middle. The 100 added to
        // each x below turns a position on the curtain into one in the view.
        const int y = 350;
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(100 + int(path.first()), y));
        for (qsizetype i = 1; i < path.size(); ++i) {
            // Each stretch is sent as four moves, as a real drag would be. From 300 to 100 the
            // pointer passes 250, 200 and 150, and a drag beyond the edge keeps sending positions
            // from outside.
            for (int step = 1; step <= 4; ++step) {
                const double x = path[i - 1] + (path[i] - path[i - 1]) * step / 4;
                QTest::mouseMove(view.get(), QPoint(100 + int(x), y));
            }
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(100 + int(path.last()), y));
        QCoreApplication::processEvents();
        // Division by a width of 0 would give a value that is not a number or is infinite. This
        // names that case before the exact comparison.
        QVERIFY(std::isfinite(model->product()->sliderPct()));
        QCOMPARE(model->product()->sliderPct(), pct);

        // The position is part of the product's state in the draft.
        model->saveDraftToDisk();
        // Saving goes on after the call returns, so the file is read only once the pending saves
        // are done.
        model->waitForDraftSaves();
        QFile draft(*DraftFile::path());
        QVERIFY(draft.open(QIODevice::ReadOnly));
        // The text is searched for as it stands, so the draft has to be written without a space
        // after the colon, and whole values without decimals, such as 25 and not 25.0.
        QVERIFY2(draft.readAll().contains(QByteArray("\"sliderPct\":") + QByteArray::number(pct)), "sliderPct saved");
    }

    // Every tool but the first, on which the page opens.
    void toolStates_data()
    {
        QTest::addColumn<QString>("tool");
        // Qt Test collects the rows before it calls init(), so there is no model here yet. The
        // tools come from a table made just for this.
        const WorkbenchTools tools(Fixture::session());
        for (const ToolRow &row : tools.table().sliced(1))
            QTest::newRow(qPrintable(row.key)) << row.key;
    }

    void toolStates()
    {
        QFETCH(QString, tool);
        // Set before the page is built, so the page has to open on this tool. Switching by a click
        // on a page already shown is covered by railPicksTools().
        model->showTool(tool);
        showPage();
        QVERIFY(!item(QStringLiteral("mainCanvas"))->isVisible());
        QVERIFY(item(QStringLiteral("nav:") + tool)->property("checked").toBool());
        // Both of its panels stand in their places.
        QVERIFY(item(QStringLiteral("centerSlot"))->property("item").value<QQuickItem *>());
        QVERIFY(item(QStringLiteral("rightColumn"))->property("item").value<QQuickItem *>());
        QCOMPARE(sceneRect(QStringLiteral("rightColumn")).width(), 330.0);
        grab(QStringLiteral("tool-") + tool);
    }
};

MAVELO_TEST_MAIN(TestWorkbenchView)
#include "tst_workbenchview.moc"

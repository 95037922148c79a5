/*
 * Shows the question box over a real main window and answers it once per table row, by a button or
 * by a key. The call to ask holds the test until the box is closed, so a timer started beforehand
 * has to find the box, record how it looks and then answer it. The recorded values are compared
 * only after ask has returned.
 */
#include "TestSupport.h"

#include "core/Questions.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// The real question box: a standard question over the main window with the
// caller's Chinese buttons; only its go-on button goes on, and Return and
// Escape keep everything as it was.
class TestQuestions : public QObject
{
    Q_OBJECT

private slots:
    void questionBoxOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("go on") << "继续切换" << true;
        QTest::newRow("cancel") << "取消" << false;
        QTest::newRow("Return") << "Return" << false;
        QTest::newRow("Escape") << "Escape" << false;
    }
    void questionBoxOverTheMainWindow()
    {
        QFETCH(QString, press);
        QFETCH(bool, goesOn);
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Questions::setParentWindow(&window);

        // These start at values no passing row ends with, so a call that returned without showing
        // a box fails below even where the expected answer is false.
        QWidget *parent = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        QStringList buttons;
        // Answers the box as soon as it is up.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the box is read, so that a later tick can't append the button texts
            // twice or answer again.
            watch.stop();
            parent = box->parentWidget();
            icon = box->icon();
            text = box->text();
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            if (press == QLatin1String("Return"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (press == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == press)
                        button->click();
        });
        watch.start();
        const bool answer =
            Questions::current().ask({QStringLiteral("切换到「TikTok」会清空已生成的 5 张主图，可先导出。"),
                                      QStringLiteral("继续切换"), QStringLiteral("取消")});
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the pointer set to a window that dies with this function.
        Questions::setParentWindow(nullptr);

        QCOMPARE(answer, goesOn);
        QCOMPARE(parent, &window);
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(text, QStringLiteral("切换到「TikTok」会清空已生成的 5 张主图，可先导出。"));
        QCOMPARE(buttons, (QStringList{"继续切换", "取消"}));
    }
};

MAVELO_TEST_MAIN(TestQuestions)
#include "tst_questions.moc"

/*
 * Runs the prompt scripts through the one PromptEngine that both tests share. It checks what the
 * engine logs while it loads and passes its smoke check, then that product titles are sorted into
 * different visual groups.
 */
#include "TestSupport.h"

#include "prompt/PromptEngine.h"

// The prompt scripts the client ships (compiled into the resources).
class TestPromptScripts : public QObject
{
    Q_OBJECT

private slots:
    void sharedEngineLoadsAndPassesSmokeCheck()
    {
        PromptEngine &prompts = PromptEngine::shared();
        QVERIFY(prompts.ready());
        QVERIFY(prompts.smokeCheck());
        const QStringList events = TestSupport::logEvents();
        // Two events, ready before smoke: the next lines read them by index, so one more or one
        // less must stop the test here.
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0], "jsengine_ready version=" + prompts.version() + " ready=true");
        QVERIFY2(events[1].startsWith("jsengine_smoke ok=true version=" + prompts.version() + " subject="), qPrintable(events[1]));
        // Longer than the same line with nothing after "subject=", so the smoke check must have
        // come up with a subject.
        QVERIFY(events[1].size() > QStringLiteral("jsengine_smoke ok=true version= subject=").size() + prompts.version().size());
    }

    void luneboHasGroupsAndMatchesSensibly()
    {
        PromptEngine &prompts = PromptEngine::shared();
        const QList<VisualGroup> groups = prompts.visualGroups("lunebo");
        QVERIFY(groups.size() >= 5);
        const auto playpen = prompts.matchGroup("lunebo", "宝宝游戏围栏 婴儿爬行护栏 宝宝专属活动区");
        const auto kitchen = prompts.matchGroup("lunebo", "不锈钢炒锅 家用不粘锅 厨房必备");
        const auto clothing = prompts.matchGroup("lunebo", "纯棉短袖T恤女 宽松百搭上衣");
        QVERIFY(playpen && kitchen && clothing);
        // Equal keys fall together in the set, so two products in one group would leave at most 2.
        QCOMPARE(QSet<QString>({playpen->key, kitchen->key, clothing->key}).size(), 3);
    }
};

MAVELO_TEST_MAIN(TestPromptScripts)
#include "tst_promptscripts.moc"

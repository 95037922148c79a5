// The synchronous parts of the replies the tools share: reading JSON replies.

#include "PageSession.h"
#include "TestSupport.h"

#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/JsonReply.h"

#include <QJsonDocument>

// Feeds raw reply texts to JsonReply::parseObject and compares the result, as compact JSON, with
// the object each row expects.
class TestModelParts : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::wipeClientState(); }

    void parseJSONObject_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("object"); // compact JSON, empty: nothing

        QTest::newRow("fenced") << "```json\n{\"a\":1}\n```" << "{\"a\":1}";
        // The brace inside the string must not end the object early: the value x} comes back
        // whole.
        QTest::newRow("prose around") << "好的：{\"a\":\"x}\"} 以上" << "{\"a\":\"x}\"}";
        QTest::newRow("fence inside a text is removed too") << "{\"a\":\"```b\"}" << "{\"a\":\"b\"}";
        // Neither object is picked over the other: two in one reply count as none.
        QTest::newRow("two objects") << "{\"a\":1} {\"b\":2}" << "";
        QTest::newRow("no brace") << "规划失败" << "";
        QTest::newRow("close before open") << "} {" << "";
        QTest::newRow("array inside braces only") << "{[1]}" << "";
    }
    void parseJSONObject()
    {
        QFETCH(QString, reply);
        QFETCH(QString, object);
        const std::optional<QJsonObject> parsed = JsonReply::parseObject(reply);
        // No object becomes a null QString, which compares equal to the empty expectation; a
        // parsed but empty object would give {} and fail such a row.
        QCOMPARE(parsed ? QString::fromUtf8(QJsonDocument(*parsed).toJson(QJsonDocument::Compact)) : QString(), object);
    }
};

MAVELO_TEST_MAIN(TestModelParts)
#include "tst_modelparts.moc"

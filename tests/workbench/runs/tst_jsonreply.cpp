// What the tools read out of the service's replies: the object of a text
// reply and the image of a generation reply.

#include "TestSupport.h"

#include "workbench/runs/JsonReply.h"

#include <QJsonDocument>
#include <QJsonObject>

// Table-driven checks of two readers. parseObject gives an object or nothing for a text reply;
// imageSrc gives a text, empty when the reply names no image.
class TestJsonReply : public QObject
{
    Q_OBJECT

private slots:
    void parseJSONObject_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("object"); // compact JSON, empty: nothing

        QTest::newRow("fenced") << "```json\n{\"a\":1}\n```"
                                << "{\"a\":1}";
        // The brace inside the quoted "x}" must not be taken for the end of the object.
        QTest::newRow("prose around") << "好的：{\"a\":\"x}\"} 以上"
                                      << "{\"a\":\"x}\"}";
        QTest::newRow("fence inside a text is removed too") << "{\"a\":\"```b\"}"
                                                            << "{\"a\":\"b\"}";
        // Two objects side by side are not one object: the whole reply is refused, the first is
        // not picked out.
        QTest::newRow("two objects") << "{\"a\":1} {\"b\":2}"
                                     << "";
        QTest::newRow("no brace") << "规划失败"
                                  << "";
        QTest::newRow("close before open") << "} {"
                                           << "";
        // Braces at both ends are not enough; what they enclose must parse as an object.
        QTest::newRow("array inside braces only") << "{[1]}"
                                                  << "";
    }
    void parseJSONObject()
    {
        QFETCH(QString, reply);
        QFETCH(QString, object);
        const std::optional<QJsonObject> parsed = JsonReply::parseObject(reply);
        // Nothing parsed compares as empty text. An empty object would print "{}", so the two
        // cannot be confused.
        QCOMPARE(parsed ? QString::fromUtf8(QJsonDocument(*parsed).toJson(QJsonDocument::Compact)) : QString(), object);
    }

    void imageSourceOfReply_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("imageUrl") << QJsonObject{{"imageUrl", "https://a/b.png"}} << "https://a/b.png";
        QTest::newRow("dataUrl before url") << QJsonObject{{"dataUrl", "data:x"}, {"url", "https://u"}} << "data:x";
        // A value that is not text does not count as an answer, so the next key is asked.
        QTest::newRow("number passed over") << QJsonObject{{"dataUrl", 5}, {"url", "https://u"}} << "https://u";
        QTest::newRow("null passed over") << QJsonObject{{"dataUrl", QJsonValue::Null}, {"imageUrl", "i"}} << "i";
        // Empty text is still text: it ends the search, and the usable imageUrl after it is not
        // reached.
        QTest::newRow("empty text decides") << QJsonObject{{"dataUrl", ""}, {"imageUrl", "https://u"}} << "";
        QTest::newRow("empty reply") << QJsonObject{} << "";
    }
    void imageSourceOfReply()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, expected);
        QCOMPARE(JsonReply::imageSrc(reply), expected);
    }
};

MAVELO_TEST_MAIN(TestJsonReply)
#include "tst_jsonreply.moc"

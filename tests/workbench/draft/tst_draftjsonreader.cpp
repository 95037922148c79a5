// The draft's JSON reader on its own: texts, escapes, numbers and the faults
// that must fail the read.

#include "TestSupport.h"

#include "workbench/draft/DraftJsonReader.h"

#include <QBuffer>
#include <QTest>

namespace {

// Reads the member "v" as `kind`; nothing when the read fails.
QVariant readMember(DraftJsonReader &json, const QString &kind)
{
    // Stays an invalid QVariant until "v" has been read, so an object without that member gives
    // the same answer as a failed read.
    QVariant result;
    // The callback runs for the object's members and has to consume the value of the one it is
    // given, by reading or by skipping it. Returning false gives the read up, which is how a value
    // of the wrong type fails the whole object.
    const bool ok = json.object([&](QStringView key) {
        if (key != u"v")
            return json.skip();
        if (kind == u"string") {
            QString value;
            if (!json.string(value))
                return false;
            result = value;
            return true;
        }
        if (kind == u"number") {
            double value = 0;
            if (!json.number(value))
                return false;
            result = value;
            return true;
        }
        // A kind other than "string" or "number" only walks over the value. The marker is set
        // before the skip, but it reaches the caller only if the skip and the rest of the object
        // succeed.
        result = QStringLiteral("skipped");
        return json.skip();
    });
    // A value already read is dropped when something later is wrong. For {"v":1} x the object
    // itself is read, and only atEnd() turns the answer into an invalid QVariant.
    return ok && json.atEnd() ? result : QVariant();
}

// A device that reads like a buffer up to `failAt` bytes (all with -1), then
// fails.
class FailingDevice : public QBuffer
{
public:
    FailingDevice(const QByteArray &text, qint64 failAt) : m_failAt(failAt)
    {
        setData(text);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (m_failAt < 0)
            return QBuffer::readData(data, size);
        // The fault is reported as -1, a read error, and not as 0 bytes, which could pass for the
        // end of the text.
        if (pos() >= m_failAt)
            return -1;
        // Bytes before the fault are still delivered. With m_failAt 100 and the position at 64, a
        // request for 64 bytes gets 36, and the next one fails.
        return QBuffer::readData(data, qMin(size, m_failAt - pos()));
    }

private:
    qint64 m_failAt;
};

}

class TestDraftJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void values_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("expected");
        const QString emoji = QStringLiteral("😀");
        // The expected value is what readMember() returns: a valid QVariant here, an invalid one
        // in the rows added by bad().
        const auto ok = [](const char *tag, const QByteArray &text, const char *kind, const QVariant &value) {
            QTest::newRow(tag) << text << QString::fromLatin1(kind) << value;
        };
        const auto bad = [](const char *tag, const QByteArray &text, const char *kind) {
            QTest::newRow(tag) << text << QString::fromLatin1(kind) << QVariant();
        };
        ok("plain", "{\"v\":\"data:image/png;base64,QUJD\"}", "string", QStringLiteral("data:image/png;base64,QUJD"));
        // An empty text is still a success: a QVariant holding an empty QString is valid and so
        // differs from what a failed read gives.
        ok("empty", "{\"v\":\"\"}", "string", QString());
        ok("named escapes", "{\"v\":\"q\\\"b\\\\s\\/\\b\\f\\n\\r\\t\"}", "string",
           QStringLiteral("q\"b\\s/\b\f\n\r\t"));
        // Hex digits count in either case, and a control character is allowed when escaped, though
        // not as a raw byte.
        ok("unicode escapes", "{\"v\":\"\\u0041\\u4e2D\\u0001\"}", "string", QStringLiteral("A中\x01"));
        // The two halves must join into one character: 0x10000 + (0x3D << 10) + 0x200 is U+1F600.
        ok("escaped pair", "{\"v\":\"a\\ud83d\\ude00b\"}", "string", QStringLiteral("a") + emoji + QStringLiteral("b"));
        ok("raw utf-8", "{\"v\":\"宝宝 \xF0\x9F\x98\x80 é\"}", "string",
           QStringLiteral("宝宝 ") + emoji + QStringLiteral(" é"));
        // An escaped half without its partner is kept as a single UTF-16 unit, whereas the same
        // kind of code point encoded in raw UTF-8 fails further down.
        ok("lone escaped half stays", "{\"v\":\"a\\ud83d\"}", "string", QStringLiteral("a") + QChar(0xD83D));
        ok("escape after utf-8", "{\"v\":\"中\\n文\"}", "string", QStringLiteral("中\n文"));
        // Forty bytes are more than twice the largest window used in values(), so these texts
        // never fit into one window.
        const QByteArray run(40, 'a');
        const QString runText(40, QLatin1Char('a'));
        ok("long text between members", "{\"a\":\"" + run + "\",\"v\":\"" + run + "b\",\"z\":[\"" + run + "\"]}",
           "string", runText + QStringLiteral("b"));
        ok("long text, escape late", "{\"v\":\"" + run + "\\n\"}", "string", runText + QStringLiteral("\n"));
        ok("long text, utf-8 late", "{\"v\":\"" + run + "中\"}", "string", runText + QStringLiteral("中"));
        bad("long text cut off", "{\"v\":\"" + run, "string");
        bad("long text, control character late", "{\"v\":\"" + run + "\x01\"}", "string");
        // The digits make a token of 41 characters, so a number too has to be put together across
        // windows.
        ok("long number", "{\"v\":1" + QByteArray(40, '0') + "}", "number", 1e40);
        ok("space around", " \r\n\t{ \"v\" : \"x\" } \n", "string", QStringLiteral("x"));
        bad("unterminated", "{\"v\":\"abc", "string");
        // The last quote belongs to the escape, so the text is never closed.
        bad("unterminated after escape", "{\"v\":\"a\\\"", "string");
        bad("short unicode escape", "{\"v\":\"\\u12\"}", "string");
        bad("bad hex digit", "{\"v\":\"\\u12G4\"}", "string");
        bad("unknown escape", "{\"v\":\"\\x41\"}", "string");
        bad("raw control character", "{\"v\":\"a\x01b\"}", "string");
        bad("raw line feed", "{\"v\":\"a\nb\"}", "string");
        // C0 80 spells U+0000 in two bytes where one is enough, which UTF-8 forbids.
        bad("overlong utf-8", "{\"v\":\"\xC0\x80\"}", "string");
        bad("encoded surrogate", "{\"v\":\"\xED\xA0\x80\"}", "string");
        // E4 announces three bytes, but the closing quote comes after two.
        bad("cut utf-8 sequence", "{\"v\":\"\xE4\xB8\"}", "string");
        bad("stray continuation byte", "{\"v\":\"\x80\"}", "string");
        bad("number for text", "{\"v\":1}", "string");
        bad("null for text", "{\"v\":null}", "string");

        ok("integer", "{\"v\":42}", "number", 42.0);
        ok("negative fraction exponent", "{\"v\":-0.5e2}", "number", -50.0);
        ok("exponent sign", "{\"v\":1E+2}", "number", 100.0);
        bad("leading zero", "{\"v\":01}", "number");
        bad("bare point", "{\"v\":1.}", "number");
        bad("plus sign", "{\"v\":+1}", "number");
        // A double ends near 1.8e308, so this must fail and not come back as infinity.
        bad("past double", "{\"v\":1e400}", "number");
        bad("minus alone", "{\"v\":-}", "number");
        bad("text for number", "{\"v\":\"1\"}", "number");

        ok("nested other members", "{\"a\":[1,{\"b\":[true,false,null]},\"c\"],\"v\":{\"w\":[]},\"z\":-1e-3}", "skip",
           QStringLiteral("skipped"));
        bad("trailing comma in array", "{\"v\":[1,]}", "skip");
        // "v" is read in full before the fault, so this row also checks that the value is thrown
        // away again.
        bad("trailing comma in object", "{\"v\":1,}", "skip");
        bad("missing comma", "{\"v\":[1 2]}", "skip");
        bad("unquoted name", "{v:1}", "skip");
        bad("misspelt literal", "{\"v\":nul}", "skip");
        bad("text after the value", "{\"v\":1} x", "skip");
        bad("cut off", "{\"v\":[1,", "skip");
        bad("empty", "", "skip");
        // Counting the outer object, 1101 levels must fail while the 1001 of the next row must
        // pass, so the reader's depth limit may lie anywhere between.
        const int deep = 1100;
        bad("nested too deep", "{\"v\":" + QByteArray(deep, '[') + QByteArray(deep, ']') + "}", "skip");
        ok("nested deep enough", "{\"v\":" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}", "skip",
           QStringLiteral("skipped"));
    }

    void values()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, kind);
        QFETCH(QVariant, expected);
        DraftJsonReader inMemory(text);
        QCOMPARE(readMember(inMemory, kind), expected);
        // Through a device in windows far smaller than the text, so every token
        // and every string also lies across window ends.
        for (const qsizetype window : {1, 2, 3, 5, 16}) {
            // QBuffer works on the byte array it is pointed at, so text has to outlive the device.
            // Each window gets a new device and reader because a pass uses both up.
            QBuffer device(&text);
            QVERIFY(device.open(QIODevice::ReadOnly));
            DraftJsonReader windowed(device, window);
            QVariant result = readMember(windowed, kind);
            // The message names the window, since the row's tag alone doesn't tell which of the
            // five passes went wrong.
            QVERIFY2(result == expected, qPrintable(QStringLiteral("window %1").arg(window)));
        }
    }

    // A read error anywhere fails the read, also in the middle of a text
    // longer than the window, which is measured and then read a second time.
    void readErrorFailsTheRead()
    {
        // The Qs fill bytes 6 to 305 and the closing quote is byte 306. A fault at 307 therefore
        // comes just after a complete "v", and one at size() - 1 withholds nothing but the last
        // brace.
        const QByteArray text = "{\"v\":\"" + QByteArray(300, 'Q') + "\",\"w\":[1,true]}";
        for (const qint64 failAt : {qint64(0), qint64(3), qint64(100), qint64(200), qint64(307), text.size() - 1}) {
            FailingDevice device(text, failAt);
            DraftJsonReader json(device, 64);
            QVERIFY2(!readMember(json, QStringLiteral("string")).isValid(), qPrintable(QString::number(failAt)));
            // An invalid result alone could also mean bad JSON, so the reader has to report the
            // failure itself as well.
            QVERIFY(json.failed());
        }
        // The same text and window without a fault must succeed, which ties the failures above to
        // the device.
        FailingDevice whole(text, -1);
        DraftJsonReader json(whole, 64);
        QCOMPARE(readMember(json, QStringLiteral("string")), QVariant(QString(300, QLatin1Char('Q'))));
    }
};

MAVELO_TEST_MAIN(TestDraftJsonReader)
#include "tst_draftjsonreader.moc"

// The draft's JSON reader on its own: texts, escapes, numbers and the faults
// that must fail the read.

#include "TestSupport.h"

#include "workbench/model/DraftJsonReader.h"

#include <QTest>

namespace {

// Reads the member "v" of `text` as `kind`; nothing when the read fails.
QVariant readMember(const QByteArray &text, const QString &kind)
{
    DraftJsonReader json(text);
    QVariant result;
    // The callback gets each member's name and has to consume that member's value, by reading or
    // skipping it; returning false makes the whole read fail.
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
        result = QStringLiteral("skipped");
        return json.skip();
    });
    // A read counts only if nothing but the object was in the text, so "{\"v\":1} x" gives an
    // invalid QVariant even though the member itself was read. A result set before a later fault,
    // as in "{\"v\":1,}", is dropped here too.
    return ok && json.atEnd() ? result : QVariant();
}

}

// Rows of small texts go through readMember(), where an invalid QVariant stands for a failed read;
// a separate test follows which bytes the reader gives up while it works through a large text.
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
        const auto ok = [](const char *tag, const QByteArray &text, const char *kind, const QVariant &value) {
            QTest::newRow(tag) << text << QString::fromLatin1(kind) << value;
        };
        const auto bad = [](const char *tag, const QByteArray &text, const char *kind) {
            QTest::newRow(tag) << text << QString::fromLatin1(kind) << QVariant();
        };
        ok("plain", "{\"v\":\"data:image/png;base64,QUJD\"}", "string", QStringLiteral("data:image/png;base64,QUJD"));
        // A QVariant holding an empty QString is still valid, so this row differs from a failed
        // read.
        ok("empty", "{\"v\":\"\"}", "string", QString());
        ok("named escapes", "{\"v\":\"q\\\"b\\\\s\\/\\b\\f\\n\\r\\t\"}", "string", QStringLiteral("q\"b\\s/\b\f\n\r\t"));
        ok("unicode escapes", "{\"v\":\"\\u0041\\u4e2D\\u0001\"}", "string", QStringLiteral("A中\x01"));
        // The escapes d83d and de00 are the two UTF-16 halves of U+1F600, the same character the
        // next row gives as four raw UTF-8 bytes.
        ok("escaped pair", "{\"v\":\"a\\ud83d\\ude00b\"}", "string", QStringLiteral("a") + emoji + QStringLiteral("b"));
        ok("raw utf-8", "{\"v\":\"宝宝 \xF0\x9F\x98\x80 é\"}", "string", QStringLiteral("宝宝 ") + emoji + QStringLiteral(" é"));
        // An escaped half without its partner is kept as a single QChar, while a surrogate written
        // as raw UTF-8 bytes (ED A0 80) fails the read.
        ok("lone escaped half stays", "{\"v\":\"a\\ud83d\"}", "string", QStringLiteral("a") + QChar(0xD83D));
        ok("escape after utf-8", "{\"v\":\"中\\n文\"}", "string", QStringLiteral("中\n文"));
        ok("space around", " \r\n\t{ \"v\" : \"x\" } \n", "string", QStringLiteral("x"));
        bad("unterminated", "{\"v\":\"abc", "string");
        // The escaped quote belongs to the text, so the string is never closed.
        bad("unterminated after escape", "{\"v\":\"a\\\"", "string");
        bad("short unicode escape", "{\"v\":\"\\u12\"}", "string");
        bad("bad hex digit", "{\"v\":\"\\u12G4\"}", "string");
        bad("unknown escape", "{\"v\":\"\\x41\"}", "string");
        bad("raw control character", "{\"v\":\"a\x01b\"}", "string");
        bad("raw line feed", "{\"v\":\"a\nb\"}", "string");
        // C0 80 spells U+0000 in two bytes where UTF-8 allows only one.
        bad("overlong utf-8", "{\"v\":\"\xC0\x80\"}", "string");
        bad("encoded surrogate", "{\"v\":\"\xED\xA0\x80\"}", "string");
        // E4 B8 opens a three-byte sequence, but the closing quote comes where the third byte
        // belongs.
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
        // 1e400 is beyond the largest double, about 1.8e308; the read must fail rather than yield
        // infinity.
        bad("past double", "{\"v\":1e400}", "number");
        bad("minus alone", "{\"v\":-}", "number");
        bad("text for number", "{\"v\":\"1\"}", "number");

        // "skip" matches neither kind in readMember(), so the value of "v" is passed over like its
        // neighbours. Skipping still checks syntax, as the faulty rows below require.
        ok("nested other members", "{\"a\":[1,{\"b\":[true,false,null]},\"c\"],\"v\":{\"w\":[]},\"z\":-1e-3}", "skip",
           QStringLiteral("skipped"));
        bad("trailing comma in array", "{\"v\":[1,]}", "skip");
        bad("trailing comma in object", "{\"v\":1,}", "skip");
        bad("missing comma", "{\"v\":[1 2]}", "skip");
        bad("unquoted name", "{v:1}", "skip");
        bad("misspelt literal", "{\"v\":nul}", "skip");
        bad("text after the value", "{\"v\":1} x", "skip");
        bad("cut off", "{\"v\":[1,", "skip");
        bad("empty", "", "skip");
        // The brackets balance in both rows, so depth alone decides: 1000 arrays inside the object
        // must pass and 1100 must fail, which leaves the exact limit open between them.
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
        QCOMPARE(readMember(text, kind), expected);
    }

    // A long text read in steps hands back only what lies behind the reader.
    void releasesOnlyWhatWasRead()
    {
        const QByteArray big(10 << 20, 'Q');
        const QByteArray text = "{\"a\":\"" + big + "\",\"b\":\"" + big + "\",\"c\":[]}";
        DraftJsonReader json(text);
        const char *releasedTo = text.constData();
        // Each released range must be non-empty and start where the last one ended, so no byte is
        // skipped or released twice. Comparing pointers works only while the reader reads from the
        // buffer of `text` itself.
        json.setReleaseBehind([&](const char *begin, const char *end) {
            QCOMPARE(begin, releasedTo);
            QVERIFY(end > begin);
            releasedTo = end;
        });
        QString a;
        const bool ok = json.object([&](QStringView key) {
            if (key == u"a")
                return json.string(a) && releasedTo <= text.constData() + 6 + big.size() + 1;
            return json.skip();
        });
        QVERIFY(ok && json.atEnd());
        QCOMPARE(a.size(), big.size());
        // Offset 2 * big.size() lies 13 bytes before the end of the text of "b", so a skipped
        // value has to be released along the way as well as one that is read. The last few bytes
        // may stay unreleased.
        QVERIFY(releasedTo > text.constData() + 2 * big.size());
        QVERIFY(releasedTo <= text.constData() + text.size());
    }
};

MAVELO_TEST_MAIN(TestDraftJsonReader)
#include "tst_draftjsonreader.moc"

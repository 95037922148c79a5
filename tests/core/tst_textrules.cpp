/*
 * Checks the text helpers of TextRules against tables: trimming, cutting and counting by visible
 * character, removing control characters, and writing a double as plain digits. Qt Test runs each
 * slot once per row of the _data function that shares its name, and QTEST compares a result with
 * the named column of that row. The rows share no state, so a new case needs only a new row.
 */
#include "TestSupport.h"
#include "core/TextRules.h"

#include <limits>

class TestTextRules : public QObject
{
    Q_OBJECT

private slots:
    void trimSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces and tabs") << QStringLiteral(" \t a b \t ") << QStringLiteral("a b");
        QTest::newRow("no-break and ideographic spaces")
            << QStringLiteral("\u00a0\u3000x\u3000\u2009") << QStringLiteral("x");
        // A line break ends the trimming: only the outermost space on each side goes, and the \r\n
        // stays whole.
        QTest::newRow("line breaks stay") << QStringLiteral(" \nx\r\n ") << QStringLiteral("\nx\r\n");
        // A null and an empty QString compare equal, so this row doesn't tell which of the two
        // comes back.
        QTest::newRow("only spaces") << QStringLiteral(" \t\u3000") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void trimSpaces()
    {
        QFETCH(QString, text);
        QTEST(TextRules::trimSpaces(text), "trimmed");
        // The overload for views has to agree with the one above; toString gives QTEST the same
        // type as the column.
        QTEST(TextRules::trimSpaces(QStringView(text)).toString(), "trimmed");
    }

    // Lengths and cuts count what the user sees as one character.
    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("left");
        // Counts the whole text, not the part that was cut off, so it doesn't depend on the count
        // column.
        QTest::addColumn<int>("graphemes");
        // A count beyond the end gives the whole text back, without padding.
        QTest::newRow("shorter") << QStringLiteral("商品") << 12 << QStringLiteral("商品") << 2;
        QTest::newRow("chinese") << QStringLiteral("宝宝游戏围栏") << 3 << QStringLiteral("宝宝游") << 6;
        // The emoji takes two UTF-16 units, so the text has size 4 but 3 graphemes, and a cut at 2
        // keeps three units. Cutting by units would split the pair.
        QTest::newRow("emoji pair") << QStringLiteral("a😀b") << 2 << QStringLiteral("a😀") << 3;
        QTest::newRow("combining mark") << QStringLiteral("e\u0301x") << 1 << QStringLiteral("e\u0301") << 2;
        // Two regional indicators form one flag: four UTF-16 units that count as 1.
        QTest::newRow("flag") << QStringLiteral("🇨🇳中") << 1 << QStringLiteral("🇨🇳") << 2;
        QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString() << 3;
        QTest::newRow("empty") << QString() << 4 << QString() << 0;
    }

    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QTEST(TextRules::leftGraphemes(text, count), "left");
        QTEST(int(TextRules::graphemeCount(text)), "graphemes");
    }

    // Control and invisible format characters go; line breaks and tabs go
    // too, or stand as spaces in a text of one line.
    void withoutControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("oneLine");
        QTest::newRow("right-to-left override")
            << QStringLiteral("A\u202Egnp.exe") << QStringLiteral("Agnp.exe") << QStringLiteral("Agnp.exe");
        // The pair \r\n becomes one space, not two: seven breaks or tabs stand between the eight
        // letters, and seven spaces are expected.
        QTest::newRow("line breaks and tabs") << QStringLiteral("a\tb\nc\r\nd\re\u000Bf\u000Cg\u0085h")
                                              << QStringLiteral("abcdefgh") << QStringLiteral("a b c d e f g h");
        // Not controls, but line breaks all the same where they are shown.
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("宝宝\u2028围栏\u2029加厚款") << QStringLiteral("宝宝围栏加厚款")
            << QStringLiteral("宝宝 围栏 加厚款");
        QTest::newRow("other controls") << QStringLiteral("a\u0000b\u0007c\u001Bd\u007Fe\u009Bf")
                                        << QStringLiteral("abcdef") << QStringLiteral("abcdef");
        // Bidi marks, isolates and embeddings, zero-width and word-joining
        // characters, a byte order mark, a tag character beyond the basic plane.
        QTest::newRow("invisible format characters")
            << QStringLiteral("a\u200Eb\u200Fc\u2066d\u2069e\u202Af\u202Cg\u200Bh\u2060i\uFEFFj\U000E0041k")
            << QStringLiteral("abcdefghijk") << QStringLiteral("abcdefghijk");
        // The skin tone modifier, the combining mark and the ideographic space must survive, since
        // they change what is shown.
        QTest::newRow("what is seen stays") << QStringLiteral("【新品】👍🏽 e\u0301\u3000🇨🇳")
                                            << QStringLiteral("【新品】👍🏽 e\u0301\u3000🇨🇳")
                                            << QStringLiteral("【新品】👍🏽 e\u0301\u3000🇨🇳");
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void withoutControls()
    {
        QFETCH(QString, text);
        QTEST(TextRules::withoutControls(text, TextRules::LineBreaks::Drop), "dropped");
        QTEST(TextRules::withoutControls(text, TextRules::LineBreaks::Space), "oneLine");
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds since 1970") << 1767225600.0 << QStringLiteral("1767225600");
        // Beyond the range of a 64-bit integer, so a conversion through one couldn't give these
        // digits.
        QTest::newRow("1e20") << 1e20 << QStringLiteral("100000000000000000000");
        // This is 2^53 + 2; doubles of this size are 2 apart, so the value is exact and its last
        // digit must hold.
        QTest::newRow("past 2^53") << 9007199254740994.0 << QStringLiteral("9007199254740994");
        // The nearest double is really 99999999999999991611392. The text expected is the shortest
        // digits that read back as the same double, filled up with zeros.
        QTest::newRow("1e23, not its binary value") << 1e23 << QStringLiteral("100000000000000000000000");
        QTest::newRow("digits and zeros") << 1234e20 << QStringLiteral("123400000000000000000000");
        QTest::newRow("negative") << -42.0 << QStringLiteral("-42");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("fraction") << 1.5 << QStringLiteral("1.5");
        QTest::newRow("shortest fraction") << 0.1 << QStringLiteral("0.1");
        // The shortest form has 17 digits and the exponent is 308, so 292 zeros follow to make 309
        // digits in all.
        QTest::newRow("largest double") << std::numeric_limits<double>::max()
                                        << QStringLiteral("17976931348623157") + QString(292, u'0');
    }

    void numberText()
    {
        QFETCH(double, value);
        QTEST(TextRules::numberText(value), "text");
    }
};

MAVELO_TEST_MAIN(TestTextRules)
#include "tst_textrules.moc"

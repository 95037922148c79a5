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
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("\u00a0\u3000x\u3000\u2009")
                                                         << QStringLiteral("x");
        QTest::newRow("line breaks stay") << QStringLiteral(" \nx\r\n ") << QStringLiteral("\nx\r\n");
        QTest::newRow("only spaces") << QStringLiteral(" \t\u3000") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void trimSpaces()
    {
        QFETCH(QString, text);
        QTEST(TextRules::trimSpaces(text), "trimmed");
        QTEST(TextRules::trimSpaces(QStringView(text)).toString(), "trimmed");
    }

    // Lengths and cuts count what the user sees as one character.
    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("graphemes");
        QTest::newRow("shorter") << QStringLiteral("商品") << 12 << QStringLiteral("商品") << 2;
        QTest::newRow("chinese") << QStringLiteral("宝宝游戏围栏") << 3 << QStringLiteral("宝宝游") << 6;
        QTest::newRow("emoji pair") << QStringLiteral("a😀b") << 2 << QStringLiteral("a😀") << 3;
        QTest::newRow("combining mark") << QStringLiteral("e\u0301x") << 1 << QStringLiteral("e\u0301") << 2;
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

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds since 1970") << 1767225600.0 << QStringLiteral("1767225600");
        QTest::newRow("1e20") << 1e20 << QStringLiteral("100000000000000000000");
        QTest::newRow("past 2^53") << 9007199254740994.0 << QStringLiteral("9007199254740994");
        QTest::newRow("1e23, not its binary value") << 1e23 << QStringLiteral("100000000000000000000000");
        QTest::newRow("digits and zeros") << 1234e20 << QStringLiteral("123400000000000000000000");
        QTest::newRow("negative") << -42.0 << QStringLiteral("-42");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("fraction") << 1.5 << QStringLiteral("1.5");
        QTest::newRow("shortest fraction") << 0.1 << QStringLiteral("0.1");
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

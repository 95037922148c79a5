/*
 * Reads a JSON rule table once and then checks prompts against it by plain substring search and
 * regular expressions. Loading turns each section into lists of phrases or compiled patterns, and
 * a file that cannot be read or is not a JSON object gives an empty rule set plus a message.
 * Checking changes nothing in the rule set, so one loaded table serves any number of prompts.
 * Findings come out in the order pairs, never, patterns, english.
 */
#include "PromptRules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Empty strings are dropped because every text contains the empty string, so a blank entry would
// match each prompt. A value that is not an array gives an empty list.
QStringList strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString() && !item.toString().isEmpty())
            out << item.toString();
    }
    return out;
}

// The order of the list decides, not the position in the text. An empty result means nothing was
// found, which works because strings() lets no empty phrase through.
QString firstFound(const QString &text, const QStringList &phrases)
{
    for (const QString &phrase : phrases) {
        if (text.contains(phrase))
            return phrase;
    }
    return {};
}

// The text with every quoted span (“…” and 「…」) taken out.
QString withoutQuotes(const QString &text)
{
    // Each span ends at the first closing mark, so two quoted texts do not swallow the words
    // between them. An opening mark that is never closed stays in the text.
    static const QRegularExpression quoted(QStringLiteral("“[^”]*”|「[^」]*」"));
    QString out = text;
    return out.remove(quoted);
}

}

PromptRules PromptRules::load(const QString &path, QString *error)
{
    PromptRules rules;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return rules;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return rules;
    }
    const QJsonObject root = document.object();
    for (const QJsonValue &item : root.value(QLatin1String("pairs")).toArray()) {
        const QJsonObject pair = item.toObject();
        rules.m_pairs.append({pair.value(QLatin1String("name")).toString(),
                              strings(pair.value(QLatin1String("either"))),
                              strings(pair.value(QLatin1String("never with")))});
    }
    rules.m_never = strings(root.value(QLatin1String("never")));
    // Multiline mode lets ^ and $ match at each line of a prompt, and the Unicode option makes
    // classes such as \w cover Chinese characters too.
    const auto patterns = [&](const char *key, QList<Pattern> &into) {
        for (const QJsonValue &item : root.value(QLatin1String(key)).toArray()) {
            const QJsonObject pattern = item.toObject();
            QRegularExpression regex(pattern.value(QLatin1String("regex")).toString(),
                                     QRegularExpression::MultilineOption
                                         | QRegularExpression::UseUnicodePropertiesOption);
            if (!regex.isValid() && error)
                *error = QStringLiteral("bad pattern \"%1\": %2").arg(regex.pattern(), regex.errorString());
            into.append({pattern.value(QLatin1String("name")).toString(), regex});
        }
    };
    patterns("patterns", rules.m_patterns);
    patterns("english", rules.m_english);
    return rules;
}

QStringList PromptRules::violations(const QString &prompt, bool english) const
{
    QStringList out;
    for (const Pair &pair : m_pairs) {
        const QString one = firstFound(prompt, pair.either);
        // The second list is searched only after a hit in the first. A pair is reported once at
        // most, with the first phrase found on each side.
        const QString other = one.isEmpty() ? QString() : firstFound(prompt, pair.other);
        if (!other.isEmpty())
            out << QStringLiteral("%1: \"%2\" with \"%3\"").arg(pair.name, one, other);
    }
    for (const QString &phrase : m_never) {
        if (prompt.contains(phrase))
            out << QStringLiteral("never: \"%1\"").arg(phrase);
    }
    const auto match = [&](const QList<Pattern> &patterns, const QString &text) {
        for (const Pattern &pattern : patterns) {
            const QRegularExpressionMatch found = pattern.regex.match(text);
            if (found.hasMatch())
                out << QStringLiteral("%1: \"%2\"").arg(pattern.name, found.captured());
        }
    };
    match(m_patterns, prompt);
    if (english)
        match(m_english, withoutQuotes(prompt));
    return out;
}

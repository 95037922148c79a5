#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The rules every prompt keeps, read from a JSON table (prompt-rules.json,
// extended by whoever adds a style, a shot or a phrase to the scripts):
//
// - "pairs": two lists of phrases that must never stand in one prompt, such as
//   the line that forbids text and any phrase that asks for lettering;
// - "never": phrases that must not appear at all ("undefined", "[object");
// - "patterns": regular expressions that must not match (doubled punctuation,
//   a labelled line with nothing after its label, "…" inside a quoted text);
// - "english": regular expressions that must not match an English prompt once
//   its quoted texts are taken out (Chinese characters outside quotes).
class PromptRules
{
public:
    // The table at `path`; `error` holds a message when it cannot be read.
    static PromptRules load(const QString &path, QString *error = nullptr);

    bool isEmpty() const { return m_pairs.isEmpty() && m_never.isEmpty() && m_patterns.isEmpty(); }

    // The rules `prompt` breaks, one line each: the rule's name and what was found.
    QStringList violations(const QString &prompt, bool english) const;

private:
    struct Pair
    {
        QString name;
        QStringList either;
        QStringList other;
    };
    struct Pattern
    {
        QString name;
        QRegularExpression regex;
    };

    QList<Pair> m_pairs;
    QStringList m_never;
    QList<Pattern> m_patterns;
    QList<Pattern> m_english;
};

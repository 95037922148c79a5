#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// A strict pull reader of JSON text (RFC 8259, UTF-8) that the draft loader
// walks member by member, building its records as it goes: no document tree,
// and every string is decoded once, straight into its QString.
//
// Any fault (bad syntax, a broken UTF-8 sequence, a raw control character in a
// string, a number out of double range, nesting past 1024 levels, text after
// the value) makes failed() true; every later call then fails at once.
class DraftJsonReader
{
public:
    explicit DraftJsonReader(QByteArrayView text);

    // Called now and then with the text before the reader's position, which it
    // will not look at again (the loader releases those pages of its mapping).
    void setReleaseBehind(std::function<void(const char *begin, const char *end)> release);

    enum class Type { None, Object, Array, String, Number, Bool, Null };
    // The type of the value at the position (after white space).
    Type peek();

    // Reads an object; `member` gets each member's name and must read (or skip)
    // its value, returning false to fail.
    template<typename F> bool object(F &&member)
    {
        if (!enter('{'))
            return false;
        bool first = true;
        while (!m_failed) {
            if (take('}'))
                return leave();
            if (!first && !expect(','))
                break;
            first = false;
            if (!string(m_key) || !expect(':'))
                break;
            if (!member(QStringView(m_key)))
                return fail();
        }
        return fail();
    }

    // Reads an array; `element` reads (or skips) each element.
    template<typename F> bool array(F &&element)
    {
        if (!enter('['))
            return false;
        bool first = true;
        while (!m_failed) {
            if (take(']'))
                return leave();
            if (!first && !expect(','))
                break;
            first = false;
            if (!element())
                return fail();
        }
        return fail();
    }

    bool string(QString &out);
    bool number(double &out);
    // Any value, checked as strictly as the rest.
    bool skip();
    // The end of the text: nothing but white space may follow the value read.
    bool atEnd();

    bool failed() const { return m_failed; }

private:
    void skipSpace();
    bool take(char c);
    bool expect(char c);
    bool enter(char open);
    bool leave();
    bool fail();
    bool literal(const char *word, qsizetype size);
    bool escapedString(const char *begin, QString &out);
    void released();

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    bool m_failed = false;
    QString m_key;
    const char *m_releasedTo;
    std::function<void(const char *, const char *)> m_release;
};

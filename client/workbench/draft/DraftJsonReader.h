#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class ImageSource;

class QIODevice;

// A strict pull reader of JSON text (RFC 8259, UTF-8) that the draft loader
// walks member by member, building its records as it goes: no document tree,
// and every string is decoded once, straight into its QString.
//
// The text is either all in memory or read from a device through one small
// window that is reused from start to end, so reading a file keeps no more of
// it in memory than that window. A text longer than the window is measured
// first and then decoded into a string allocated once at its final length.
//
// Any fault (bad syntax, a broken UTF-8 sequence, a raw control character in a
// string, a number out of double range, nesting past 1024 levels, text after
// the value, a read error) makes failed() true; every later call then fails at
// once.
class DraftJsonReader
{
public:
    explicit DraftJsonReader(QByteArrayView text);
    // Reads `device` (open, at the start of the text, seekable) through a
    // window of `window` bytes.
    explicit DraftJsonReader(QIODevice &device, qsizetype window = defaultWindow);

    static constexpr qsizetype defaultWindow = qsizetype(64) << 10;

    enum class Type { None, Object, Array, String, Number, Bool, Null };
    // The type of the value at the position (after white space).
    Type peek();

    // Reads an object; `member` gets each member's name and must read (or skip)
    // its value, returning false to fail.
    template<typename F>
    bool object(F &&member)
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
    template<typename F>
    bool array(F &&element)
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
    // A string kept as an image source: plain ASCII (a data URL, a link) is
    // read straight into its bytes, one byte per character; anything else
    // (escapes, characters beyond ASCII) is decoded as text.
    bool string(ImageSource &out);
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
    template<typename Text>
    bool readString(Text &out);
    bool escapedString(QString &out);
    template<typename Text>
    bool longString(Text &out);

    // Reads on from the device, keeping the unread bytes [m_p, m_end): false
    // when nothing more came (the end of the text, or a read error).
    bool more();
    // Tries to have at least `count` unread bytes in the window.
    void fill(qsizetype count);
    // Replaces the window with the next bytes of the device.
    bool nextWindow();

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    bool m_failed = false;
    QString m_key;

    // Reading from a device: the window, and where in the device it starts.
    QIODevice *m_device = nullptr;
    QByteArray m_window;
    qint64 m_windowAt = 0;
};

/*
 * Parses JSON text in place by moving one pointer forward, with no tokens or tree kept. The caller
 * peeks at a type and then calls the matching reader; objects and arrays hand each value to a
 * callback, which has to consume it. Failure is a flag that is never reset: every public reader
 * tests it before touching the text, so a caller may check the outcome once at the end. Finished
 * strings and containers also report the text already passed to the release callback.
 */
#include "workbench/model/DraftJsonReader.h"

#include "app/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Bounds the recursion of skip(), which takes call stack for each level of nesting.
constexpr int maxDepth = 1024;
// The text behind the position is handed back in steps of this size.
constexpr qsizetype releaseStep = qsizetype(4) << 20;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}


}

// Only pointers into the text are kept, so the text has to outlive the reader.
DraftJsonReader::DraftJsonReader(QByteArrayView text)
    : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()), m_releasedTo(text.data())
{
}

void DraftJsonReader::setReleaseBehind(std::function<void(const char *, const char *)> release)
{
    m_release = std::move(release);
}

void DraftJsonReader::released()
{
    // Ranges follow one another with no gap or overlap. This runs only after a whole string or
    // container, so a string of 10 MiB goes out in one call; a last stretch shorter than the step
    // is not reported.
    if (m_release && m_p - m_releasedTo >= releaseStep) {
        m_release(m_releasedTo, m_p);
        m_releasedTo = m_p;
    }
}

bool DraftJsonReader::fail()
{
    m_failed = true;
    return false;
}

void DraftJsonReader::skipSpace()
{
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

bool DraftJsonReader::take(char c)
{
    skipSpace();
    if (m_p < m_end && *m_p == c) {
        ++m_p;
        return true;
    }
    return false;
}

bool DraftJsonReader::expect(char c)
{
    return (!m_failed && take(c)) || fail();
}

bool DraftJsonReader::enter(char open)
{
    if (!expect(open))
        return false;
    // The depth counts open containers, as leave() takes each one off again: the 1024th level is
    // accepted, the 1025th fails.
    return ++m_depth <= maxDepth || fail();
}

bool DraftJsonReader::leave()
{
    --m_depth;
    released();
    return true;
}

DraftJsonReader::Type DraftJsonReader::peek()
{
    if (m_failed)
        return Type::None;
    skipSpace();
    if (m_p == m_end)
        return Type::None;
    switch (*m_p) {
    case '{':
        return Type::Object;
    case '[':
        return Type::Array;
    case '"':
        return Type::String;
    case 't':
    case 'f':
        return Type::Bool;
    case 'n':
        return Type::Null;
    default:
        // The first character alone decides, so "tru" still counts as Bool and fails only when it
        // is read.
        return *m_p == '-' || isDigit(*m_p) ? Type::Number : Type::None;
    }
}

bool DraftJsonReader::string(QString &out)
{
    if (!expect('"'))
        return false;
    const char *begin = m_p;
    // This may find an escaped quote, as in a\"b". The backslash before it then sets `special`,
    // and escapedString() starts over from `begin` to find the real end.
    const auto *quote = static_cast<const char *>(std::memchr(begin, '"', m_end - begin));
    if (!quote)
        return fail();
    // Most texts (data URLs above all) are plain ASCII: one look for anything
    // else, then a straight widening copy.
    unsigned special = 0;
    for (const char *p = begin; p < quote; ++p) {
        const auto c = quint8(*p);
        special |= unsigned(c < 0x20) | unsigned(c >= 0x80) | unsigned(c == '\\');
    }
    // Raw control characters take this way too; escapedString() is where they are refused.
    if (special)
        return escapedString(begin, out);
    out = QString::fromLatin1(begin, quote - begin);
    m_p = quote + 1;
    released();
    return true;
}

bool DraftJsonReader::escapedString(const char *begin, QString &out)
{
    out.clear();
    // The real length is not known yet and m_end - begin spans the rest of the document, so the
    // reservation stops at 65536 characters.
    out.reserve(qMin<qsizetype>(m_end - begin, 1 << 16));
    const char *p = begin;
    while (true) {
        if (p == m_end)
            return fail();
        const char c = *p;
        if (c == '"')
            break;
        const auto byte = quint8(c);
        if (byte < 0x20)
            return fail();
        if (byte < 0x80 && c != '\\') {
            const char *run = p;
            while (p < m_end && quint8(*p) >= 0x20 && quint8(*p) < 0x80 && *p != '"' && *p != '\\')
                ++p;
            out.append(QLatin1StringView(run, p - run));
            continue;
        }
        if (byte >= 0x80) {
            char32_t scalar = 0;
            if (!Utf8::decodeSequence(p, m_end, scalar))
                return fail();
            // A scalar above U+FFFF needs two UTF-16 units: U+1F600 becomes D83D DE00.
            if (QChar::requiresSurrogates(scalar)) {
                out.append(QChar(QChar::highSurrogate(scalar)));
                out.append(QChar(QChar::lowSurrogate(scalar)));
            } else {
                out.append(QChar(char16_t(scalar)));
            }
            continue;
        }
        // An escape. \u gives one UTF-16 unit as written: a pair written as two
        // escapes joins again, a lone half stays as it is.
        if (m_end - p < 2)
            return fail();
        const char kind = p[1];
        p += 2;
        switch (kind) {
        case '"':
        case '\\':
        case '/':
            out.append(QLatin1Char(kind));
            break;
        case 'b':
            out.append(u'\b');
            break;
        case 'f':
            out.append(u'\f');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'u': {
            if (m_end - p < 4)
                return fail();
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k) {
                const int digit = hexDigit(p[k]);
                if (digit < 0)
                    return fail();
                unit = char16_t(unit << 4 | digit);
            }
            p += 4;
            out.append(QChar(unit));
            break;
        }
        default:
            return fail();
        }
    }
    m_p = p + 1;
    released();
    return true;
}

bool DraftJsonReader::number(double &out)
{
    if (m_failed)
        return false;
    skipSpace();
    const char *start = m_p;
    // The grammar is walked by hand because std::from_chars is looser than JSON: it would take
    // "01", "1." or "inf".
    const char *p = m_p;
    if (p < m_end && *p == '-')
        ++p;
    if (p == m_end || !isDigit(*p))
        return fail();
    // A leading zero ends the whole part. Of "012" only the 0 is read, and the "12" left over
    // fails at the comma, bracket or end expected next.
    if (*p == '0')
        ++p;
    else
        while (p < m_end && isDigit(*p))
            ++p;
    if (p < m_end && *p == '.') {
        ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    double value = 0;
    // A number past double's range (either way) is refused.
    const auto [end, error] = std::from_chars(start, p, value);
    // The conversion has to use exactly the characters walked above. `out` and the position change
    // only on success.
    if (end != p || error != std::errc() || !std::isfinite(value))
        return fail();
    out = value;
    m_p = p;
    return true;
}

bool DraftJsonReader::literal(const char *word, qsizetype size)
{
    // The length is tested first so that the comparison stays inside the text. Letters after the
    // word are left for the next call to refuse.
    if (m_end - m_p < size || std::memcmp(m_p, word, size) != 0)
        return fail();
    m_p += size;
    return true;
}

bool DraftJsonReader::skip()
{
    switch (peek()) {
    case Type::Object:
        // A nested object reads its names into the same m_key, so the name given to an outer
        // callback is valid only until a nested object is read.
        return object([this](QStringView) { return skip(); });
    case Type::Array:
        return array([this] { return skip(); });
    case Type::String: {
        QString ignored;
        return string(ignored);
    }
    case Type::Number: {
        double ignored = 0;
        return number(ignored);
    }
    case Type::Bool:
        // peek() has already passed the white space, so m_p stands on the first letter.
        return *m_p == 't' ? literal("true", 4) : literal("false", 5);
    case Type::Null:
        return literal("null", 4);
    case Type::None:
        break;
    }
    return fail();
}

bool DraftJsonReader::atEnd()
{
    if (m_failed)
        return false;
    skipSpace();
    // Without this last call, text such as "{} x" would pass, since the value itself is sound.
    return m_p == m_end || fail();
}

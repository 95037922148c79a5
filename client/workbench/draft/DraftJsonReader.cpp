#include "workbench/draft/DraftJsonReader.h"

#include "core/MemoryPages.h"
#include "core/Utf8.h"
#include "workbench/pictures/ImageSource.h"

#include <QIODevice>

#include <charconv>
#include <type_traits>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int maxDepth = 1024;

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

// A byte that ends a run of plain text inside a string: the closing quote, an
// escape, a control character or the start of a multi-byte sequence.
bool endsPlainRun(char c)
{
    const auto byte = quint8(c);
    return byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\';
}

// The first byte in [p, end) that ends a plain run, or end.
const char *plainRunEnd(const char *p, const char *end)
{
#ifdef __SSE2__
    // As signed bytes, everything from 0x80 up is negative: one comparison
    // catches the control characters and the multi-byte sequences together.
    const __m128i below = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hits = _mm_or_si128(_mm_cmplt_epi8(bytes, below),
                                          _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    while (p < end && !endsPlainRun(*p))
        ++p;
    return p;
}

// Widens `size` ASCII bytes into UTF-16 units.
void widen(const char *from, qsizetype size, char16_t *to)
{
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; size - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < size; ++i)
        to[i] = char16_t(quint8(from[i]));
}

// A string of `size` units allocated once, its pages (for a large one) taken
// from the system in one go rather than one fault at a time as it is filled.
QString allocated(qsizetype size)
{
    if (size == 0)
        return QString::fromLatin1("", 0);
    QString text(size, Qt::Uninitialized);
    MemoryPages::populate(text.data(), std::size_t(size) * sizeof(char16_t));
    return text;
}

// The same for `size` bytes.
QByteArray allocatedBytes(qsizetype size)
{
    if (size == 0)
        return QByteArray("", 0);
    QByteArray bytes(size, Qt::Uninitialized);
    MemoryPages::populate(bytes.data(), std::size_t(size));
    return bytes;
}

// Where a plain ASCII run goes: widened into a text, or copied as bytes.
void copyPlain(const char *from, qsizetype size, QString &to, qsizetype at)
{
    widen(from, size, reinterpret_cast<char16_t *>(to.data()) + at);
}

void copyPlain(const char *from, qsizetype size, QByteArray &to, qsizetype at)
{
    std::memcpy(to.data() + at, from, std::size_t(size));
}

template<typename Text>
Text allocatedFor(qsizetype size)
{
    if constexpr (std::is_same_v<Text, QString>)
        return allocated(size);
    else
        return allocatedBytes(size);
}

}

DraftJsonReader::DraftJsonReader(QByteArrayView text) : m_p(text.data()), m_end(text.data() + text.size()) { }

DraftJsonReader::DraftJsonReader(QIODevice &device, qsizetype window)
    : m_p(nullptr)
    , m_end(nullptr)
    , m_device(&device)
    , m_window(qMax<qsizetype>(window, 1), Qt::Uninitialized)
    , m_windowAt(device.pos())
{
    m_p = m_end = m_window.constData();
}

bool DraftJsonReader::more()
{
    if (!m_device)
        return false;
    char *start = m_window.data();
    const qsizetype kept = m_end - m_p;
    if (m_p != start) {
        std::memmove(start, m_p, size_t(kept));
        m_windowAt += m_p - start;
    } else if (kept == m_window.size()) {
        // One token (a long number) fills the whole window: widen it.
        m_window.resize(m_window.size() * 2);
        start = m_window.data();
    }
    const qint64 got = m_device->read(start + kept, m_window.size() - kept);
    m_p = start;
    m_end = start + kept + qMax<qint64>(got, 0);
    if (got < 0)
        fail();
    return got > 0;
}

void DraftJsonReader::fill(qsizetype count)
{
    while (m_end - m_p < count && more()) { }
}

bool DraftJsonReader::nextWindow()
{
    m_windowAt += m_end - m_window.constData();
    const qint64 got = m_device->read(m_window.data(), m_window.size());
    m_p = m_window.constData();
    m_end = m_p + qMax<qint64>(got, 0);
    return got > 0 || fail();
}

bool DraftJsonReader::fail()
{
    m_failed = true;
    return false;
}

void DraftJsonReader::skipSpace()
{
    do {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    } while (m_p == m_end && more());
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
    return ++m_depth <= maxDepth || fail();
}

bool DraftJsonReader::leave()
{
    --m_depth;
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
        return *m_p == '-' || isDigit(*m_p) ? Type::Number : Type::None;
    }
}

bool DraftJsonReader::string(QString &out)
{
    return readString(out);
}

bool DraftJsonReader::string(ImageSource &out)
{
    return readString(out);
}

// `Text` is QString, or ImageSource for a string kept as bytes when it is
// plain ASCII.
template<typename Text>
bool DraftJsonReader::readString(Text &out)
{
    constexpr bool asText = std::is_same_v<Text, QString>;
    using Plain = std::conditional_t<asText, QString, QByteArray>;
    if (!expect('"'))
        return false;
    // Most texts (data URLs above all) are plain ASCII: find where the plain
    // run ends, then copy it straight into a string of its final length.
    qsizetype scanned = 0;
    while (true) {
        const char *stop = plainRunEnd(m_p + scanned, m_end);
        if (stop < m_end) {
            if (*stop != '"') {
                if constexpr (asText) {
                    return escapedString(out);
                } else {
                    QString text;
                    if (!escapedString(text))
                        return false;
                    out = ImageSource::compact(text);
                    return true;
                }
            }
            const qsizetype size = stop - m_p;
            Plain plain = allocatedFor<Plain>(size);
            if (size)
                copyPlain(m_p, size, plain, 0);
            m_p = stop + 1;
            if constexpr (asText)
                out = std::move(plain);
            else
                out = ImageSource::fromAscii(std::move(plain));
            return true;
        }
        scanned = m_end - m_p;
        if (m_device && m_p == m_window.constData() && m_end == m_p + m_window.size())
            return longString(out);
        if (!more())
            return fail();
    }
}

// A string longer than the window, its start at the start of the window:
// measured window by window, then read again from its start and copied into
// a string allocated at its final length.
template<typename Text>
bool DraftJsonReader::longString(Text &out)
{
    constexpr bool asText = std::is_same_v<Text, QString>;
    using Plain = std::conditional_t<asText, QString, QByteArray>;
    const qint64 start = m_windowAt;
    qint64 size = 0;
    while (true) {
        const char *stop = plainRunEnd(m_p, m_end);
        size += stop - m_p;
        if (stop < m_end) {
            if (*stop == '"')
                break;
            // Escapes or other text further on: decode it all the slow way.
            if (!m_device->seek(start))
                return fail();
            m_windowAt = start;
            m_p = m_end = m_window.constData();
            if constexpr (asText) {
                return escapedString(out);
            } else {
                QString text;
                if (!escapedString(text))
                    return false;
                out = ImageSource::compact(text);
                return true;
            }
        }
        if (!nextWindow())
            return false;
    }
    if (!m_device->seek(start))
        return fail();
    m_windowAt = start;
    m_p = m_end = m_window.constData();
    Plain text = allocatedFor<Plain>(size);
    for (qint64 done = 0; done < size;) {
        if (m_p == m_end && !nextWindow())
            return false;
        const qsizetype step = qsizetype(qMin<qint64>(size - done, m_end - m_p));
        if (plainRunEnd(m_p, m_p + step) != m_p + step)
            return fail();
        copyPlain(m_p, step, text, qsizetype(done));
        done += step;
        m_p += step;
    }
    // The same bytes came twice; the text must still end here.
    if ((m_p == m_end && !nextWindow()) || *m_p != '"')
        return fail();
    ++m_p;
    if constexpr (asText)
        out = std::move(text);
    else
        out = ImageSource::fromAscii(std::move(text));
    return true;
}

// A string with escapes or other than ASCII, from the reader's position just
// after its opening quote.
bool DraftJsonReader::escapedString(QString &out)
{
    out.clear();
    while (true) {
        if (m_p == m_end && !more())
            return fail();
        const char c = *m_p;
        if (c == '"')
            break;
        const auto byte = quint8(c);
        if (byte < 0x20)
            return fail();
        if (byte < 0x80 && c != '\\') {
            const char *run = m_p;
            m_p = plainRunEnd(m_p, m_end);
            out.append(QLatin1StringView(run, m_p - run));
            continue;
        }
        if (byte >= 0x80) {
            fill(4);
            char32_t scalar = 0;
            if (!Utf8::decodeSequence(m_p, m_end, scalar))
                return fail();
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
        fill(6);
        if (m_end - m_p < 2)
            return fail();
        const char kind = m_p[1];
        m_p += 2;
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
            if (m_end - m_p < 4)
                return fail();
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k) {
                const int digit = hexDigit(m_p[k]);
                if (digit < 0)
                    return fail();
                unit = char16_t(unit << 4 | digit);
            }
            m_p += 4;
            out.append(QChar(unit));
            break;
        }
        default:
            return fail();
        }
    }
    ++m_p;
    return true;
}

bool DraftJsonReader::number(double &out)
{
    if (m_failed)
        return false;
    skipSpace();
    // Positions are counted from m_p: reading on may move the window.
    qsizetype i = 0;
    const auto at = [&](qsizetype k) -> int {
        if (m_end - m_p <= k)
            fill(k + 1);
        return m_end - m_p > k ? m_p[k] : -1;
    };
    const auto digit = [&](qsizetype k) {
        const int c = at(k);
        return c >= '0' && c <= '9';
    };
    if (at(i) == '-')
        ++i;
    if (!digit(i))
        return fail();
    if (at(i) == '0')
        ++i;
    else
        while (digit(i))
            ++i;
    if (at(i) == '.') {
        ++i;
        if (!digit(i))
            return fail();
        while (digit(i))
            ++i;
    }
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-')
            ++i;
        if (!digit(i))
            return fail();
        while (digit(i))
            ++i;
    }
    double value = 0;
    // A number past double's range (either way) is refused.
    const auto [end, error] = std::from_chars(m_p, m_p + i, value);
    if (end != m_p + i || error != std::errc() || !std::isfinite(value))
        return fail();
    out = value;
    m_p += i;
    return true;
}

bool DraftJsonReader::literal(const char *word, qsizetype size)
{
    fill(size);
    if (m_end - m_p < size || std::memcmp(m_p, word, size_t(size)) != 0)
        return fail();
    m_p += size;
    return true;
}

bool DraftJsonReader::skip()
{
    switch (peek()) {
    case Type::Object:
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
    return (m_p == m_end && !m_failed) || fail();
}

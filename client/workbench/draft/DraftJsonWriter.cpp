/*
 * Turns a sequence of calls into JSON text. Each key or value passes through separate(), which
 * decides on the comma, and its bytes gather in one buffer that goes to the device when reserve()
 * finds too little room. The nesting flags carry the structure from call to call, so begins and
 * ends must pair up and each key() needs exactly one value after it. A failure clears m_ok for
 * good, and finish() must come last to push out the remaining bytes and report the result.
 */
#include "workbench/draft/DraftJsonWriter.h"

#include "workbench/pictures/ImageSource.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

// Must stay at least blockRoom (4096 * 6 = 24576 bytes): reserve() can free no more than the whole
// buffer.
constexpr qsizetype bufferSize = 1 << 20;
// Text is taken in blocks; the buffer keeps room for a block at its longest
// (every unit escaped as \u00XX).
constexpr qsizetype block = 4096;
constexpr qsizetype blockRoom = block * 6;

// True when every unit is printable ASCII without '"' or '\\': such a block is
// its own JSON text, one byte per unit.
bool isPlainAscii(const char16_t *units, qsizetype count)
{
    unsigned special = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = units[i];
        // Flags are gathered without leaving the loop early, which keeps it free of branches. 0x7F
        // counts as plain, since JSON does not require it to be escaped.
        special |= unsigned(c < 0x20) | unsigned(c >= 0x80) | unsigned(c == u'"') | unsigned(c == u'\\');
    }
    return special == 0;
}

bool isPlainAscii(const char *bytes, qsizetype count)
{
    unsigned special = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const auto c = quint8(bytes[i]);
        special |= unsigned(c < 0x20) | unsigned(c >= 0x80) | unsigned(c == '"') | unsigned(c == '\\');
    }
    return special == 0;
}

// One ASCII character as JSON text: '"' and '\\' escaped, control
// characters by name or as \u00XX. Returns the end of what was written.
char *putAscii(char32_t c, char *out)
{
    if (c == u'"' || c == u'\\') {
        *out++ = '\\';
        *out++ = char(c);
    } else if (c < 0x20) {
        static const char hex[] = "0123456789abcdef";
        const char *named = c == u'\n' ? "\\n"
            : c == u'\r'               ? "\\r"
            : c == u'\t'               ? "\\t"
            : c == u'\b'               ? "\\b"
            : c == u'\f'               ? "\\f"
                                       : nullptr;
        if (named) {
            *out++ = named[0];
            *out++ = named[1];
        } else {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            std::memcpy(out, escaped, 6);
            out += 6;
        }
    } else {
        *out++ = char(c);
    }
    return out;
}

}

DraftJsonWriter::DraftJsonWriter(QIODevice &device) : m_device(device), m_buffer(new char[bufferSize]) { }

// Does not flush: bytes still in the buffer are lost unless finish() was called.
DraftJsonWriter::~DraftJsonWriter() = default;

void DraftJsonWriter::flush()
{
    // A short write counts as a failure. After one, the buffer is still emptied but no longer
    // written, so later calls stay within bounds and their output is dropped.
    if (m_ok && m_used > 0 && m_device.write(m_buffer.get(), m_used) != m_used)
        m_ok = false;
    m_used = 0;
}

void DraftJsonWriter::reserve(qsizetype size)
{
    if (bufferSize - m_used < size)
        flush();
}

void DraftJsonWriter::put(char c)
{
    reserve(1);
    m_buffer[m_used++] = c;
}

void DraftJsonWriter::put(const char *text, qsizetype size)
{
    // The size must not exceed bufferSize, because even an empty buffer has no more room than
    // that.
    reserve(size);
    std::memcpy(m_buffer.get() + m_used, text, size);
    m_used += size;
}

void DraftJsonWriter::separate()
{
    // A value right after its key takes no comma; the key already placed the one for the whole
    // member. In {"a":1,"b":2} the comma comes from key "b", which finds the flag set by key "a".
    // At the top level there is no flag and no comma.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_filled.isEmpty()) {
        if (m_filled.last())
            put(',');
        m_filled.last() = true;
    }
}

void DraftJsonWriter::beginObject()
{
    // Comes before the append, so that the comma and the flag belong to the parent container and
    // not to the new one.
    separate();
    put('{');
    m_filled.append(false);
}

void DraftJsonWriter::endObject()
{
    put('}');
    m_filled.removeLast();
}

void DraftJsonWriter::beginArray()
{
    separate();
    put('[');
    m_filled.append(false);
}

void DraftJsonWriter::endArray()
{
    put(']');
    m_filled.removeLast();
}

void DraftJsonWriter::key(QStringView name)
{
    // The name is written as an ordinary string, so it gets its comma and escaping there.
    // m_afterKey is set only afterwards, or the name itself would be taken for the value.
    string(name);
    put(':');
    m_afterKey = true;
}

void DraftJsonWriter::string(QStringView text)
{
    separate();
    put('"');
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype start = 0; start < size && m_ok; start += block) {
        const qsizetype count = std::min(block, size - start);
        // Room for the worst case is reserved once per block, so the loops below write through a
        // raw pointer without checks. m_used moves only when the block is done.
        reserve(blockRoom);
        char *out = m_buffer.get() + m_used;
        const char16_t *in = units + start;
        if (isPlainAscii(in, count)) {
            for (qsizetype i = 0; i < count; ++i)
                out[i] = char(in[i]);
            m_used += count;
            continue;
        }
        for (qsizetype i = 0; i < count; ++i) {
            char32_t c = in[i];
            // The UTF-8 length follows the code point: U+00E9 takes two bytes, C3 A9, and the pair
            // D83D DE00 (U+1F600) takes four, F0 9F 98 80.
            if (c < 0x80) {
                out = putAscii(c, out);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else {
                if (QChar::isHighSurrogate(c)) {
                    // A pair may straddle two blocks: look at the text itself.
                    const qsizetype at = start + i;
                    if (at + 1 < size && QChar::isLowSurrogate(units[at + 1])) {
                        c = QChar::surrogateToUcs4(char16_t(c), units[at + 1]);
                        // Changing start is harmless here: this is the block's last unit, so the
                        // loop ends and the next block begins one unit further on.
                        if (i + 1 < count) {
                            ++i;
                        } else {
                            // The low half opens the next block; skip it there.
                            ++start;
                        }
                        *out++ = char(0xF0 | (c >> 18));
                        *out++ = char(0x80 | ((c >> 12) & 0x3F));
                        *out++ = char(0x80 | ((c >> 6) & 0x3F));
                        *out++ = char(0x80 | (c & 0x3F));
                        continue;
                    }
                    // A surrogate without its partner has no UTF-8 form, so U+FFFD (EF BF BD) is
                    // written in its place.
                    c = QChar::ReplacementCharacter;
                } else if (QChar::isLowSurrogate(c)) {
                    c = QChar::ReplacementCharacter;
                }
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
        m_used = out - m_buffer.get();
    }
    put('"');
}

void DraftJsonWriter::source(const ImageSource &source)
{
    if (!source.isAscii()) {
        // Returns before separate() is called here, since string() calls it itself; a second call
        // would add a stray comma inside an array.
        string(source.text());
        return;
    }
    separate();
    put('"');
    const char *bytes = source.ascii().constData();
    const qsizetype size = source.ascii().size();
    for (qsizetype start = 0; start < size && m_ok; start += block) {
        const qsizetype count = std::min(block, size - start);
        reserve(blockRoom);
        char *out = m_buffer.get() + m_used;
        const char *in = bytes + start;
        if (isPlainAscii(in, count)) {
            std::memcpy(out, in, std::size_t(count));
            m_used += count;
            continue;
        }
        for (qsizetype i = 0; i < count; ++i)
            out = putAscii(char32_t(quint8(in[i])), out);
        m_used = out - m_buffer.get();
    }
    put('"');
}

void DraftJsonWriter::number(int value)
{
    separate();
    const QByteArray text = QByteArray::number(value);
    put(text.constData(), text.size());
}

void DraftJsonWriter::number(double value)
{
    separate();
    // JSON has no form for NaN or infinity. The comma may already be in the buffer, but with m_ok
    // cleared nothing more reaches the device.
    if (!std::isfinite(value)) {
        m_ok = false;
        return;
    }
    // The shortest digits that read back as the same double, with a '.' whatever the locale.
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    put(text.constData(), text.size());
}

void DraftJsonWriter::value(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        beginObject();
        // Kept in a local so that both iterators of the loop come from the same living object.
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            key(it.key());
            this->value(it.value());
        }
        endObject();
        break;
    }
    case QJsonValue::Array:
        beginArray();
        for (const QJsonValue &element : value.toArray())
            this->value(element);
        endArray();
        break;
    case QJsonValue::String:
        string(value.toString());
        break;
    case QJsonValue::Double:
        number(value.toDouble());
        break;
    case QJsonValue::Bool:
        // put() knows nothing of commas, so the literals written directly must call separate()
        // themselves.
        separate();
        value.toBool() ? put("true", 4) : put("false", 5);
        break;
    case QJsonValue::Null:
    // An undefined value becomes null, so a key already written still gets a value.
    case QJsonValue::Undefined:
        separate();
        put("null", 4);
        break;
    }
}

bool DraftJsonWriter::finish()
{
    // Open containers are not closed here; the caller must have ended them all.
    flush();
    return m_ok;
}

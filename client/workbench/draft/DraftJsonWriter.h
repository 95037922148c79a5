#pragma once

#include <QIODevice>
#include <QJsonValue>
#include <QStringView>

#include <memory>

class ImageSource;

// Writes compact JSON text straight to a device through a small buffer, so a
// draft of hundreds of megabytes is never held as one text in memory. The
// caller writes the structure in order (separators included through the
// member/element helpers); any failure, a non-finite number or a failed write,
// makes ok() false and the rest is skipped.
class DraftJsonWriter
{
public:
    explicit DraftJsonWriter(QIODevice &device);
    ~DraftJsonWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the next member of the open object.
    void key(QStringView name);
    void string(QStringView text);
    // An image source as a string, written from its bytes when it is kept as
    // bytes.
    void source(const ImageSource &source);
    void number(int value);
    void number(double value);
    // A small value given whole (a product row, for instance).
    void value(const QJsonValue &value);

    // Writes what is left in the buffer; true when everything reached the device.
    bool finish();
    bool ok() const { return m_ok; }

private:
    void separate();
    void put(char c);
    void put(const char *text, qsizetype size);
    void reserve(qsizetype size);
    void flush();

    QIODevice &m_device;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
    bool m_ok = true;
    // Whether the open container already holds an entry (one flag per level).
    QList<bool> m_filled;
    bool m_afterKey = false;
};

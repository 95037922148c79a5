#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The bytes of one sheet, read by position: a buffer in memory, or a file that
// is read piece by piece so that a large sheet never lies in memory whole.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // How far the bytes go; reads stop there, or earlier where the data ends.
    virtual qint64 size() const = 0;
    // How many bytes the data likely holds, to plan by.
    virtual qint64 expectedSize() const { return size(); }

    // Copies up to `count` bytes from `offset` on into `into` and returns how
    // many it copied: fewer only where the data ends. Raises ReadFailure when
    // the data cannot be read.
    virtual qint64 read(qint64 offset, char *into, qint64 count) = 0;

    // All the bytes, when they lie in memory: readers then look at them where
    // they are instead of copying.
    virtual const char *memory() const { return nullptr; }
};

// Raised by a source whose device fails mid-read.
struct ReadFailure
{ };

// Bytes in memory, which the caller keeps alive.
class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(QByteArrayView bytes) : bytes(bytes) { }

    qint64 size() const override { return bytes.size(); }
    qint64 read(qint64 offset, char *into, qint64 count) override;
    const char *memory() const override { return bytes.data(); }

private:
    QByteArrayView bytes;
};

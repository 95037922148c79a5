// The files and folders that exports under way are writing.
//
// An export learns where it writes on the main thread (a save dialog's
// answer, a folder chosen after a look at what is there) but writes later, on
// a worker: until then nothing on disk says that the place is taken. So an
// export claims its place the moment it chooses it and keeps the claim until
// its write is done. A save dialog or another export looking at that place
// meanwhile sees a claimed path as there, and exports that write one path
// write it in the order they claimed it: what the seller chose last is what
// stays. Main thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

class ExportTargets final : public QObject
{
    Q_OBJECT

public:
    // The one registry, whose changed() tells of every claim.
    static ExportTargets &instance();

    // Whether an export under way has claimed `path`, a file or a folder.
    static bool claimed(const QString &path);

    // This moment, for claimedSince: taken before a question, whose event
    // loop lets other exports go on.
    static quint64 mark();
    // Whether an export claimed `path` after `mark`, under way still or done.
    static bool claimedSince(quint64 mark, const QString &path);

    // A claim on paths, from its making until it is destroyed.
    class Claim
    {
    public:
        explicit Claim(const QStringList &paths);
        ~Claim();
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;

        // Done once no claim made before this one on any of its paths is
        // left: from then on this export's write is the last to reach them.
        QCoro::Task<> turn() const;

    private:
        bool waiting() const;

        const quint64 m_number;
    };

signals:
    // A claim was made or released.
    void changed();

private:
    ExportTargets() = default;
};

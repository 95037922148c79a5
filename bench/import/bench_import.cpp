// Import of generated product-selection sheets: .csv, stored .xlsx with inline
// strings and stored .xlsx with a shared-string table, at 1,000, 10,000 and
// 100,000 rows: reading the file, parsing it and merging the rows into an
// empty list. Each case runs in a fresh process of its own (this program
// started again with --one), which imports the file twice: the first import on
// a fresh heap ("cold", as a first import after start-up, page faults of every
// new buffer included) with the peak resident memory it adds, then the best of
// several more ("warm", as later imports in a running client). The figures are
// medians over several processes. Goals: 10,000 rows of either kind in under
// 100 ms, and the cold time and the memory growing linearly from 10,000 to
// 100,000 rows (the warm time is printed beside them, not judged: once the
// small case's file and buffers are cached its warm time is too low a base for
// a ratio). Checked: every file gives all its rows. A smoke run imports 100
// and 1,000 rows once each, in one process each.

#include "BenchMemory.h"
#include "BenchSmoke.h"
#include "SheetFixtures.h"
#include "import/ImportParser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace SheetFixtures;

namespace {

struct Measure
{
    double coldMs = 0;
    double warmMs = 0;
    double peakMiB = 0;
    long long rows = 0;
};

double importOnce(const QString &path, long long *rows)
{
    QElapsedTimer timer;
    timer.start();
    // As the workbench imports: rows merge into the list while they are read.
    ImportParser::ReadBudget budget;
    ImportParser::ProductMerge merge({});
    if (!ImportParser::parseFile(path, budget, merge))
        qFatal("cannot read %s", qPrintable(path));
    merge.keep();
    const auto merged = merge.take();
    const double ms = timer.nsecsElapsed() / 1e6;
    *rows = merged.list.size();
    return ms;
}

// The child's part: measure one file, print the figures.
int measureHere(const QString &path, int warmRuns)
{
    Measure m;
    const qint64 before = BenchMemory::statusField("VmRSS:");
    BenchMemory::resetPeak();
    m.coldMs = importOnce(path, &m.rows);
    m.peakMiB = (BenchMemory::statusField("VmHWM:") - before) / 1048576.0;
    m.warmMs = m.coldMs;
    for (int i = 0; i < warmRuns; ++i)
        m.warmMs = std::min(m.warmMs, importOnce(path, &m.rows));
    std::printf("%f %f %f %lld\n", m.coldMs, m.warmMs, m.peakMiB, m.rows);
    return 0;
}

Measure measureInProcess(const QByteArray &self, const QString &path, int warmRuns)
{
    const QByteArray command = "'" + self + "' --one '" + path.toLocal8Bit() + "' " + QByteArray::number(warmRuns);
    FILE *child = ::popen(command.constData(), "r");
    Measure m;
    if (!child || std::fscanf(child, "%lf %lf %lf %lld", &m.coldMs, &m.warmMs, &m.peakMiB, &m.rows) != 4)
        qFatal("measuring %s failed", qPrintable(path));
    ::pclose(child);
    return m;
}

// Medians of each figure over several processes.
Measure measure(const QByteArray &self, const QString &path, int processes, int warmRuns)
{
    QList<Measure> all;
    for (int i = 0; i < processes; ++i)
        all << measureInProcess(self, path, warmRuns);
    const auto median = [&](double Measure::*field) {
        QList<double> values;
        for (const Measure &m : all)
            values << m.*field;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {median(&Measure::coldMs), median(&Measure::warmMs), median(&Measure::peakMiB), all[0].rows};
}

QByteArray build(const QByteArray &kind, int rows)
{
    // A text sheet of data lines only, as before the reader knew header lines.
    if (kind == "csv")
        return csv(productTable(rows, false), "\r\n");
    const QList<QStringList> table = productTable(rows, true);
    if (kind == "xlsx")
        return inlineWorkbook(table);
    return sharedWorkbook(table);
}

}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--one") == 0)
        return measureHere(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    // --write KIND ROWS FILE: writes one of the sheets, to profile its import.
    if (argc == 5 && qstrcmp(argv[1], "--write") == 0) {
        QFile file(QString::fromLocal8Bit(argv[4]));
        const QByteArray bytes = build(argv[2], atoi(argv[3]));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
    }

    const QByteArray self = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    QTemporaryDir dir;
    const QList<QByteArray> kinds = {"csv", "xlsx", "xlsx-shared"};
    const QList<int> sizes = BenchSmoke::pick<QList<int>>({1000, 10000, 100000}, {100, 1000});
    // The two sizes growth is judged between.
    const int small = sizes.at(sizes.size() - 2);
    const int large = sizes.last();
    std::printf("%-12s %8s %9s %9s %9s %10s\n", "kind", "rows", "file MiB", "cold ms", "warm ms", "peak +MiB");
    bool coldGoal = true;
    bool warmGoal = true;
    for (const QByteArray &kind : kinds) {
        QHash<int, Measure> byRows;
        for (const int rows : sizes) {
            const QString path = dir.filePath(QString::fromLatin1(kind) + QString::number(rows)
                                              + QLatin1String(kind == "csv" ? ".csv" : ".xlsx"));
            const QByteArray bytes = build(kind, rows);
            {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    qFatal("cannot write %s", qPrintable(path));
            }
            const Measure m = BenchSmoke::on() ? measure(self, path, 1, 1)
                                               : measure(self, path, rows >= 100000 ? 3 : 5, rows >= 100000 ? 3 : 10);
            if (!BenchSmoke::check(m.rows == rows, "every row of the file is read")) {
                std::fprintf(stderr, "%s: %lld rows read, %d expected\n", kind.constData(), m.rows, rows);
                return 1;
            }
            byRows.insert(rows, m);
            std::printf("%-12s %8d %9.2f %9.2f %9.2f %10.1f\n", kind.constData(), rows, bytes.size() / 1048576.0,
                        m.coldMs, m.warmMs, m.peakMiB);
            if (rows == small) {
                coldGoal = coldGoal && m.coldMs < 100;
                warmGoal = warmGoal && m.warmMs < 100;
            }
        }
        const Measure &smaller = byRows[small];
        const Measure &larger = byRows[large];
        const double coldGrowth = larger.coldMs / smaller.coldMs;
        const double memoryGrowth = larger.peakMiB / std::max(0.1, smaller.peakMiB);
        const double limit = 1.1 * large / small;
        std::printf("%-12s growth %d -> %d rows: cold time x%.1f, memory x%.1f (goal, linear: cold time and memory"
                    " <= x%.0f: %s); warm time x%.1f\n",
                    kind.constData(), small, large, coldGrowth, memoryGrowth, limit,
                    BenchSmoke::verdict(coldGrowth <= limit && memoryGrowth <= limit), larger.warmMs / smaller.warmMs);
        std::printf("%-12s cold import of %d rows %.1f ms (goal < 100 ms: %s)\n", kind.constData(), small,
                    smaller.coldMs, BenchSmoke::verdict(smaller.coldMs < 100));
    }
    std::printf("goal, %d rows of each kind under 100 ms: cold %s, warm %s\n", small, BenchSmoke::verdict(coldGoal),
                BenchSmoke::verdict(warmGoal));
    return 0;
}

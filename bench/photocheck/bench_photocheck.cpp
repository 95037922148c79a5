// The check of a seller's photo (PhotoCheck::ofBytes) on large pictures of
// each kind, whole and cut at 60 %: its time and the peak of resident memory
// above what the process held with the photo's bytes (a GIF of 240 frames
// among them). A PNG, a GIF and a BMP are read a row at a time and a JPEG at an eighth of its size, so the peak
// is some rows, never the picture (an 8000 × 6000 one would take 183 MiB).
// Goal: each peak within 32 MiB. Checked: every verdict. A smoke run makes
// each picture a tenth of its sides and judges nothing.

#include "BenchMemory.h"
#include "BenchSmoke.h"
#include "BrokenPhotos.h"

#include "workbench/pictures/PhotoCheck.h"
#include "workbench/pictures/PictureDecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr double goalMiB = 32;

const char *named(PhotoCheck::Verdict verdict)
{
    switch (verdict) {
    case PhotoCheck::Verdict::Whole:
        return "whole";
    case PhotoCheck::Verdict::Broken:
        return "broken";
    case PhotoCheck::Verdict::NoPicture:
        return "no picture";
    case PhotoCheck::Verdict::TooLarge:
        return "too large";
    }
    return "?";
}

// Checks `bytes`, prints the figures; false when the verdict is not `wanted`
// or the peak passes the goal.
bool measure(const char *what, const QByteArray &bytes, PhotoCheck::Verdict wanted)
{
    BenchMemory::resetPeak();
    const qint64 before = BenchMemory::statusField("VmHWM:");
    QElapsedTimer clock;
    clock.start();
    const PhotoCheck::Verdict verdict = PhotoCheck::ofBytes(bytes);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double peakMiB = double(BenchMemory::statusField("VmHWM:") - before) / (1024.0 * 1024.0);
    const bool met = peakMiB <= goalMiB;
    std::printf("%-44s %-10s in %6.2f s  peak +%7.1f MiB  goal < %.0f MiB: %s\n", what, named(verdict), seconds,
                peakMiB, goalMiB, BenchSmoke::verdict(met));
    if (verdict != wanted)
        std::printf("  the verdict should be %s\n", named(wanted));
    return verdict == wanted && (met || BenchSmoke::on());
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int tenth = BenchSmoke::pick(1, 10);
    struct Kind
    {
        const char *name;
        QSize size;
        bool scales; // a JPEG is used at any size: it decodes scaled down
        std::function<QByteArray(QSize)> make;
        bool animation = false;
    };
    const QList<Kind> kinds{
        {"PNG 8000 × 6000", QSize(8000, 6000), false,
         [](QSize s) { return BrokenPhotos::libpngBytes(s.width(), s.height(), BrokenPhotos::PngKind::Rgb8); }},
        {"PNG 5000 × 4000, 16 bits", QSize(5000, 4000), false,
         [](QSize s) { return BrokenPhotos::libpngBytes(s.width(), s.height(), BrokenPhotos::PngKind::Rgb16); }},
        {"GIF 8000 × 6000", QSize(8000, 6000), false,
         [](QSize s) { return BrokenPhotos::gifBytes(s.width(), s.height()); }},
        // An animation is shown at the size of its screen: 240 frames of a
        // million pixels are read frame by frame, in the memory of one.
        {"GIF 1000 × 1000, 240 frames", QSize(1000, 1000), false,
         [](QSize s) { return BrokenPhotos::gifAnimation(s, QList<QSize>(240, s)); }, true},
        {"BMP 8000 × 6000, runs", QSize(8000, 6000), false,
         [](QSize s) { return BrokenPhotos::rleBmpBytes(s.width(), s.height()); }},
        {"JPEG 8000 × 6000", QSize(8000, 6000), true,
         [](QSize s) { return TestPictures::jpegBytes(TestPictures::photoLike(s.width(), s.height())); }},
    };
    bool allMet = true;
    for (const Kind &kind : kinds) {
        const QSize size = kind.size / tenth;
        const QByteArray whole = kind.make(size);
        const PhotoCheck::Verdict wholeVerdict = !kind.scales && PictureDecoder::oversized(size)
            ? PhotoCheck::Verdict::TooLarge
            : PhotoCheck::Verdict::Whole;
        allMet &= measure(kind.name, whole, wholeVerdict);
        // An animation cut in the middle of a frame: cut between two, it is
        // as whole as its reader reads it.
        const QByteArray cut = kind.animation ? BrokenPhotos::gifCutInFrame(whole, 60) : BrokenPhotos::cutShort(whole);
        allMet &= measure(qPrintable(QString::fromUtf8(kind.name) + QStringLiteral(", cut at 60 %")), cut,
                          PhotoCheck::Verdict::Broken);
    }
    return allMet ? 0 : 1;
}

// Saving and loading a heavy workbench draft, beside writing and reading the
// same bytes raw. 20 products, each with 5 photos and 5 generated images as
// 1 MB data URLs: about 200 MB of JSON text.
//
// A save hands the state to the draft store's thread, which writes it: the
// main thread's part (a snapshot of implicitly shared values) is timed apart
// from the write. Goals: the main thread's part of a save within 5 ms (it
// runs at every generated image), the whole save within 2x the raw write, a
// load within 2x the raw read (the workbench waits for it), and at the peak of
// each no more memory added than twice the draft text. Checked: the draft
// loads back intact. A smoke run saves and loads two products of 16 kB
// pictures.

#include "BenchHome.h"
#include "BenchMemory.h"
#include "BenchSmoke.h"
#include "service/SignedInSession.h"
#include "workbench/draft/DraftFile.h"
#include "workbench/model/WorkbenchModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

using BenchMemory::resetPeak;
using BenchMemory::statusField;

namespace {

const int products = BenchSmoke::pick(20, 2);
constexpr int imagesEach = 5;
const qsizetype imageBytes = BenchSmoke::pick<qsizetype>(1024 * 1024, 16 * 1024);

QString dataUrl(int seed)
{
    QByteArray bytes(imageBytes * 3 / 4, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

template<typename F>
double seconds(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

}

int main(int argc, char **argv)
{
    const auto home = BenchHome::useFresh();
    QCoreApplication app(argc, argv);

    // One product after another: each switch keeps the product left as a snapshot.
    SignedInSession modelSession;
    WorkbenchModel model(&modelSession);
    int seed = 0;
    for (int p = 0; p < products; ++p) {
        ProductRow row;
        row.offerId = QStringLiteral("offer-%1").arg(p);
        row.title = QStringLiteral("商品 %1").arg(p);
        QList<ProductRow> list = model.productList()->rows();
        list << row;
        model.productList()->reset(list);
        model.loadProduct(row);
        QStringList photos;
        QMap<int, GenImage> results;
        for (int i = 0; i < imagesEach; ++i) {
            photos << dataUrl(++seed);
            results.insert(i, GenImage(dataUrl(++seed)));
        }
        model.product()->setUploaded(photos);
        model.product()->setGenerated(results);
    }

    // Settled as a seller's client is between two saves: a save written, and
    // the products left keeping their pictures as bytes (made on a worker
    // after a save).
    model.saveDraftToDisk();
    model.waitForDraftSaves();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();

    const QString path = *DraftFile::path();
    const qint64 before = statusField("VmRSS:");
    resetPeak();
    const double handOver = seconds([&] { model.saveDraftToDisk(); });
    const double save = handOver + seconds([&] { model.waitForDraftSaves(); });
    const qint64 savePeak = statusField("VmHWM:") - before;

    QByteArray text;
    const double rawRead = seconds([&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
    });
    const double draftMb = text.size() / 1e6;
    const double rawWrite = seconds([&] {
        QSaveFile file(path + QStringLiteral(".raw"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text);
            file.commit();
        }
    });
    text.clear();
    text.squeeze();

    SignedInSession loadedSession;

    WorkbenchModel loaded(&loadedSession);
    const qint64 beforeLoad = statusField("VmRSS:");
    resetPeak();
    const double load = seconds([&] { loaded.loadDraftFromDisk(); });
    const qint64 loadPeak = statusField("VmHWM:") - beforeLoad;
    const bool same =
        loaded.productList()->count() == products && loaded.product()->uploaded() == model.product()->uploaded();

    std::printf("workbench draft: %.1f MB of JSON, %d products, loaded back %s\n", draftMb, products,
                same ? "intact" : "DIFFERENT");
    using BenchSmoke::verdict;
    const double saveRatio = save / rawWrite;
    const double loadRatio = load / rawRead;
    const double savePeakRatio = savePeak / (draftMb * 1e6);
    const double loadPeakRatio = loadPeak / (draftMb * 1e6);
    std::printf("  save, main thread's part %.2f ms (goal <= 5 ms: %s)\n", handOver * 1e3, verdict(handOver <= 0.005));
    std::printf("  save  %7.3f s   raw write %7.3f s   ratio %.2f (goal <= 2: %s)\n", save, rawWrite, saveRatio,
                verdict(saveRatio <= 2));
    std::printf("  load  %7.3f s   raw read  %7.3f s   ratio %.2f (goal <= 2: %s)\n", load, rawRead, loadRatio,
                verdict(loadRatio <= 2));
    std::printf("  peak memory added: save %.2f x the draft text (goal <= 2: %s), load %.2f x (goal <= 2: %s)\n",
                savePeakRatio, verdict(savePeakRatio <= 2), loadPeakRatio, verdict(loadPeakRatio <= 2));
    // The floor of the load's memory: the image sources it must build, one
    // byte per character when kept as bytes, two when kept as text.
    const auto bytesOf = [](const ImageSource &source) {
        return source.size() * qint64(source.isAscii() ? 1 : sizeof(QChar));
    };
    qint64 textBytes = 0;
    for (const WorkbenchSnapshot &snapshot : loaded.snapshots()) {
        for (const ImageSource &photo : snapshot.uploaded)
            textBytes += bytesOf(photo);
        for (const GenImage &image : snapshot.generated)
            textBytes += bytesOf(image.src);
    }
    std::printf("  the loaded images' texts alone take %.4f x the draft text; load peak %.4f x, %+.2f MB beside them\n",
                textBytes / (draftMb * 1e6), loadPeakRatio, (loadPeak - textBytes) / 1e6);
    return same ? 0 : 1;
}

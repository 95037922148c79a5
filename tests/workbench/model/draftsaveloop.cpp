// Asks for saves of a heavy workbench draft again and again until it is
// killed; the model writes them in the background, the newest state each
// time, while this loop goes on changing it. Prints "ready" once the first
// save is on disk, then "saved N" each time it sees that N saves have been
// written. Used by the draft tests.

#include "service/SignedInSession.h"
#include "workbench/model/WorkbenchModel.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SignedInSession session;
    WorkbenchModel model(&session);
    ProductRow row;
    row.offerId = QStringLiteral("loop");
    row.title = QStringLiteral("保存循环");
    model.productList()->reset({row});
    QStringList photos;
    for (int i = 0; i < 8; ++i)
        photos << QStringLiteral("data:image/png;base64,") + QString(256 * 1024, QLatin1Char('A' + i));
    model.product()->setUploaded(photos);
    quint64 written = 0;
    for (quint64 round = 0;; ++round) {
        model.product()->setProductName(QStringLiteral("第 %1 次保存").arg(round));
        model.product()->setGenerated({{int(round % 5), GenImage(photos.at(round % 8))}});
        model.saveDraftToDisk();
        if (round == 0) {
            model.waitForDraftSaves();
            written = model.draftStore().writesMade();
            std::puts("ready");
            std::fflush(stdout);
        } else if (model.draftStore().writesMade() != written) {
            written = model.draftStore().writesMade();
            std::printf("saved %llu\n", static_cast<unsigned long long>(written));
            std::fflush(stdout);
        }
    }
}

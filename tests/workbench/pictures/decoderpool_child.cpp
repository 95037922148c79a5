// The picture threads at the application object's end. The application object
// gives the threads work, then a child of it made after them, whose destructor
// gives them more, goes with it; once it is gone the threads are asked for
// once more. Exits 0 when all that work was done, 1 when some was lost.
//
//   decoderpool_child

#include "workbench/pictures/PictureDecoder.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>

namespace {

std::atomic<int> done{0};

class LateChild final : public QObject
{
public:
    using QObject::QObject;
    ~LateChild() override
    {
        PictureDecoder::pool()->start([] { ++done; });
    }
};

}

int main(int argc, char **argv)
{
    {
        QCoreApplication application(argc, argv);
        PictureDecoder::pool()->start([] { ++done; });
        new LateChild(&application);
    }
    PictureDecoder::pool()->start([] { ++done; });
    PictureDecoder::pool()->waitForDone();
    return done == 3 ? 0 : 1;
}

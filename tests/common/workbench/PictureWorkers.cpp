// Every test of the workbench floor and above: TestSupport::waitForWorkers()
// also waits for the threads the pictures decode on.
#include "TestSupport.h"

#include "workbench/pictures/PictureDecoder.h"

namespace {

[[maybe_unused]] const bool added = (TestSupport::addWorkerPool([] { return PictureDecoder::pool(); }), true);

}

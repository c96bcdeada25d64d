// The one test object that knows where the sources lie: the folder is an absolute path of this clone, so keeping
// it out of every other object lets clones in other folders share their compiled objects through ccache.
#include "TestSupport.h"
#include "TestOutputs.h"

std::filesystem::path TestSourceRoot() {
    return std::filesystem::path(QUELMIR_SOURCE_DIR);
}

std::filesystem::path TestOutputRoot() {
    return std::filesystem::path(QUELMIR_BINARY_DIR) / "test-output";
}

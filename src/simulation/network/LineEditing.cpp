/*
 * Keeps one global editor pointer that Install overwrites and Installed reads, initially null.
 */
#include "simulation/network/LineEditing.h"

namespace {
ILineEditor* installed = nullptr;
} // namespace

namespace LineEditing {

void Install(ILineEditor* editor) {
    installed = editor;
}

ILineEditor* Installed() {
    return installed;
}

} // namespace LineEditing

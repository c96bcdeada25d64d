#include "app/Debug.h"

int main() {
    Veldra::Debug::Log("Main: placeholder {0}", 1);
    return 0;
}

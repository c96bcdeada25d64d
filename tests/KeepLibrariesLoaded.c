/* Preloaded into the sanitizer build of the game by its start-up test: makes dlclose a no-op, so that the GL
 * driver and the libraries SDL loads stay mapped until the leak check at exit. Unloaded, their still-referenced
 * allocations would count as leaks with stacks into "<unknown module>" that no suppression can name. */
#include <stddef.h>

int dlclose(void* handle) {
    (void)handle;
    return 0;
}

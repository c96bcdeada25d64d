#pragma once
// Every hook the application installs into the folders below it, in one list: what a lower folder asks of the
// application (a factory, a finder, a check, a service) and the application alone puts in place. `Main` installs
// them while it starts (`Main::Start`, `Main::Begin`, `Main::StartGame`) and takes each away again when it stops;
// the list names them and answers whether each stands installed right now, so that a test can watch the wiring
// go up and come down. A hook `Main` installs that is missing here fails `AppHooksTest`.
//
// Hooks set and cleared inside one call (the user-made cities' failure notice while they load) are no part of it.

#include <string_view>
#include <vector>

enum class HookLife {
    Application, // from Main::Start until the application object is destroyed
    Overlays,    // as Application, in builds with the developer overlays (DeveloperViews::IsBuilt); else never
    Game,        // while a game is the running game
    Process,     // read once by its folder and kept for the process (the cloud records of the storable registry)
};

struct AppHook {
    std::string_view installedBy; // the call that installs it, as Main.cpp writes it ("PeepRouteFinder::Install")
    HookLife life;
    bool (*isSet)(); // null where the folder cannot tell (the profile's hooks)
};

// In the order Main installs them.
const std::vector<AppHook>& AppHooks();

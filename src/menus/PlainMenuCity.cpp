/*
 * Supplies the city shown behind the menu: an installed factory gets the first try, and the plain
 * city is built when there is none or it yields nothing. The constructor starts the city and hangs
 * its layer in a game layer of its own; Update and Pulse then drive the simulation until Release.
 * Position, rotation and scale all end in UpdateTransform, which moves the city layer rather than
 * the camera.
 */
#include "menus/PlainMenuCity.h"

#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "content/CityDatabase.h"
#include "content/ContentError.h"
#include "content/Theme.h"
#include "framework/Corvane.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/TimeInterval.h"

#include <cmath>

namespace {

// A local static is built on first use, so a factory can be installed even while other files'
// statics are still being set up.
MenuCityFactory::Factory& InstalledFactory() {
    static MenuCityFactory::Factory factory;
    return factory;
}

float AspectScale() {
    const IAppServices* app = AppServices::Installed();
    return app ? app->AspectScale() : 1.0f;
}

} // namespace

namespace MenuCityFactory {

// Hands back the factory it replaces, so the caller can install that one again later.
Factory Install(Factory factory) {
    Factory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}

std::unique_ptr<IMenuCity> Create(Menu& menu) {
    if (InstalledFactory()) {
        if (std::unique_ptr<IMenuCity> city = InstalledFactory()(menu)) {
            return city;
        }
    }
    return std::make_unique<PlainMenuCity>(menu);
}

} // namespace MenuCityFactory

PlainMenuCity::PlainMenuCity(Menu& menu) {
    const CityDefinition* definition = CityDatabase::Instance()["menu"];
    if (!definition) {
        throw ContentError("PlainMenuCity: The city database has no menu city.");
    }
    city = std::make_unique<City>(*definition, nullptr, 0, false);
    city->StartAudio(&menu, true);
    city->Start(false);
    if (const Theme* theme = definition->GetTheme(); theme && Corvane::instance) {
        Corvane::instance->SetBackgroundColor(theme->BackgroundColor().Resolve().ToColor());
    }
    layer = std::make_unique<GameLayer>();
    city->GetCityLayer().SetContainer(layer.get());
    // The scale field starts at 0, so this call passes the equality test in SetScale and gives the
    // layer its first real scale and position.
    SetScale(1.0f);
}

PlainMenuCity::~PlainMenuCity() {
    Release();
}

void PlainMenuCity::Start() {
    city->GetCityLayer().SetIsTransformingStage(true);
    UpdateTransform();
}

// The destructor calls this too, so the flag makes a second call do nothing. The city layer leaves
// its container before that container is taken down.
void PlainMenuCity::Release() {
    if (released) {
        return;
    }
    released = true;
    city->GetCityLayer().SetIsTransformingStage(false);
    city->Release();
    city->GetCityLayer().SetContainer(nullptr);
    layer->RemoveFromContainer();
}

void PlainMenuCity::Update(const TimeInterval& time) {
    if (released) {
        return;
    }
    // The latency is stretched by the time scale: a latency of 0.1 at scale 2 looks 0.2 ahead in
    // city time.
    city->ScheduleAudioEvents(AudioSystem::Active().PulseLatency() * time.Scale().Scale());
    city->Update(time);
}

void PlainMenuCity::Pulse(const TimeInterval& time) {
    if (!released) {
        city->Pulse(time);
    }
}

void PlainMenuCity::SetPosition(Vector2 value) {
    // Compares squared lengths, so moves shorter than 0.00001 units are ignored.
    if ((value - position).SqrMagnitude() < 1e-10f) {
        return;
    }
    position = value;
    UpdateTransform();
}

void PlainMenuCity::SetRotation(float value) {
    if (value == rotation) {
        return;
    }
    rotation = value;
    city->GetCityLayer().SetRotation(value);
    UpdateTransform();
}

void PlainMenuCity::SetScale(float value) {
    if (value == scale) {
        return;
    }
    scale = value;
    city->GetCityLayer().SetScale(value, AspectScale());
    UpdateTransform();
}

void PlainMenuCity::HandleThemeChanged() {
    city->HandleThemeChanged();
}

void PlainMenuCity::UpdateTransform() {
    // The point turned by -rotation degrees, scaled as the layer is, goes to the stage's centre.
    const float radians = -rotation * 3.14159265f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vector2 turned(position.x * c - position.y * s, position.x * s + position.y * c);
    CityLayer& cityLayer = city->GetCityLayer();
    // With position (10, 0), rotation 90 and layer scale 2, the turned point is (0, -10) and the
    // layer goes to (0, 20).
    cityLayer.SetPosition(-turned * cityLayer.scale());
}

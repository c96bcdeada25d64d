#include "platform/NativeExtensions.h"

#include "engine/Engine.h"

bool NativeExtensions::started = false;

void NativeExtensions::Start() {
    started = true;
}

int NativeExtensions::getActiveDisplayIndex() {
    return Engine::Get().Screen().ActiveDisplayIndex();
}

int NativeExtensions::getDisplayCount() {
    return Engine::Get().Screen().DisplayCount();
}

int NativeExtensions::getDisplayWidth(int index) {
    return Engine::Get().Screen().DisplayNativeResolution(index).width;
}

int NativeExtensions::getDisplayHeight(int index) {
    return Engine::Get().Screen().DisplayNativeResolution(index).height;
}

void NativeExtensions::setActiveDisplay(int index) {
    Engine::Get().Screen().SetActiveDisplay(index);
}

void NativeExtensions::resizeWindow(int width, int height) {
    Engine::Get().Screen().ResizeWindow(width, height);
}

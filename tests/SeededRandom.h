#pragma once
// Seeds the shared random sources (KQRandom's and the engine's) for the scope and puts their states back, so that a
// picture test's city looks the same whatever ran before it in the process.

#include "engine/Engine.h"
#include "framework/KQRandom.h"

#include <cstdint>
#include <random>

class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) {
        KQRandom::Seed(seed);
        Engine::Get().Random().Seed(seed);
    }
    ~SeededRandom() {
        KQRandom::SetState(shared);
        Engine::Get().Random() = engine;
    }
    SeededRandom(const SeededRandom&) = delete;
    SeededRandom& operator=(const SeededRandom&) = delete;

private:
    std::mt19937_64 shared = KQRandom::State();
    EngineRandom engine = Engine::Get().Random();
};

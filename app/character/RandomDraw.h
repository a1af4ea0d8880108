#pragma once
#include <random>

// The pseudo-random numbers of the quotes and of silly mode: uniform on
// [0, 1), seeded from the clock when made and on Randomize. Tests put a
// scripted sequence in its place.
class RandomDraw {
public:
    RandomDraw();
    virtual ~RandomDraw() = default;

    virtual void Randomize();
    virtual double Rnd();

private:
    std::mt19937_64 m_engine;
};

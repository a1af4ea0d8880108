/*
 * Draws numbers from a 64-bit Mersenne Twister seeded from the clock.
 */
#include "app/character/RandomDraw.h"

#include <chrono>

RandomDraw::RandomDraw()
{
    // During construction this runs RandomDraw's own version, even for a derived class.
    Randomize();
}

void RandomDraw::Randomize()
{
    m_engine.seed(static_cast<std::mt19937_64::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

double RandomDraw::Rnd()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

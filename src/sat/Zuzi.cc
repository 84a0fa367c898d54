/*
 * Creates the shared parameter object on first use, which also starts its wall clock.
 */
#include "Zuzi.h"

#include <cstdlib>

Zuzi* Zuzi::m_pInstance = nullptr;

Zuzi::Zuzi() : wallClockStart(std::chrono::steady_clock::now()) {}

Zuzi* Zuzi::Instance() {
    if (m_pInstance == nullptr) m_pInstance = new Zuzi();
    return m_pInstance;
}

int32_t Zuzi::GetRandBump() const {
    // Avoids a modulo by zero; a range of 5 yields 0 to 4.
    if (target_vars_bump_max_rand_val == 0) return 0;
    return rand() % target_vars_bump_max_rand_val;
}

double Zuzi::WallTimePassed() const {
    auto elapsed = std::chrono::steady_clock::now() - wallClockStart;
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000000000.0;
}

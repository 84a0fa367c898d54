/*
 * Walks each binding list, letting its options write their values into a Zuzi or a fresh
 * AlgorithmSettings.
 */
#include "FrontEndOptions.h"

namespace sarnek {

void FrontEndOptions::applyTo(Zuzi& zuzi) const {
    for (const Binding<Zuzi>* b : zuziBindings) b->apply(zuzi);
}

AlgorithmSettings FrontEndOptions::algorithmSettings() const {
    AlgorithmSettings s;
    for (const Binding<AlgorithmSettings>* b : settingBindings) b->apply(s);
    return s;
}

}  // namespace sarnek

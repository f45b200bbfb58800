// Particles that carry goods: where they land, the goods go.
#include "environment/FX.h"

// Not yet traced: a particle never lands.
uint8_t CFX::TraceParticleDrop(strFXInstance*)
{
    return 0;
}
uint8_t CFX::ParticleAddsDung(strFXInstance*)
{
    return 0;
}

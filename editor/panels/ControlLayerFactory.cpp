#include "editor/panels/ControlLayerFactory.h"

#include <new>

#include "editor/panels/CFx000ControlLayer.h"
#include "vst/VstAbi.h"

CR4417FxControlLayer* NewControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
{
    switch (effectCode) {

    // Dynamics

    // Drive, EQ and filters

    // Modulation

    // Delays

    // Reverbs

    default:
        break;
    }
    return new (std::nothrow) CFx000ControlLayer(effect, effectCode, bitmaps);
}

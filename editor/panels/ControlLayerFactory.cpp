#include "editor/panels/ControlLayerFactory.h"

#include <new>

#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFx002ControlLayer.h"
#include "editor/panels/CFx091ControlLayer.h"
#include "editor/panels/CFx200ControlLayer.h"
#include "editor/panels/CFx201ControlLayer.h"
#include "vst/VstAbi.h"

CR4417FxControlLayer* NewControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
{
    switch (effectCode) {

    // Dynamics
    case FourCC('d', 'c', '1', ' '): return new (std::nothrow) CFx002ControlLayer(effect, effectCode, bitmaps);
    case FourCC('c', 'p', '1', ' '): return new (std::nothrow) CFx200ControlLayer(effect, effectCode, bitmaps);
    case FourCC('m', 'l', 't', '1'): return new (std::nothrow) CFx091ControlLayer(effect, effectCode, bitmaps);
    case FourCC('m', 'l', '1', ' '): return new (std::nothrow) CFx201ControlLayer(effect, effectCode, bitmaps);

    // Drive, EQ and filters

    // Modulation

    // Delays

    // Reverbs

    default:
        break;
    }
    return new (std::nothrow) CFx000ControlLayer(effect, effectCode, bitmaps);
}

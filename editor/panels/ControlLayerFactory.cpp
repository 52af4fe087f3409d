#include "editor/panels/ControlLayerFactory.h"

#include <new>

#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFx006ControlLayer.h"
#include "editor/panels/CFx007ControlLayer.h"
#include "editor/panels/CFx018ControlLayer.h"
#include "vst/VstAbi.h"

CR4417FxControlLayer* NewControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
{
    switch (effectCode) {

    // Dynamics

    // Drive, EQ and filters
    case FourCC('o', 'd', 'w', '1'): return new (std::nothrow) CFx006ControlLayer(effect, effectCode, bitmaps);
    case FourCC('e', 'q', '1', ' '): return new (std::nothrow) CFx007ControlLayer(effect, effectCode, bitmaps);

    // Modulation

    // Delays
    case FourCC('m', 't', 'd', '1'): return new (std::nothrow) CFx018ControlLayer(effect, effectCode, bitmaps);

    // Reverbs

    default:
        break;
    }
    return new (std::nothrow) CFx000ControlLayer(effect, effectCode, bitmaps);
}

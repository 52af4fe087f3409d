#include "editor/panels/ControlLayerFactory.h"

#include <new>

#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFx013ControlLayer.h"
#include "editor/panels/CFx020ControlLayer.h"
#include "editor/panels/CFx023ControlLayer.h"
#include "editor/panels/CFx044ControlLayer.h"
#include "editor/panels/CFx049ControlLayer.h"
#include "vst/VstAbi.h"

CR4417FxControlLayer* NewControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
{
    switch (effectCode) {

    // Dynamics

    // Drive, EQ and filters

    // Modulation
    case FourCC('t', 'm', '1', ' '):  // Talking Modulator
        return new (std::nothrow) CFx013ControlLayer(effect, effectCode, bitmaps);
    case FourCC('f', 'l', '1', ' '):  // Flanger
        return new (std::nothrow) CFx020ControlLayer(effect, effectCode, bitmaps);
    case FourCC('p', 's', '1', ' '):  // Phaser
        return new (std::nothrow) CFx023ControlLayer(effect, effectCode, bitmaps);

    // Delays
    case FourCC('c', 'd', '1', ' '):  // Stereo/Cross Delay
        return new (std::nothrow) CFx044ControlLayer(effect, effectCode, bitmaps);
    case FourCC('b', 'd', '1', ' '):  // LCR BPM Delay
        return new (std::nothrow) CFx049ControlLayer(effect, effectCode, bitmaps);

    // Reverbs

    default:
        break;
    }
    return new (std::nothrow) CFx000ControlLayer(effect, effectCode, bitmaps);
}

#include "editor/panels/ControlLayerFactory.h"

#include <new>

#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFx002ControlLayer.h"
#include "editor/panels/CFx091ControlLayer.h"
#include "editor/panels/CFx200ControlLayer.h"
#include "editor/panels/CFx201ControlLayer.h"
#include "editor/panels/CFx011ControlLayer.h"
#include "editor/panels/CFx014ControlLayer.h"
#include "editor/panels/CFx052ControlLayer.h"
#include "editor/panels/CFx999ControlLayer.h"
#include "editor/panels/CFx006ControlLayer.h"
#include "editor/panels/CFx007ControlLayer.h"
#include "editor/panels/CFx018ControlLayer.h"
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
    case FourCC('d', 'c', '1', ' '): return new (std::nothrow) CFx002ControlLayer(effect, effectCode, bitmaps);
    case FourCC('c', 'p', '1', ' '): return new (std::nothrow) CFx200ControlLayer(effect, effectCode, bitmaps);
    case FourCC('m', 'l', 't', '1'): return new (std::nothrow) CFx091ControlLayer(effect, effectCode, bitmaps);
    case FourCC('m', 'l', '1', ' '): return new (std::nothrow) CFx201ControlLayer(effect, effectCode, bitmaps);

    // Drive, EQ and filters
    case FourCC('e', 'x', '1', ' '): return new (std::nothrow) CFx011ControlLayer(effect, effectCode, bitmaps);
    case FourCC('d', 'm', '1', ' '): return new (std::nothrow) CFx014ControlLayer(effect, effectCode, bitmaps);
    case FourCC('o', 'd', 'w', '1'): return new (std::nothrow) CFx006ControlLayer(effect, effectCode, bitmaps);
    case FourCC('e', 'q', '1', ' '): return new (std::nothrow) CFx007ControlLayer(effect, effectCode, bitmaps);

    // Modulation
    case FourCC('v', 'd', '4', 'e'): return new (std::nothrow) CFx999ControlLayer(effect, effectCode, bitmaps);
    case FourCC('t', 'm', '1', ' '): return new (std::nothrow) CFx013ControlLayer(effect, effectCode, bitmaps);
    case FourCC('f', 'l', '1', ' '): return new (std::nothrow) CFx020ControlLayer(effect, effectCode, bitmaps);
    case FourCC('p', 's', '1', ' '): return new (std::nothrow) CFx023ControlLayer(effect, effectCode, bitmaps);

    // Delays
    case FourCC('m', 't', 'd', '1'): return new (std::nothrow) CFx018ControlLayer(effect, effectCode, bitmaps);
    case FourCC('c', 'd', '1', ' '): return new (std::nothrow) CFx044ControlLayer(effect, effectCode, bitmaps);
    case FourCC('b', 'd', '1', ' '): return new (std::nothrow) CFx049ControlLayer(effect, effectCode, bitmaps);

    // Reverbs
    case FourCC('r', 'v', 'h', '1'): return new (std::nothrow) CFx052ControlLayer(effect, effectCode, bitmaps);
    case FourCC('r', 'v', 'h', '2'): return new (std::nothrow) CFx053ControlLayer(effect, effectCode, bitmaps);
    case FourCC('r', 'v', 'p', '1'): return new (std::nothrow) CFx054ControlLayer(effect, effectCode, bitmaps);
    case FourCC('r', 'v', 'p', '2'): return new (std::nothrow) CFx055ControlLayer(effect, effectCode, bitmaps);

    default:
        break;
    }
    return new (std::nothrow) CFx000ControlLayer(effect, effectCode, bitmaps);
}

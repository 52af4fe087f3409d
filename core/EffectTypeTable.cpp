/*
 * Maps each effect type to its four-character code, its names, its display code and a factory for
 * its DSP class, all in one constant table. EffectIndexOf finds a code by searching the table in
 * order, and EffectInfoOf turns that index into a pointer to the row. A row's type must equal its
 * position, because EffectInfoOf uses the type found by EffectIndexOf as an array index.
 */
#include "core/EffectTypeTable.h"

#include <new>

#include "dsp/effects/CFx000Dsp.h"
#include "dsp/effects/CFx200Dsp.h"
#include "dsp/effects/CFx007Dsp.h"
#include "dsp/effects/CFx013Dsp.h"
#include "dsp/effects/CFx014Dsp.h"
#include "dsp/effects/CFx018Dsp.h"
#include "dsp/effects/CFx044Dsp.h"
#include "dsp/effects/CFx049Dsp.h"
#include "dsp/effects/CFx091Dsp.h"
#include "dsp/effects/CFx201Dsp.h"
#include "dsp/effects/CFx002Dsp.h"
#include "dsp/effects/CFx011Dsp.h"
#include "dsp/effects/CFx999Dsp.h"
#include "dsp/effects/CFx006Dsp.h"
#include "dsp/effects/CFx020Dsp.h"
#include "dsp/effects/CFx023Dsp.h"
#include "dsp/effects/CFxReverbDsp.h"

namespace
{
// One instance of this template per DSP class gives every row a function pointer of the same
// signature, so the table can build any effect from a code alone.
template <class Dsp>
CR4417FxDsp* Create(StateBlock* block, int32_t queueCapacity)
{
    // A plain new throws std::bad_alloc when memory runs out, and the CR4417FxDsp constructor
    // throws it too when it cannot get its state block or event queue, so callers must expect an
    // exception rather than a null result.
    return new Dsp(block, queueCapacity);
}
}  // namespace

// The order here is part of the contract: row n must carry type n, since EffectInfoOf indexes by
// type, and each code must appear only once because the search stops at the first match.
const EffectTypeInfo EffectTypeTable[kNumEffectTypes] = {
    {0, FourCC('n', 'o', 'f', 'x'), "No Effect", "No Effect", "----", Create<CFx000Dsp>},
    {1, FourCC('d', 'c', '1', ' '), "DynaCompressor", "Dyna Compressor", "DNC1", Create<CFx002Dsp>},
    {2, FourCC('c', 'p', '1', ' '), "Compressor", "Compressor", "CP 1", Create<CFx200Dsp>},
    {3, FourCC('m', 'l', 't', '1'), "Multi Band Limiter", "MultiBandLimiter", "MBL1", Create<CFx091Dsp>},
    {4, FourCC('m', 'l', '1', ' '), "Mastering Limiter", "MasteringLimiter", "ML 1", Create<CFx201Dsp>},
    {5, FourCC('o', 'd', 'w', '1'), "OverDrive/Hi.Gain + Wah", "OD/Hi.Gain + Wah", "ODW1", Create<CFx006Dsp>},
    {6, FourCC('e', 'q', '1', ' '), "4 Band EQ", "4 Band EQ", "EQ 4", Create<CFx007Dsp>},
    {7, FourCC('e', 'x', '1', ' '), "Exciter/Enhancer", "Exciter/Enhancer", "EXH1", Create<CFx011Dsp>},
    {8, FourCC('t', 'm', '1', ' '), "Talking Modulator", "TalkingModulator", "TM 1", Create<CFx013Dsp>},
    {9, FourCC('d', 'm', '1', ' '), "Decimator", "Decimator", "DCM1", Create<CFx014Dsp>},
    {10, FourCC('f', 'l', '1', ' '), "Flanger", "Flanger", "FL 1", Create<CFx020Dsp>},
    {11, FourCC('p', 's', '1', ' '), "Phaser", "Phaser", "PS 1", Create<CFx023Dsp>},
    {12, FourCC('v', 'd', '4', 'e'), "Vandrix Ensemble", "Vandrix Ensemble", "VXE1", Create<CFx999Dsp>},
    {13, FourCC('m', 't', 'd', '1'), "Multitap Chs/Dly", "MultiTap Cho/Dly", "DLM1", Create<CFx018Dsp>},
    {14, FourCC('c', 'd', '1', ' '), "Stereo/Cross Delay", "St./Cross. Delay", "DLC1", Create<CFx044Dsp>},
    {15, FourCC('b', 'd', '1', ' '), "LCR BPM Delay", "LCR BPM Delay", "DLB1", Create<CFx049Dsp>},
    {16, FourCC('r', 'v', 'h', '1'), "Reverb-Hall", "Reverb Hall", "RVH1", Create<CFx052Dsp>},
    {17, FourCC('r', 'v', 'h', '2'), "Reverb-Smooth Hall", "Reverb Smooth H.", "RVH2", Create<CFx053Dsp>},
    {18, FourCC('r', 'v', 'p', '1'), "Reverb-Wet Plate", "Reverb Wet Plate", "RVP1", Create<CFx054Dsp>},
    {19, FourCC('r', 'v', 'p', '2'), "Reverb-Dry Plate", "Reverb Dry Plate", "RVP2", Create<CFx055Dsp>},
};

// Searches all twenty rows in order. For example FourCC('e','q','1',' ') stops at the seventh row
// and yields 6, and any code not listed yields -1.
int32_t EffectIndexOf(int32_t code)
{
    for (const EffectTypeInfo& row : EffectTypeTable)
        if (row.code == code)
            return row.type;
    return -1;
}

// Indexing by the found type is only correct because each row's type equals its position in the
// table.
const EffectTypeInfo* EffectInfoOf(int32_t code)
{
    const int32_t type = EffectIndexOf(code);
    // A negative type means the code is unknown, and it must not be used as an index.
    return type < 0 ? nullptr : &EffectTypeTable[type];
}

#pragma once
// OverDrive/Hi.Gain + Wah: the two clipped inputs summed to mono, a low cut, a switchable wah
// swept by ZMod, a hard clipper followed by a polynomial waveshaper, a three-band EQ (low shelf
// and two peaking bands), a direct-signal mix and a fixed four-section cabinet voicing that follows
// the drive mode. The mono result is the wet signal of both channels.
//
// ZMod: slot 0 switches the wah (level following or toggling), slot 1 sweeps it, slot 2 offsets
// the output level; slot 3 is unused.
//
// Threading: as CR4417FxDsp. Besides the meters, GetEqDisplayCoefs is the one operation the
// editor's idle thread calls without the instance mutex.

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/FilterCoefs.h"

struct CFx006Record;

class CFx006Dsp : public CR4417FxDsp
{
public:
    static constexpr int32_t kNumOwnParams = 17;  // 32-48
    static constexpr int32_t kNumEqBands = 3;     // low shelf, mid 1, mid 2

    CFx006Dsp(StateBlock* block, int32_t queueCapacity);
    ~CFx006Dsp() override;

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;

    void SetSampleRate(float rate) override;
    void ClearState() override;
    void Reinitialise() override;
    void AttachStateBlock(StateBlock* block) override;

    // Editor's idle thread, no lock: the coefficients of EQ band 0-2 as the EQ graph draws them
    // (the convention of FilterCoefs). Rewritten whenever a band's frequency, Q or gain or the
    // sample rate changes; each word is read whole, so a read racing a change may mix the old
    // and new coefficients of one band for one drawing. An invalid band reads all zeros.
    FilterCoefs GetEqDisplayCoefs(int32_t band) const;

private:
    CFx006Record* Rec() const;
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);
    template <bool kReplacing, bool kDelayOne, bool kSmoothing>
    void RunPiece(float** inputs, float** outputs, int32_t frames);

    void SetMembersFromDefaults();
    void UpdateWahSwitch(int32_t sampleOffset);
    void UpdateSweep(int32_t sampleOffset);
    void UpdateLevel(int32_t sampleOffset);
    void UpdateDriveGain(int32_t sampleOffset);
    void UpdatePreLowCut(int32_t sampleOffset);
    void UpdateBandShape(int32_t band, int32_t sampleOffset);
    void UpdateBandCoefs(int32_t band, int32_t sampleOffset);
    void UpdateCabinet();
    void SelectCabinetAlternatives();


    // The cabinet sections 2 and 3 of both drive modes: {5000 Hz Overdrive, 5000 Hz Hi-Gain,
    // 11800 Hz Overdrive, 11800 Hz Hi-Gain}.
    FilterCoefs m_aCabinetAlt[4];

    float m_fWahSwitch;       // parameter 32: 0 or 1
    bool m_bLevelFollowing;   // parameter 33
    float m_fPrevSlot0Value;  // slot 0's bipolar value at the last wah-switch update
    float m_fWahState;        // the last wah-switch target
    float m_fSweepRange;      // r, -1 to 1
    float m_fDrive;           // 0.01 to 1
    bool m_bHiGain;
    float m_fOutputLevel;  // 0 to 50
    float m_afBandFreq[kNumEqBands];
    float m_afBandQ[kNumEqBands];  // the low shelf's is not used
    float m_afBandGain[kNumEqBands];  // linear
    float m_afBandK[kNumEqBands];
    float m_afBandW[kNumEqBands];
    float m_fPreLowCut;  // hertz
};

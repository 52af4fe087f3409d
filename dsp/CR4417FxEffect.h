#pragma once
// CR4417FxEffect<Derived, Record>: the skeleton every effect is built on, so that an effect holds
// only what is its own: its parameter rows, its record, its stage and its derive steps.
//
// Derived supplies (all but the first two optional; the skeleton's do nothing):
//   static const EffectTable kTable;   its own rows and ZMod target names (MakeEffectTable),
//                                       or a table of its own handed to the constructor;
//   struct Stage { explicit Stage(Derived&); void Wet(float&, float&); void Save(); ... }
//       the per-sample step run inside the common frame (see CR4417FxDsp::RunFrame);
//       or, for a stage that steps effect smoothers 0..n-1 itself, (public)
//       `static constexpr int kNumEffectSmoothers`, `static constexpr SmootherBias
//       kEffectSmootherBias` (the way it steps them) and `template <bool kSmoothing> struct
//       Stage` of that form: each host block runs Stage<true>, or, while those smoothers rest on
//       their fixed points for the whole block (a step would not change a bit), Stage<false>,
//       which leaves the steps out; such an effect may build and save its stage in its own
//       `template <bool kReplacing, bool kSmoothing> void RunStage(float**, float**, int32_t)`;
//       or its own `template <bool kReplacing> void Run(float**, float**, int32_t)` instead;
//   void InitRecord()        after the record was zeroed on Reinitialise (fixed fields);
//   void ResetDerived()      after a StateBlock is attached: physical values to the defaults;
//   void DeriveFromRate(float rate)  after the common rate work: every rate-derived coefficient
//                             and smoother target, so that a rate change equals a fresh effect;
//   void ClearRecordState()  the effect's part of ClearState (histories, rings, detectors).
// Its source includes dsp/CR4417FxEffectRun.h and instantiates the skeleton explicitly:
//   template class CR4417FxEffect<Derived, Record>;
// Derived's constructor calls ResetDerived() (its members exist only then). Rings behind the
// record are reached through EffectMemory on each use, never cached: the block may change.
// Derived befriends the skeleton (`friend Skeleton;`) so that these may stay private.
//
// Threading: as CR4417FxDsp. Process / ProcessReplacing run on the audio thread with the instance
// mutex held; they allocate nothing and call no host callback. Everything else runs under the
// instance mutex on the thread that holds it.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dsp/CR4417FxDsp.h"

// The most stores that one change of a parameter or of the tempo queues in an effect. An effect
// whose changes need more than the plug-in's queue holds declares it (public)
// `static constexpr int32_t kMostQueuedStores`, and its queue holds that many: a change queued at
// an offset then lands whole on its frame instead of partly ahead of it.
template <class Derived, class = void>
struct MostQueuedStores : std::integral_constant<int32_t, 0>
{
};
template <class Derived>
struct MostQueuedStores<Derived, std::void_t<decltype(Derived::kMostQueuedStores)>>
    : std::integral_constant<int32_t, Derived::kMostQueuedStores>
{
};

// Whether Derived's stage steps effect smoothers itself (it declares how many).
template <class Derived, class = void>
struct StepsEffectSmoothers : std::false_type
{
};
template <class Derived>
struct StepsEffectSmoothers<Derived, std::void_t<decltype(Derived::kNumEffectSmoothers)>> : std::true_type
{
};

template <class Derived, class Record>
class CR4417FxEffect : public CR4417FxDsp
{
public:
    using Skeleton = CR4417FxEffect<Derived, Record>;

    // An effect whose rows depend on the instance passes its own table.
    CR4417FxEffect(StateBlock* block, int32_t queueCapacity, const EffectTable& table = Derived::kTable)
        : CR4417FxDsp(block, QueueCapacity(queueCapacity))
    {
        SetEffectTable(table);
    }

    // Audio thread. Defined in CR4417FxEffectRun.h, which only the effect's own source includes
    // (where its Stage is complete), ending with `template class CR4417FxEffect<Derived, Record>;`.
    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;

    // Under the instance mutex.
    void SetSampleRate(float rate) override
    {
        CR4417FxDsp::SetSampleRate(rate);
        Self().DeriveFromRate(rate);
    }
    void ClearState() override
    {
        CR4417FxDsp::ClearState();
        Self().ClearRecordState();
    }
    void Reinitialise() override
    {
        CR4417FxDsp::Reinitialise();
        std::memset(Rec(), 0, sizeof(Record));
        Self().InitRecord();
        ClearState();
    }
    void AttachStateBlock(StateBlock* block) override
    {
        CR4417FxDsp::AttachStateBlock(block);
        Self().ResetDerived();
    }

    const Record& GetRecord() const { return *EffectRecord<Record>(); }

protected:
    Record* Rec() const { return EffectRecord<Record>(); }

    // One host block through the frame with the effect's stage (CR4417FxEffectRun.h).
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);
    // One host block with Stage<kSmoothing>, for a stage that steps effect smoothers itself.
    template <bool kReplacing, bool kSmoothing>
    void RunStage(float** inputs, float** outputs, int32_t frames);

    void InitRecord() {}
    void ResetDerived() {}
    void DeriveFromRate(float) {}
    void ClearRecordState() {}

private:
    // Read where the constructor is instantiated: Derived is complete only there.
    static int32_t QueueCapacity(int32_t given)
    {
        constexpr int32_t most = MostQueuedStores<Derived>::value;
        return given > most ? given : most;
    }

    template <bool kReplacing, class Stage>
    void RunStageOf(float** inputs, float** outputs, int32_t frames);

    Derived& Self() { return static_cast<Derived&>(*this); }
};

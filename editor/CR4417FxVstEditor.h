#pragma once
// CR4417FxVstEditor: the plug-in's editor object, a 384 x 80 window. It receives every
// notification of the plug-in core and turns them, on its idle pass, into updates of what is
// visible. Notifications may come from the audio thread (an effect change applied at the end of
// a block, a MIDI program change, a tempo change), so they only set flags and pending values.

#include <atomic>
#include <cstdint>

#include "editor/CR4417VstEditorBase.h"

class CR4417FxVst;

class CR4417FxVstEditor : public CR4417VstEditorBase
{
public:
    static constexpr int16_t kWidth = 384;
    static constexpr int16_t kHeight = 80;
    // Whether the plug-in advertises its editor. The window arrives with the toolkit; until it
    // does, an advertised editor shows an empty black window in a real host, while an editor
    // not advertised makes hosts show their generic parameter view.
    static constexpr bool kEditorCanOpen = false;

    enum : uint32_t
    {
        kChangedEffect = 1u << 8,
        kChangedSampleRate = 1u << 9,
        kChangedLayers = 1u << 10,  // everything visible is to be read again
        kChangedModified = 1u << 11,
        kChangedGlobals = 1u << 12,
        kChangedFocusOnClick = 1u << 13,
        kChangedTempo = 1u << 14,
    };

    // What the notifications raised since the last take, with the latest pending values.
    struct CChanges
    {
        uint32_t kinds;
        uint64_t params;  // bit i: parameter i
        int32_t program;
        int32_t effectCode;
        float sampleRate;
        bool modified;
        bool focusOnClick;
    };

    explicit CR4417FxVstEditor(CR4417FxVst* effect);
    ~CR4417FxVstEditor() override;

    // ---- Notifications from the core: any thread, atomics only ----
    // They take no lock, allocate nothing, call no host callback and touch no window.
    virtual void OnModifiedChanged(bool modified);
    // Nothing to note before a chunk; its end has everything read again.
    virtual void OnSetChunkBegin(bool isPreset);
    virtual void OnSetChunkEnd(bool isPreset);
    void OnGlobalParamChanged(int32_t index, int32_t value);
    void OnFocusOnClickChanged(bool enabled);
    void OnSampleRateChanged(float rate);
    void OnTempoChanged();
    void ChangeControlLayer(int32_t effectCode, bool redraw);
    void RefreshLayers(bool redraw);

    // ---- UI thread (host UI thread or idle pass, UI lock held) ----
    bool getRect(ERect** rect) override;
    // The window arrives with the toolkit; until then the editor cannot open.
    bool open(void* parent) override;
    void close() override;
    // Applies what the notifications raised.
    void idle() override;
    // Takes and clears what the notifications raised.
    CChanges TakeChanges();

protected:
    // UI thread, from idle(), UI lock held: the panels update what they show from the changes.
    // Reads of the core beyond the pending values go under a try-lock of the instance mutex.
    virtual void ApplyChanges(const CChanges&) {}

private:
    ERect m_Rect;
    std::atomic<int32_t> m_nPendingEffectCode;
    std::atomic<float> m_fPendingSampleRate{0.0f};
    std::atomic<bool> m_bPendingModified{false};
    std::atomic<bool> m_bPendingFocusOnClick{false};
};

#pragma once
// CR4417FxVstEditor: the plug-in's editor object, a 384 x 80 window. It receives every
// notification of the plug-in core and turns them, on its idle pass, into updates of what is
// visible. Notifications may come from the audio thread (an effect change applied at the end of
// a block, a MIDI program change), so they only set flags.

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

    explicit CR4417FxVstEditor(CR4417FxVst* effect);
    ~CR4417FxVstEditor() override;

    bool getRect(ERect** rect) override;
    // The window arrives with the toolkit; until then the editor cannot open.
    bool open(void* parent) override;
    void close() override;

    using CR4417VstEditorBase::OnProgramChanged;
    using CR4417VstEditorBase::OnProgramNameChanged;

    virtual void OnModifiedChanged(bool modified);
    virtual void OnSetChunkBegin(bool isPreset);
    virtual void OnSetChunkEnd(bool isPreset);

    void SetParameterChanged(int32_t index, float value);
    bool IsParameterChanged(int32_t index) const;
    void OnGlobalParamChanged(int32_t index, int32_t value);
    void OnSampleRateChanged(float rate);
    void ChangeControlLayer(int32_t effectCode, bool redraw);
    void RefreshLayers(bool redraw);
    void EnableFocusOnClick();
    void DisableFocusOnClick();

    // Written by the plug-in core on the audio thread when the host tempo changes.
    std::atomic<bool> m_bTempoChanged{false};

private:
    ERect m_Rect;
    std::atomic<int32_t> m_nPendingPanelCode;
    std::atomic<bool> m_bRefreshPending{false};
    std::atomic<uint8_t> m_abParamChanged[64];
};

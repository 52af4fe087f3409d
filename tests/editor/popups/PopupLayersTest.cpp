// The ZMod pop-up and the global settings page in the editor opened in a host window, driven by
// real mouse messages with the menus answered through the replaceable TrackPopupMenu: what they
// change in the plug-in (and in its audio), how they close, what a failed creation leaves, and
// screenshots of both in every skin.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/OrvPi.h"
#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/popups/CR4417FxAboutLayer.h"
#include "editor/popups/CR4417FxGlobalSettingsLayer.h"
#include "editor/popups/CR4417FxProgListLayer.h"
#include "editor/popups/CR4417FxZModLayer.h"
#include "editor/skins/SharedBitmapTable.h"
#include "tests/editor/PluginLibraryTestSupport.h"
#include "tests/editor/panels/PanelTestSupport.h"
#include "tests/support/MenuFake.h"
#include "tests/toolkit/drawing/DrawingTestSupport.h"
#include "base/COrvLocks.h"
#include "base/OrvModule.h"
#include "base/OrvSystemCalls.h"
#include "toolkit/modal/COrvPopupMenu.h"
#include "editor/COrvVstEditor.h"
#include "toolkit/window/EditorTestSupport.h"
#include "dsp/EffectParams.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq::skins::kGlobalRows;
using nuvq::skins::kZModRows;

constexpr int32_t kOverdrive = 5;
constexpr int32_t kSourceGate1 = 1;
constexpr int32_t kZModX = 40;
constexpr int32_t kZModY = 0;
constexpr int kFrames = 512;

VstIntPtr VSTCALLBACK PlainHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Host calls that act (automation, gestures, display and size updates), counted; queries are not.
int g_hostActions = 0;
VstIntPtr VSTCALLBACK CountingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
    case audioMasterSizeWindow:
    case audioMasterIOChanged:
        ++g_hostActions;
        return 0;
    default:
        return 0;
    }
}

nuvq_test::MenuFake& g_menu = nuvq_test::Menus();
int g_messageBoxes = 0;

int WINAPI FakeMessageBox(HWND, const char*, const char*, UINT)
{
    ++g_messageBoxes;
    return IDOK;
}

// What the layout promises of a pop-up's picture: outside its controls (their focus frames
// included) every pixel is its background image's own. How many are not; -1 without a picture.
int PixelsOffTheBackground(COrvWindowLayer& layer, COrvBmp* back)
{
    COrvBmp* shot = layer.GetContext() != nullptr ? layer.GetContext()->GetBitmap() : nullptr;
    if (shot == nullptr || back == nullptr || back->GetWidth() < shot->GetWidth() ||
        back->GetHeight() < shot->GetHeight())
        return -1;
    int wrong = 0;
    for (int y = 0; y < shot->GetHeight(); ++y)
        for (int x = 0; x < shot->GetWidth(); ++x)
        {
            bool inside = false;
            for (const COrvControl* control : layer.GetControls())
            {
                const OrvRect& r = control->GetFocusRect();
                inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            }
            if (!inside && PixelAt(*shot, x, y) != PixelAt(*back, x, y))
                ++wrong;
        }
    return wrong;
}

// The centre of a layout row's control, in editor client coordinates of a layer at (x, y).
POINT CentreOf(const ControlRow& row, int32_t x, int32_t y)
{
    return POINT{x + row.x + row.width / 2, y + row.y + row.height / 2};
}

class PopupTest : public ::testing::Test
{
protected:
    // withImages: the skin images come from the plug-in library, as in a host; without them
    // nothing can be built. host: who the plug-in believes it runs in.
    void Start(bool withImages, audioMasterCallback host = PlainHost)
    {
        if (withImages)
        {
            ASSERT_TRUE(m_library.Load()) << NUVQ_DLL_PATH;
        }
        m_plugin = std::make_unique<CR4417FxVst>(host);
        ASSERT_TRUE(m_plugin->Initialize());
        m_plugin->setSampleRate(48000.0f);
        m_plugin->setBlockSize(kFrames);
        m_plugin->resume();
        m_editor = static_cast<CR4417FxVstEditor*>(m_plugin->getEditor());
        ASSERT_NE(m_editor, nullptr);
        m_host = MakeHostWindow();
        ASSERT_NE(m_host, nullptr);
        nuvq_test::InstallMenuFake();
        g_messageBoxes = 0;
        OrvSystem().messageBoxA = &FakeMessageBox;
        OrvKnobMode.store(2);  // linear drags: up raises the value
        ASSERT_TRUE(m_editor->open(m_host));
        Pass();
    }
    void TearDown() override
    {
        if (m_editor != nullptr)
            m_editor->close();
        m_plugin.reset();
        if (m_host != nullptr)
            DestroyWindow(m_host);
        PumpMessages();
        OrvSystemCallsRestore();
        m_library.Unload();
    }
    // One idle pass as the idle thread runs it: under the UI lock.
    void Pass()
    {
        COrvUiLock hold;
        m_editor->OnIdle();
    }
    void Mouse(UINT message, POINT at, WPARAM keys = 0)
    {
        SendMessageA(m_editor->GetHandle(), message, keys, MAKELPARAM(at.x, at.y));
    }
    void Click(POINT at)
    {
        Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, at);
        Pass();
    }
    void OpenZMod()
    {
        m_editor->SetZModParams(4, 5, 6);
        m_editor->ShowZModLayer(kZModX, kZModY);
        Pass();
        ASSERT_NE(m_editor->GetZModLayer(), nullptr);
    }
    POINT ZModControl(uint32_t kind)
    {
        const OrvRect& at = m_editor->GetZModLayer()->GetRect();
        return CentreOf(FxLayoutRow(kZModRows, kind, 0), at.left, at.top);
    }
    void ChangeEffect(int32_t type) { m_plugin->setParameter(kParamFxType, StepToValue(type, kNumEffectTypes, 0)); }
    void Note(uint8_t status, uint8_t velocity)
    {
        VstMidiEvent note{};
        note.type = kVstMidiType;
        note.byteSize = sizeof note;
        note.midiData[0] = static_cast<char>(status);
        note.midiData[1] = 60;
        note.midiData[2] = static_cast<char>(velocity);
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&note);
        m_plugin->processEvents(&events);
    }
    // How far the output of a 440 Hz sine strays from the sine: RMS of the difference over RMS of
    // the input, measured after the blocks that let smoothing settle.
    double Difference(int settleBlocks = 40)
    {
        std::vector<float> in(kFrames), out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        double diff = 0.0;
        double ref = 0.0;
        for (int block = 0; block <= settleBlocks; ++block)
        {
            for (int i = 0; i < kFrames; ++i)
                in[i] = 0.5f * static_cast<float>(std::sin(2.0 * kPiOf<double> * 440.0 * (m_frame + i) / 48000.0));
            m_frame += kFrames;
            m_plugin->processReplacing(ins, outs, kFrames);
            if (block < settleBlocks)
                continue;
            for (int i = 0; i < kFrames; ++i)
            {
                diff += (out[0][i] - in[i]) * static_cast<double>(out[0][i] - in[i]);
                ref += in[i] * static_cast<double>(in[i]);
            }
        }
        return std::sqrt(diff / ref);
    }

    CPluginLibrary m_library;
    std::unique_ptr<CR4417FxVst> m_plugin;
    CR4417FxVstEditor* m_editor = nullptr;
    HWND m_host = nullptr;
    long long m_frame = 0;
};

TEST_F(PopupTest, AGateSourcePickedAndTheAmountDraggedMakeANoteTurnTheOutputWet)
{
    Start(true);
    ChangeEffect(kOverdrive);
    m_plugin->setParameter(kParamDryWet, 0.0f);  // all dry
    ASSERT_LT(Difference(), 1e-3) << "the dry sine passes";
    Pass();  // the panel of the new effect
    ASSERT_NO_FATAL_FAILURE(OpenZMod());
    CR4417FxZModLayer* layer = m_editor->GetZModLayer();
    Pass();

    Click(ZModControl(nuvq::skins::kTagSourceLcd));
    ASSERT_EQ(g_menu.calls, 1);
    EXPECT_EQ(ValueToStep(m_plugin->getParameter(kParamDryWetZModSource), kNumZModSources, 0), 0)
        << "no pick: the source stays Off";
    g_menu.pick = kSourceGate1;
    Click(ZModControl(nuvq::skins::kTagSourceLcd));
    ASSERT_EQ(g_menu.calls, 2);
    EXPECT_EQ(g_menu.menu, m_editor->GetZModSourceMenu()->GetHandle());
    POINT display{kZModX + 7, kZModY + 17};
    ClientToScreen(m_editor->GetHandle(), &display);
    EXPECT_EQ(g_menu.at.x, display.x) << "the menu opens at the display";
    EXPECT_EQ(g_menu.at.y, display.y);
    EXPECT_EQ(ValueToStep(m_plugin->getParameter(kParamDryWetZModSource), kNumZModSources, 0), kSourceGate1);
    EXPECT_EQ(std::string(layer->GetDisplay()->GetText()).substr(0, 6), "Gate 1") << "the display follows";

    // A drag of the amount knob to its top: full modulation upward.
    const POINT knob = ZModControl(nuvq::skins::kTagKnob);
    Mouse(WM_LBUTTONDOWN, knob, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, POINT{knob.x, knob.y - 80}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{knob.x, knob.y - 80});
    Pass();
    EXPECT_FLOAT_EQ(m_plugin->getParameter(kParamDryWetZModAmount), 1.0f);
    EXPECT_EQ(layer->GetKnob()->GetValue(), 1000);

    EXPECT_LT(Difference(), 1e-3) << "no note: the gate is shut, the output stays dry";
    Note(0x90, 100);
    EXPECT_GT(Difference(), 0.1) << "a held note opens the gate: the overdrive is heard";
    Note(0x80, 0);
    EXPECT_LT(Difference(), 1e-3) << "released: dry again";

    // Ctrl+click on the knob: the amount of the stored program comes back.
    Mouse(WM_LBUTTONDOWN, knob, MK_LBUTTON | MK_CONTROL);
    Mouse(WM_LBUTTONUP, knob, MK_CONTROL);
    Pass();
    EXPECT_FLOAT_EQ(
        m_plugin->getParameter(kParamDryWetZModAmount), m_plugin->GetSavedProgram().param[kParamDryWetZModAmount]);
}

// A CC source shows the name of its controller, and follows a new assignment.
TEST_F(PopupTest, TheSourceDisplayOfACcSourceFollowsItsController)
{
    Start(true);
    m_plugin->SetParameter(kParamDryWetZModSource, 1.0f, 0);  // source 12: CC4
    ASSERT_NO_FATAL_FAILURE(OpenZMod());
    Pass();
    const COrvCtrlCharLcd* display = m_editor->GetZModLayer()->GetDisplay();
    EXPECT_EQ(std::string(display->GetText()).substr(0, 4), "CC17");
    m_plugin->SetGlobalParam(3, 0x80 | 7);
    Pass();
    EXPECT_EQ(std::string(display->GetText()).substr(0, 11), "CC 7:Volume");
}

// A slot without amount shows no knob: the background has none and the place takes no drag.
TEST_F(PopupTest, ASlotWithoutAmountShowsNoKnob)
{
    Start(true);
    m_editor->SetZModParams(4, -1, 6);
    m_editor->ShowZModLayer(kZModX, kZModY);
    Pass();
    CR4417FxZModLayer* layer = m_editor->GetZModLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->GetKnob()->IsVisible());
    const float amount = m_plugin->getParameter(kParamDryWetZModAmount);
    const POINT knob = ZModControl(nuvq::skins::kTagKnob);
    Mouse(WM_LBUTTONDOWN, knob, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, POINT{knob.x, knob.y - 80}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{knob.x, knob.y - 80});
    EXPECT_EQ(m_plugin->getParameter(kParamDryWetZModAmount), amount);
    m_editor->SetZModParams(4, 5, 6);
    EXPECT_TRUE(layer->GetKnob()->IsVisible()) << "retargeted to a slot with amount";
}

// The pick applies only to the slot the layer still shows, and only while it is wanted.
TEST_F(PopupTest, APickIsDroppedWhenTheLayerWasClosedOrRetargetedMeanwhile)
{
    Start(true);
    ASSERT_NO_FATAL_FAILURE(OpenZMod());
    static CR4417FxVstEditor* editor = nullptr;
    editor = m_editor;
    const struct
    {
        const char* what;
        void (*during)();
        bool applied;
    } rows[] = {
        {"nothing", nullptr, true},
        {"close asked", [] { editor->m_bZModWanted = false; }, false},
        {"another slot", [] { editor->SetZModParams(16, 17, 18); }, false},
        {"a program change", [] { editor->getEffect()->setProgram(3); }, false},
        // Last: the host closes the editor from inside the menu loop; the layer the loop returns
        // into outlives the window until no loop runs.
        {"the editor closed", [] { editor->close(); }, false},
    };
    for (const auto& row : rows)
    {
        m_plugin->SetParameter(kParamDryWetZModSource, 0.0f, 0);
        ASSERT_NO_FATAL_FAILURE(OpenZMod());
        g_menu.pick = 3;
        g_menu.during = row.during;
        Click(ZModControl(nuvq::skins::kTagSourceLcd));
        EXPECT_EQ(ValueToStep(m_plugin->getParameter(kParamDryWetZModSource), kNumZModSources, 0), row.applied ? 3 : 0)
            << row.what;
    }
    g_menu.during = nullptr;
    EXPECT_EQ(m_editor->GetHandle(), nullptr);
    EXPECT_EQ(m_editor->GetZModLayer(), nullptr);
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    ASSERT_NO_FATAL_FAILURE(OpenZMod());
}

TEST_F(PopupTest, TheZModLayerOpensWhereAskedMovesAndClosesByItsBoxOrAnEffectChange)
{
    Start(true);
    const int layersBefore = m_editor->GetLayerCount();
    ASSERT_NO_FATAL_FAILURE(OpenZMod());
    CR4417FxZModLayer* layer = m_editor->GetZModLayer();
    EXPECT_EQ(layer->GetRect().left, kZModX);
    EXPECT_EQ(layer->GetRect().top, kZModY);
    EXPECT_EQ(m_editor->GetLayer(m_editor->GetLayerCount() - 1), layer) << "on top";
    m_editor->ShowZModLayer(200, 2);
    EXPECT_EQ(layer->GetRect().left, 200) << "an open layer moves at once";
    EXPECT_EQ(layer->GetRect().top, 2);
    m_editor->ShowZModLayer(kZModX, kZModY);

    // Ctrl+click on the close box does nothing.
    Mouse(WM_LBUTTONDOWN, ZModControl(nuvq::skins::kTagButton), MK_LBUTTON | MK_CONTROL);
    Mouse(WM_LBUTTONUP, ZModControl(nuvq::skins::kTagButton), MK_CONTROL);
    Pass();
    ASSERT_EQ(m_editor->GetZModLayer(), layer);

    const struct
    {
        const char* cause;
        bool closeBox;
    } rows[] = {{"close box", true}, {"effect change", false}};
    int32_t effect = kOverdrive;
    for (const auto& row : rows)
    {
        ASSERT_NO_FATAL_FAILURE(OpenZMod());
        if (row.closeBox)
            Click(ZModControl(nuvq::skins::kTagButton));
        else
            ChangeEffect(++effect);
        Pass();
        EXPECT_EQ(m_editor->GetZModLayer(), nullptr) << row.cause;
        EXPECT_FALSE(m_editor->m_bZModWanted) << row.cause;
        Pass();
        EXPECT_EQ(m_editor->GetZModLayer(), nullptr) << row.cause << ": it does not come back";
        EXPECT_EQ(m_editor->GetLayerCount(), layersBefore) << row.cause;
    }
}

// Each control of the page changes its setting, the page shows it, and a bank chunk carries it
// into a fresh instance.
TEST_F(PopupTest, EachGlobalControlChangesItsSettingWhichABankChunkCarries)
{
    Start(true);
    m_editor->m_bGlobalWanted = true;
    Pass();
    CR4417FxGlobalSettingsLayer* page = m_editor->GetGlobalSettingsLayer();
    ASSERT_NE(page, nullptr);
    Pass();

    const struct
    {
        int button;
        int32_t setting;
        int32_t flip;  // the bits a click turns over
    } buttons[] = {{0, 0, 0x80}, {1, 1, 0x80}, {2, 2, 0x80}, {3, 3, 0x80}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}, {7, 8, 1}};
    for (const auto& b : buttons)
    {
        const int32_t before = m_plugin->GetGlobalParam(b.setting);
        Click(CentreOf(FxLayoutRow(kGlobalRows, nuvq::skins::kTagSettingsButton, b.button), 0, 0));
        const int32_t after = m_plugin->GetGlobalParam(b.setting);
        EXPECT_EQ(after, before ^ b.flip) << "button " << b.button;
        EXPECT_EQ(page->GetButton(b.button)->GetValue(), (after & b.flip) != 0 ? 1 : 0) << "button " << b.button;
    }

    // The controller texts: a pick from the CC menu keeps the polarity; "None" reads "No Assign".
    const struct
    {
        int text;
        int32_t pick;
        int32_t cc;
        const char* shown;
    } texts[] = {{0, 8, 7, "CC 7:Volume"}, {1, 0, 127, "No Assign"}, {2, 65, 64, "CC64:Damper Pedal"},
        {3, 12, 11, "CC11:Expression"}};
    for (const auto& t : texts)
    {
        const int32_t polarity = m_plugin->GetGlobalParam(t.text) & 0x80;
        g_menu.pick = t.pick;
        Click(CentreOf(FxLayoutRow(kGlobalRows, nuvq::skins::kTagEditText, t.text), 0, 0));
        EXPECT_EQ(g_menu.menu, m_editor->GetCcMenu()->GetHandle());
        EXPECT_EQ(m_plugin->GetGlobalParam(t.text), polarity | t.cc) << "text " << t.text;
        const std::string shown(static_cast<const char*>(page->GetText(t.text)->GetData()));
        EXPECT_EQ(shown.substr(0, std::strlen(t.shown)), t.shown) << "text " << t.text;
    }

    // The close button.
    Click(CentreOf(FxLayoutRow(kGlobalRows, nuvq::skins::kTagSettingsButton, 8), 0, 0));
    EXPECT_EQ(m_editor->GetGlobalSettingsLayer(), nullptr);

    void* data = nullptr;
    const VstInt32 size = m_plugin->getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    CR4417FxVst fresh(PlainHost);
    ASSERT_TRUE(fresh.Initialize());
    int differing = 0;
    for (int32_t i = 0; i <= 8; ++i)
        differing += fresh.GetGlobalParam(i) != m_plugin->GetGlobalParam(i) ? 1 : 0;
    EXPECT_EQ(differing, 8) << "every setting but the unused 7 moved away from the defaults";
    ASSERT_EQ(fresh.setChunk(const_cast<uint8_t*>(bank.data()), size, false), 1);
    for (int32_t i = 0; i <= 8; ++i)
        EXPECT_EQ(fresh.GetGlobalParam(i), m_plugin->GetGlobalParam(i)) << "setting " << i;
}

// Without images nothing can be built: the pop-up is not wanted any more, nothing stays in the
// window's stack, no message box appears (this is the idle thread), and later passes leave it.
TEST_F(PopupTest, APopupThatFailsToBuildClearsItsRequestAndShowsNoMessage)
{
    Start(false);
    const int layers = m_editor->GetLayerCount();
    m_editor->SetZModParams(4, 5, 6);
    m_editor->ShowZModLayer(kZModX, kZModY);
    m_editor->m_bGlobalWanted = true;
    m_editor->ShowProgList(CR4417FxProgListLayer::kModeWrite);
    Pass();
    EXPECT_EQ(m_editor->GetZModLayer(), nullptr);
    EXPECT_EQ(m_editor->GetGlobalSettingsLayer(), nullptr);
    EXPECT_EQ(m_editor->GetProgListLayer(), nullptr);
    EXPECT_FALSE(m_editor->m_bZModWanted);
    EXPECT_FALSE(m_editor->m_bGlobalWanted);
    EXPECT_FALSE(m_editor->m_bProgListWanted);
    EXPECT_FALSE(m_plugin->m_bProgramWriteMode) << "a list that is not there writes nothing";
    EXPECT_EQ(m_editor->GetLayerCount(), layers);
    EXPECT_EQ(g_messageBoxes, 0);
}

TEST_F(PopupTest, ScreenshotsOfBothPopupsInEverySkin)
{
    Start(true, nuvq::paneltest::SkinHost);
    for (int32_t skin = 0; skin < nuvq::skins::kNumSkins; ++skin)
    {
        m_plugin->setParameter(kParamBackground, (static_cast<float>(skin) + 0.5f) / nuvq::skins::kNumSkins);
        m_editor->close();
        ASSERT_TRUE(m_editor->open(m_host));
        Pass();
        m_editor->RefreshLayers(true);  // the panel below draws its whole background
        const struct
        {
            const char* name;
            bool* wanted;
            COrvWindowLayer* (*shown)(CR4417FxVstEditor*);
            int32_t background;
        } popups[] = {
            {"zmod-popup", &m_editor->m_bZModWanted,
                [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetZModLayer(); },
                nuvq::skins::kZModBackMainLeft + skin},
            {"global-settings", &m_editor->m_bGlobalWanted,
                [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetGlobalSettingsLayer(); },
                nuvq::skins::kGlobalBack},
        };
        for (const auto& popup : popups)
        {
            if (popup.wanted == &m_editor->m_bZModWanted)
                m_editor->SetZModParams(4, 5, 6);
            *popup.wanted = true;
            Pass();
            Pass();
            ASSERT_NE(popup.shown(m_editor), nullptr) << popup.name;
            EXPECT_EQ(PixelsOffTheBackground(*popup.shown(m_editor), nuvq::skins::SharedBitmaps()[popup.background]), 0)
                << popup.name << " in skin " << skin;
            m_editor->UpdateRect(OrvRect{0, 0, CR4417FxVstEditor::kWidth, CR4417FxVstEditor::kHeight}, true);
            COrvBmp* shot = m_editor->GetBaseLayer()->GetContext()->GetBitmap();
            ASSERT_NE(shot, nullptr);
            CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
            const std::string path =
                std::string(NUVQ_SCREENS_DIR) + "/" + popup.name + "-" + nuvq::paneltest::kSkinFileNames[skin] + ".png";
            EXPECT_TRUE(nuvq::paneltest::WritePng(path, *shot)) << path;
            *popup.wanted = false;
            Pass();
        }
    }
}

// The class a pop-up row's kind names.
bool IsOfKind(const COrvControl& control, uint32_t kind)
{
    using nuvq::skins::Tag;
    if (kind == Tag("knob"))
        return dynamic_cast<const CR4417FxCtrlKnob*>(&control) != nullptr;
    if (kind == Tag("clcd"))
        return dynamic_cast<const COrvCtrlCharLcd*>(&control) != nullptr;
    if (kind == Tag("butt") || kind == Tag("btn "))
        return dynamic_cast<const COrvCtrlButton*>(&control) != nullptr;
    if (kind == Tag("edit"))
        return dynamic_cast<const COrvCtrlCharEditText*>(&control) != nullptr;
    if (kind == Tag("sbar"))
        return dynamic_cast<const COrvCtrlScrollBar*>(&control) != nullptr;
    return false;
}

// Every pop-up in every skin holds one control per control row of its layout and no other: of
// the class the row's kind names, in the row's rectangle, reporting to its layer, over its range;
// the ZMod knob wears the panels' knob focus look in the skin in force (the skin host lets the
// skin be set).
TEST_F(PopupTest, EveryPopupControlInEverySkinIsTheOneItsRowDescribes)
{
    using nuvq::skins::Tag;
    Start(true, nuvq::paneltest::SkinHost);
    struct Popup
    {
        const char* name;
        void (*open)(CR4417FxVstEditor*);
        COrvWindowLayer* (*shown)(CR4417FxVstEditor*);
        const ControlRow* rows;
        size_t count;
    };
    const Popup popups[] = {
        {"ZMod",
            [](CR4417FxVstEditor* e)
            {
                e->SetZModParams(4, 5, 6);
                e->ShowZModLayer(kZModX, kZModY);
            },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetZModLayer(); }, kZModRows,
            std::size(kZModRows)},
        {"global settings", [](CR4417FxVstEditor* e) { e->m_bGlobalWanted = true; },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetGlobalSettingsLayer(); }, kGlobalRows,
            std::size(kGlobalRows)},
        {"program list", [](CR4417FxVstEditor* e) { e->ShowProgList(0); },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetProgListLayer(); }, nuvq::skins::kProgListRows,
            std::size(nuvq::skins::kProgListRows)},
        {"About", [](CR4417FxVstEditor* e) { e->m_bAboutWanted = true; },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetAboutLayer(); }, nuvq::skins::kAboutRows,
            std::size(nuvq::skins::kAboutRows)},
    };
    // The positions a control runs over where its layer gives them: the amount knob's 1001 steps,
    // the first of eight program rows shown.
    const struct
    {
        uint32_t kind;
        int32_t max;
    } ranges[] = {{Tag("knob"), 1000}, {Tag("sbar"), CR4417FxProgListLayer::kLastFirstRow}};
    for (int32_t skin = 0; skin < nuvq::skins::kNumSkins; ++skin)
    {
        m_plugin->setParameter(kParamBackground, (static_cast<float>(skin) + 0.5f) / nuvq::skins::kNumSkins);
        for (const Popup& popup : popups)
        {
            SCOPED_TRACE(std::string(popup.name) + " in skin " + std::to_string(skin));
            popup.open(m_editor);
            Pass();
            COrvWindowLayer* layer = popup.shown(m_editor);
            ASSERT_NE(layer, nullptr);
            const ControlRow* const end = popup.rows + popup.count;
            EXPECT_EQ(static_cast<ptrdiff_t>(layer->GetControls().size()),
                std::count_if(popup.rows, end, [](const ControlRow& row) { return row.IsControl(); }))
                << "one control per control row";
            for (COrvControl* control : layer->GetControls())
            {
                const ControlRow* row = std::find_if(popup.rows, end,
                    [control](const ControlRow& r)
                    { return r.IsControl() && r.kind == control->m_nTag && r.index == control->m_nIndex; });
                ASSERT_NE(row, end) << "a control without a row";
                SCOPED_TRACE("control " + std::to_string(row - popup.rows));
                EXPECT_TRUE(IsOfKind(*control, row->kind));
                const OrvRect& rect = control->GetRect();
                EXPECT_EQ(rect.left, row->x);
                EXPECT_EQ(rect.top, row->y);
                EXPECT_EQ(rect.right - rect.left, row->width);
                EXPECT_EQ(rect.bottom - rect.top, row->height);
                EXPECT_EQ(control->GetListener(), dynamic_cast<COrvControlListener*>(layer));
                for (const auto& range : ranges)
                    if (range.kind == row->kind)
                    {
                        EXPECT_EQ(control->GetMax(), range.max);
                    }
            }
            if (auto* zmod = dynamic_cast<CR4417FxZModLayer*>(layer))
            {
                const CR4417FxCtrlKnob& knob = *zmod->GetKnob();
                const CR4417FxFocusFrame frame = knob.m_focusFrame;
                EXPECT_EQ((std::vector<int32_t>{frame.cornerLength, frame.left, frame.top, frame.right, frame.bottom}),
                    (std::vector<int32_t>{kFxKnobStyle.cornerLength, kFxKnobStyle.left, kFxKnobStyle.top,
                        kFxKnobStyle.right, kFxKnobStyle.bottom}));
                EXPECT_EQ(knob.m_nFocusColor, nuvq::skins::LookOfSkin(skin) == 0 ? 0x7F010101u : 0xCFFFFFFFu);
            }
            m_editor->m_bProgListWanted = m_editor->m_bZModWanted = false;
            m_editor->m_bGlobalWanted = m_editor->m_bAboutWanted = false;
            Pass();
            Pass();
        }
    }
}

// The one host that keeps the keyboard focus to itself: focus on click is drawn disabled and a
// click on it changes nothing.
TEST_F(PopupTest, TheFocusSwitchIsDisabledWhereTheHostKeepsTheFocus)
{
    Start(true, nuvq::paneltest::SkinHost);
    m_editor->m_bGlobalWanted = true;
    Pass();
    ASSERT_NE(m_editor->GetGlobalSettingsLayer(), nullptr);
    EXPECT_FALSE(m_editor->GetGlobalSettingsLayer()->GetButton(7)->IsEnabled());
    const int32_t focus = m_plugin->GetGlobalParam(8);
    Click(CentreOf(FxLayoutRow(kGlobalRows, nuvq::skins::kTagSettingsButton, 7), 0, 0));
    EXPECT_EQ(m_plugin->GetGlobalParam(8), focus);
}
// Every pop-up opened over the Dyna Compressor's panel takes every mouse event inside its
// rectangle: presses, drags, right, middle and double clicks and moves on every part of it that
// is not one of its own controls (nor, in the program list, a program row) change no parameter,
// program or setting, open no menu and call nothing on the host; the panel below hears none.
TEST_F(PopupTest, EveryPopupTakesEveryMouseEventInsideItsRectangle)
{
    constexpr int32_t kDynaCompressor = 1;
    Start(true, CountingHost);
    ChangeEffect(kDynaCompressor);
    Pass();
    ASSERT_NE(m_editor->GetControlLayer(), nullptr);
    struct Popup
    {
        const char* name;
        void (*open)(CR4417FxVstEditor*);
        COrvWindowLayer* (*shown)(CR4417FxVstEditor*);
    };
    const Popup popups[] = {
        {"program list", [](CR4417FxVstEditor* e) { e->ShowProgList(0); },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetProgListLayer(); }},
        {"ZMod",
            [](CR4417FxVstEditor* e)
            {
                e->SetZModParams(4, 5, 6);
                e->ShowZModLayer(kZModX, kZModY);
            },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetZModLayer(); }},
        {"global settings", [](CR4417FxVstEditor* e) { e->m_bGlobalWanted = true; },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetGlobalSettingsLayer(); }},
        {"About", [](CR4417FxVstEditor* e) { e->m_bAboutWanted = true; },
            [](CR4417FxVstEditor* e) -> COrvWindowLayer* { return e->GetAboutLayer(); }},
    };
    const auto state = [this]
    {
        std::vector<float> values;
        for (int32_t i = 0; i < 64; ++i)
            values.push_back(m_plugin->getParameter(i));
        values.push_back(static_cast<float>(m_plugin->getProgram()));
        for (int32_t i = 0; i <= 8; ++i)
            values.push_back(static_cast<float>(m_plugin->GetGlobalParam(i)));
        return values;
    };
    const std::vector<float> before = state();
    for (const Popup& popup : popups)
    {
        SCOPED_TRACE(popup.name);
        popup.open(m_editor);
        Pass();
        COrvWindowLayer* layer = popup.shown(m_editor);
        ASSERT_NE(layer, nullptr);
        const OrvRect area = layer->GetRect();
        int points = 0;
        for (int y = area.top + 1; y < area.bottom; y += 6)
        {
            for (int x = area.left + 1; x < area.right; x += 6)
            {
                if (popup.shown(m_editor) == nullptr)
                {
                    popup.open(m_editor);  // the About page closes on any click
                    Pass();
                    ASSERT_NE(popup.shown(m_editor), nullptr);
                }
                layer = popup.shown(m_editor);
                const int lx = x - area.left, ly = y - area.top;
                if (layer->FindControlAt(lx, ly, false) != nullptr)
                    continue;
                // A left click on a program row selects it; the other buttons do nothing there.
                auto* list = dynamic_cast<CR4417FxProgListLayer*>(layer);
                const bool row = list != nullptr && list->RowAt(lx, ly) >= 0;
                ++points;
                g_hostActions = 0;
                g_menu.calls = 0;
                const POINT at{x, y};
                const POINT away{std::min(x + 5, static_cast<int>(area.right) - 1), y};
                Mouse(WM_MOUSEMOVE, at);
                if (!row)
                {
                    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
                    Mouse(WM_MOUSEMOVE, away, MK_LBUTTON);
                    Mouse(WM_MOUSEMOVE, at, MK_LBUTTON);
                    Mouse(WM_LBUTTONUP, at);
                    Mouse(WM_LBUTTONDBLCLK, at, MK_LBUTTON);
                    Mouse(WM_LBUTTONUP, at);
                    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON | MK_CONTROL);
                    Mouse(WM_LBUTTONUP, at, MK_CONTROL);
                }
                Mouse(WM_RBUTTONDOWN, at, MK_RBUTTON);
                Mouse(WM_RBUTTONUP, at);
                Mouse(WM_RBUTTONDBLCLK, at, MK_RBUTTON);
                Mouse(WM_RBUTTONUP, at);
                Mouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
                Mouse(WM_MBUTTONUP, at);
                Mouse(WM_MBUTTONDBLCLK, at, MK_MBUTTON);
                Mouse(WM_MBUTTONUP, at);
                Pass();
                const std::string where = "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                ASSERT_EQ(state(), before) << where;
                ASSERT_EQ(g_menu.calls, 0) << where;
                ASSERT_EQ(g_hostActions, 0) << where;
                ASSERT_NE(m_editor->GetControlLayer(), nullptr) << where;
            }
        }
        EXPECT_GT(points, 20);
        // Closed again for the next one.
        m_editor->m_bProgListWanted = m_editor->m_bZModWanted = false;
        m_editor->m_bGlobalWanted = m_editor->m_bAboutWanted = false;
        Pass();
        Pass();
    }
}

}  // namespace

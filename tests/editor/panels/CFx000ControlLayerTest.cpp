// The No Effect panel over a real plug-in and the generated skin images: the twelve common
// controls where the layout rows put them, control <-> parameter round trips, bad values and
// names shown safely, a panel that failed to build left harmless, and one screenshot per skin.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "core/EffectTypeTable.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"

namespace
{

using namespace nuvq::skins;

// The sign bit marks a press. OR-ing it with the LED's current value reports a press without
// changing the value bits, and the same value without it is the release.
constexpr int32_t kPress = INT32_MIN;

using namespace nuvq::paneltest;

// The fixture adds nothing of its own; every helper below comes from PanelTest<CFx000ControlLayer>
// and the panel test support.
class NoEffectPanel : public PanelTest<CFx000ControlLayer>
{
};

TEST_F(NoEffectPanel, ControlsSitWhereTheRowsSayAndMapToTheirParameters)
{
    Open(kSkinMainLeft);
    // Each case gives the control, its kind tag, its index within that kind and the parameter it
    // must move. A -1 marks the meters, texts and logo, which are bound to no parameter; bypass is
    // 0, dry/wet 1 and the two gains 2 and 3.
    const PlacedControl cases[] = {
        {m_panel->GetDryWetKnob(), "cknb", 0, 1},
        {m_panel->GetGainFader(0), "chfd", 0, 2},
        {m_panel->GetGainFader(1), "chfd", 1, 3},
        {m_panel->GetBypassLed(), "cled", 0, 0},
        {m_panel->GetMeter(0), "cvmt", 0, -1},
        {m_panel->GetMeter(3), "cvmt", 3, -1},
        {m_panel->GetText(kProgramNumberText), "cedt", 0, -1},
        {m_panel->GetText(kProgramNameText), "cedt", 1, -1},
        {m_panel->GetText(kEffectNameText), "cedt", 2, -1},
        {m_panel->GetLogo(), "cswi", 0, -1},
    };
    for (const auto& c : cases)
        ExpectOnRow(*m_panel, kCommonRows, c);
    // Asking for an index past the two gain faders, or for a kind the panel does not have ("knob"
    // rather than its "cknb"), gives -1 instead of a parameter.
    EXPECT_EQ(m_panel->GetControlParam(Tag("chfd"), 2), -1);
    EXPECT_EQ(m_panel->GetControlParam(Tag("knob"), 0), -1);
}

TEST_F(NoEffectPanel, ValuesRoundTripBetweenControlsAndParameters)
{
    Open(kSkinMainLeft);
    auto* knob = m_panel->GetDryWetKnob();
    auto* fader = m_panel->GetGainFader(1);
    // The reported position divided by the control's last position gives the parameter value: the
    // knob runs 0..1000, so 500 gives 0.5, and the fader runs 0..16383.
    const struct
    {
        COrvControl* control;
        int32_t param;
        int32_t reported;
        float value;
    } reports[] = {
        {knob, 1, 0, 0.0f}, {knob, 1, 1000, 1.0f}, {knob, 1, 500, 0.5f}, {fader, 3, 16383, 1.0f}, {fader, 3, 0, 0.0f}};
    for (const auto& r : reports)
    {
        m_panel->OnControlValueChanged(r.control, r.reported);
        EXPECT_FLOAT_EQ(m_plugin->getParameter(r.param), r.value) << "parameter " << r.param << " from " << r.reported;
    }
    // Finite values past 1 are held at the top (7.0 shows as 1000). NaN and both infinities show
    // as position 0, so +INFINITY on the fader gives 0 and not 16383.
    const struct
    {
        COrvControl* control;
        int32_t param;
        float value;
        int32_t shown;
    } shows[] = {{knob, 1, 0.5f, 500}, {knob, 1, 1.0f, 1000}, {knob, 1, NAN, 0}, {knob, 1, 7.0f, 1000},
        {fader, 3, 1.0f, 16383}, {fader, 3, -INFINITY, 0}, {fader, 3, INFINITY, 0}};
    for (const auto& s : shows)
    {
        m_panel->OnParameterChanged(s.param, s.value, true);
        EXPECT_EQ(s.control->GetValue(), s.shown) << "parameter " << s.param << " = " << s.value;
    }
}

TEST_F(NoEffectPanel, BypassTogglesOncePerPress)
{
    Open(kSkinZr77Left);
    auto* led = m_panel->GetBypassLed();
    const float before = m_plugin->getParameter(0);
    // The press carries the LED's own value bits, so only the press flag can cause the toggle.
    m_panel->OnControlValueChanged(led, kPress | led->GetValue());
    // Switch states are compared through IsSwitchOn rather than as raw floats, since the toggled
    // value need not be exactly 0 or 1.
    EXPECT_NE(IsSwitchOn(m_plugin->getParameter(0)), IsSwitchOn(before));
    m_panel->OnControlValueChanged(led, led->GetValue());
    EXPECT_NE(IsSwitchOn(m_plugin->getParameter(0)), IsSwitchOn(before)) << "the release changes nothing";
    // Echoing the new parameter back must light the LED exactly when the switch is on.
    m_panel->OnParameterChanged(0, m_plugin->getParameter(0), true);
    EXPECT_EQ(led->GetValue(), IsSwitchOn(m_plugin->getParameter(0)) ? 1 : 0);
}

TEST_F(NoEffectPanel, NamesAreReadWithinTheirThirtyTwoBytes)
{
    Open(kSkinMainLeft);
    char name[40];
    // The 40 bytes have no NUL, so the panel must stop at 32 bytes of its own accord.
    std::memset(name, 'N', sizeof name);  // no NUL within 32 bytes
    m_panel->OnProgramNameChanged(name, true);
    const char* shown = static_cast<const char*>(m_panel->GetText(kProgramNameText)->GetData());
    ASSERT_NE(shown, nullptr);
    // strnlen with 17 bounds the test's own read. Exactly 16 'N's must be shown, which is the
    // field's width.
    EXPECT_EQ(std::string(shown, strnlen(shown, 17)), std::string(16, 'N'));
    // A null name must be taken without a crash.
    m_panel->OnProgramNameChanged(nullptr, true);
}

// Reads at most 64 bytes of the control's text, and gives an empty string when the control holds
// no data.
std::string TextOf(COrvCtrlCharEditText* text)
{
    const char* data = static_cast<const char*>(text->GetData());
    return data != nullptr ? std::string(data, strnlen(data, 64)) : std::string();
}

TEST_F(NoEffectPanel, HelpTextsShowTheHoveredParameterAndGiveTheProgramBack)
{
    Open(kSkinMainLeft);
    const std::string program = TextOf(m_panel->GetText(kProgramNameText));
    // Hovering parameter 1 puts the first four characters of its name into the program number
    // field and its value into the effect name field.
    m_panel->ShowParamHelp(1);
    char name[64] = {};
    m_plugin->getParameterName(1, name);
    EXPECT_EQ(TextOf(m_panel->GetText(kProgramNumberText)), std::string(name).substr(0, 4));
    EXPECT_EQ(TextOf(m_panel->GetText(kEffectNameText)).size(), 20u) << "the value right-aligned in 20 columns";
    EXPECT_EQ(m_panel->GetHoveredParam(), 1);

    // The help name is spread over the number field (4 columns) and the program name field (16
    // columns). The value "3.0dB" is padded on the left with 15 blanks to fill 20 columns.
    m_panel->SetHelpText("Gain", "3.0dB");
    EXPECT_EQ(TextOf(m_panel->GetText(kProgramNumberText)), "Gain");
    EXPECT_EQ(TextOf(m_panel->GetText(kProgramNameText)), std::string(16, ' '))
        << "a name of four characters leaves the rest blank";
    EXPECT_EQ(TextOf(m_panel->GetText(kEffectNameText)), std::string(15, ' ') + "3.0dB");

    // Passing -1 ends the hover: the program name saved before the hover comes back, and the
    // number field reads "000:" again.
    m_panel->ShowParamHelp(-1);
    EXPECT_EQ(m_panel->GetHoveredParam(), -1);
    EXPECT_EQ(TextOf(m_panel->GetText(kProgramNameText)), program);
    EXPECT_EQ(TextOf(m_panel->GetText(kProgramNumberText)), "000:");
}

TEST_F(NoEffectPanel, DryWetRingFollowsItsModulation)
{
    Open(kSkinMainLeft);
    auto* knob = m_panel->GetDryWetKnob();
    // The knob sits at 0.75, which is position 750 of 1000.
    m_plugin->setParameter(1, 0.75f);
    // Parameter 4 chooses the modulation source and parameter 5 its amount. Here the source is Off
    // and the amount is full.
    m_plugin->setParameter(4, 0.0f);  // source Off
    m_plugin->setParameter(5, 1.0f);
    m_panel->OnParameterChanged(1, 0.75f, true);
    for (auto end : {COrvCtrlAmtKnob::kRangeStart, COrvCtrlAmtKnob::kRangeEnd, COrvCtrlAmtKnob::kAmountStart,
             COrvCtrlAmtKnob::kAmountEnd})
        EXPECT_EQ(knob->GetArcEnd(end), 750) << "arc end " << end << " collapses onto the value";
    // Once a source is set at full amount, the range runs from the value minus 1 to the value plus
    // 1, each end held to the knob's range. 750 − 1000 gives 0 and 750 + 1000 gives 1000, while
    // the amount arc starts at the value.
    m_plugin->setParameter(4, 1.0f);
    m_panel->OnParameterChanged(4, 1.0f, true);
    EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kRangeStart), 0);
    EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kRangeEnd), 1000) << "value + 1 held to the knob's range";
    EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kAmountStart), 750);
}

TEST_F(NoEffectPanel, CtrlClickRevertsTheGainsAndDryWetButNotBypass)
{
    Open(kSkinMainLeft);
    // The value stored in the current program is what Ctrl+click must restore.
    const float stored = m_plugin->GetParameter(m_plugin->getProgram(), 2);
    // Moves the gain far from the stored value in whichever direction has room, so that a revert
    // can be seen.
    m_plugin->setParameter(2, stored > 0.5f ? 0.1f : 0.9f);
    // A plain click is not consumed, which leaves it to the fader's own drag.
    EXPECT_FALSE(m_panel->OnControlLButtonDown(m_panel->GetGainFader(0), g_pOrvMouse, 0, 0, 0)) << "without Ctrl";
    EXPECT_TRUE(m_panel->OnControlLButtonDown(m_panel->GetGainFader(0), g_pOrvMouse, 0, 0, kModifierCtrl));
    EXPECT_FLOAT_EQ(m_plugin->getParameter(2), stored);
    // Bypass is left out of the revert, so its Ctrl+click is not consumed.
    EXPECT_FALSE(m_panel->OnControlLButtonDown(m_panel->GetBypassLed(), g_pOrvMouse, 0, 0, kModifierCtrl));
}

TEST_F(NoEffectPanel, EditedProgramNameIsCutAtSixteenCharacters)
{
    Open(kSkinMainLeft);
    char edited[20];
    // The 20 bytes have no NUL, so the panel must cut the name at 16 characters itself.
    std::memset(edited, 'E', sizeof edited);  // more than 16, no NUL
    m_panel->OnControlDataChanged(m_panel->GetText(kProgramNameText), edited);
    char name[64] = {};
    m_plugin->getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(16, 'E'));
    // Text data arriving from any control other than the name field must leave the program name
    // alone.
    m_panel->OnControlDataChanged(m_panel->GetText(kProgramNumberText), edited);  // not the name: ignored
    m_plugin->getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(16, 'E'));
}

TEST_F(NoEffectPanel, APanelThatFailedToBuildIsHarmless)
{
    // Every image empty: the first control refuses and the panel reports the failure.
    COrvBmp empty;
    // Every bitmap id points at the same empty image, so building the first control already fails.
    COrvBmp* table[kNumBitmaps];
    for (auto& entry : table)
        entry = &empty;
    CFx000ControlLayer panel(m_plugin.get(), 0, table);
    EXPECT_FALSE(panel.Create(nullptr));
    // Each call after the failed Create must be a harmless no-op, including SetHelpText with null
    // strings.
    panel.OnParameterChanged(1, 0.5f, true);
    panel.OnProgramChanged(3, true);
    panel.RequestRefresh(true);
    panel.OnIdle(16);
    panel.ShowParamHelp(1);
    panel.SetHelpText(nullptr, nullptr);
    // A failed build leaves no control behind to be reached.
    EXPECT_EQ(panel.GetDryWetKnob(), nullptr);
}

// The fixture's host keeps the keyboard focus itself: with the focus-on-click setting on, no
// control of any panel takes the focus on a click, however often the panel refreshes or hears
// the setting.
TEST_F(NoEffectPanel, FocusOnClickStaysOffOnEveryPanelWhereTheHostKeepsTheFocus)
{
    // The test holds only for a host that keeps the keyboard focus itself.
    ASSERT_TRUE(m_plugin->IsHostVintraCell());
    m_plugin->SetGlobalParam(8, 1);
    for (int32_t type = 0; type < kNumEffectTypes; ++type)
    {
        // Parameter 15 selects the effect type. StepToValue turns the step into its normalised
        // value among kNumEffectTypes steps.
        m_plugin->setParameter(15, StepToValue(type, kNumEffectTypes, 0));
        std::unique_ptr<CR4417FxControlLayer> panel(
            NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), m_table));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->Create(nullptr)) << "type " << type;
        // Refreshing both before and after the setting is heard checks that neither order turns
        // the flag on.
        panel->RequestRefresh(true);
        panel->EnableFocusOnClick();
        panel->RequestRefresh(true);
        for (COrvControl* control : panel->GetControls())
            EXPECT_FALSE(control->m_bFocusOnClick) << "type " << type << " control " << std::hex << control->m_nTag
                                                   << std::dec << " " << control->m_nIndex;
    }
}

// While the program name is edited, its selected characters are drawn from the skin's inverted
// LCD font (a lit cell with the glyph cut out), the others from the plain one, so the selection
// reads in the dark and the light LCD windows alike; written as name-edit-<skin>.png.
TEST_F(NoEffectPanel, TheNameEditsSelectionIsInverseVideoInEverySkin)
{
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        SCOPED_TRACE(kSkinFileNames[skin]);
        // setProgramName takes a char*, hence the const_cast of the literal.
        m_plugin->setProgramName(const_cast<char*>("Bright Room"));
        Open(skin);
        COrvCtrlCharEditText* name = m_panel->GetText(kProgramNameText);
        ASSERT_NE(name, nullptr);
        // The double click starts the edit, and the matching button-up completes the click.
        name->OnLButtonDblClk(g_pOrvMouse, 1, 1, 0);
        name->OnLButtonUp(g_pOrvMouse, 1, 1, 0);
        ASSERT_TRUE(name->IsEditing());
        for (int i = 0; i < 4; ++i)
            name->OnKeyDown(kKeyLeft, 0, kModifierShift);
        // The selection must end up covering the first seven characters, "Bright" and the space
        // after it.
        ASSERT_EQ(name->GetEngine().GetSelectionStart(), 0);
        ASSERT_EQ(name->GetEngine().GetSelectionEnd(), 7);
        name->Update(true, false);
        COrvBmp* shot = m_panel->GetContext()->GetBitmap();
        ASSERT_NE(shot, nullptr);
        // Each skin has its own plain and inverted LCD font strips.
        COrvBmp* plain = m_table[kStripIds[static_cast<int>(StripSet::kFont)][skin]];
        COrvBmp* inverted = m_table[kStripIds[static_cast<int>(StripSet::kFontInvert)][skin]];
        const OrvRect r = name->GetRect();
        const char* text = "Bright Room";
        // Cells are 6 pixels wide, one for each of the 11 characters of "Bright Room". Each glyph
        // takes 8 rows of the strip, starting at 8 times its character code.
        for (int cell = 0; cell < 11; ++cell)
        {
            COrvBmp* font = cell < 7 ? inverted : plain;
            int wrong = 0, lit = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 6; ++x)
                {
                    const uint32_t glyph = PixelAt(*font, x, 8 * text[cell] + y);
                    // Only fully opaque glyph pixels are compared, so anti-aliased or empty pixels
                    // cannot count as wrong.
                    if ((glyph >> 24) != 0xFF)
                        continue;
                    ++lit;
                    if (PixelAt(*shot, r.left + 6 * cell + x, r.top + y) != glyph)
                        ++wrong;
                }
            // Every cell must have opaque pixels to check. Cell 6, the space, gets them only
            // because it is drawn from the inverted font's lit cell.
            EXPECT_GT(lit, 0) << "cell " << cell;
            EXPECT_EQ(wrong, 0) << "cell " << cell << (cell < 7 ? " (selected)" : "");
        }
        Screenshot("name-edit", skin);
        // Cancelling the edit and dropping the panel leaves the next skin to open a fresh one.
        name->CancelEdit();
        m_panel.reset();
    }
}

TEST_F(NoEffectPanel, ScreenshotInEverySkin)
{
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        Open(skin);
        m_plugin->setParameter(1, 0.75f);
        m_plugin->setParameter(2, 0.5f);
        m_plugin->setParameter(3, 0.3f);
        // The refresh forces the newly set knob and fader values into the screenshot before it is
        // read.
        m_panel->RequestRefresh(true);
        COrvBmp* shot = m_panel->GetContext()->GetBitmap();
        ASSERT_NE(shot, nullptr);
        // The background's pixel beside the knob is the skin's own.
        COrvBmp* back = m_table[kFx000BackMainLeft + skin];
        EXPECT_EQ(PixelAt(*shot, 200, 70), PixelAt(*back, 200, 70)) << kSkinFileNames[skin];
        Screenshot("no-effect", skin);
        m_panel.reset();
    }
}

// The panel of an effect that failed to build is replaced by this one over the No Effect
// background: the effect runs, so its picture must not say that none is selected. The label's box
// is plain body, one colour per row, on the stand-in; on the No Effect panel it holds the text.
TEST_F(NoEffectPanel, AStandInForAFailedPanelShowsNoNoEffectText)
{
    // The first row of the No Effect layout is the text label whose box is checked.
    const ControlRow& label = kFx000Rows[0];
    ASSERT_EQ(label.kind, kTagText);
    // Rows of the label's box whose pixels are not all one colour.
    auto markedRows = [&]
    {
        COrvBmp* shot = m_panel->GetContext()->GetBitmap();
        int marked = 0;
        // The scan reaches 4 rows above and 8 rows below the box. A row counts as marked as soon
        // as any pixel differs from the row's leftmost pixel.
        for (int y = label.y - 4; y < label.y + label.height + 8; ++y)
            for (int x = label.x; x < label.x + label.width; ++x)
                if (PixelAt(*shot, x, y) != PixelAt(*shot, label.x, y))
                {
                    ++marked;
                    break;
                }
        return marked;
    };
    constexpr int32_t kFlanger = 10;
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        SCOPED_TRACE(kSkinFileNames[skin]);
        m_plugin->setParameter(15, StepToValue(0, kNumEffectTypes, 0));
        Open(skin);
        ASSERT_FALSE(m_panel->IsStandIn());
        EXPECT_GT(markedRows(), 3) << "the No Effect panel says so";
        m_plugin->setParameter(15, StepToValue(kFlanger, kNumEffectTypes, 0));
        Open(skin);
        ASSERT_TRUE(m_panel->IsStandIn());
        // A plain body gives rows of one colour each, so no row may count as marked.
        EXPECT_EQ(markedRows(), 0) << "no text where the No Effect panel has its own";
        // The effect name field still names the effect that runs.
        EXPECT_NE(TextOf(m_panel->GetText(kEffectNameText)).find("Flanger"), std::string::npos)
            << "the running effect's name";
    }
}

}  // namespace

// The graph panels (OverDrive/Hi.Gain + Wah, 4 Band EQ, Multitap Chorus/Delay) over a real
// plug-in and the generated skin images: controls on their rows and parameters, every knob
// position round-tripping through its parameter, graph and tap-view changes writing the right
// parameter pairs, band and tap selection, the drawn curve against the magnitude of the effect's
// own coefficients, a sample-rate change redrawing it, and screenshots of every skin.
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "base/OrvPi.h"
#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx006Dsp.h"
#include "dsp/effects/CFx007Dsp.h"
#include "dsp/effects/CFx018Dsp.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CFx006ControlLayer.h"
#include "editor/panels/CFx007ControlLayer.h"
#include "editor/panels/CFx018ControlLayer.h"
#include "tests/editor/EditorHostFixture.h"
#include "tests/editor/panels/PanelTestSupport.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"
#include "base/OrvModule.h"

#include <mutex>
#include <utility>

namespace
{

using namespace nuvq::paneltest;

// INT32_MIN is the sign bit: OR-ing it into an LED report marks a press, while a report of the
// plain value stands for a release, which the tests expect to select or toggle nothing.
constexpr int32_t kPress = INT32_MIN;
// Effect type indices written through parameter 15 in SetUp and GraphDragTest::Open; each fixture
// then checks that the plug-in reports the effect code at that index.
constexpr int32_t kOverDrive = 5;
constexpr int32_t kEq = 6;
constexpr int32_t kMultitap = 13;

// The ZMod pop-up the editor was asked for: position and the slot's three parameters.
std::vector<int32_t> ZModAsked(CR4417FxVstEditor* editor)
{
    // Zero-initialised so a slot the editor does not fill compares as 0 in the expected list.
    int32_t request[5] = {};
    editor->GetZModRequest(&request[0], &request[1], &request[2], &request[3], &request[4]);
    // Returned as a vector so EXPECT_EQ can compare all five values against a braced list and
    // print both sides on a mismatch.
    return std::vector<int32_t>(request, request + 5);
}

// The summed response in dB of biquad sections (a1, a2 negated as FilterCoefs keeps them),
// computed in double.
double SectionsDb(const std::vector<FilterCoefs>& sections, double frequency, double rate)
{
    // Normalised angular frequency: for example, 1 kHz at 48 kHz gives w = 2π·1000/48000 ≈ 0.1309
    // rad.
    const double w = 2.0 * kPiOf<double> * frequency / rate;
    // z1 = e^(-jw) and z2 = e^(-2jw) are the one- and two-sample delays evaluated on the unit
    // circle.
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    double db = 0.0;
    for (const FilterCoefs& c : sections)
    {
        const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2;
        // The minus signs undo the stored negation, so the section's recursion is y = b·x +
        // a1·y[n-1] + a2·y[n-2].
        const std::complex<double> den = 1.0 - double(c.a1) * z1 - double(c.a2) * z2;
        // Cascaded sections multiply their magnitudes, so their dB values add. A pass-through
        // section (b0 = 1, all others 0) adds 0 dB.
        db += 20.0 * std::log10(std::abs(num) / std::abs(den));
    }
    return db;
}

// The help texts as one line: name (first two texts) and value.
std::string HelpOf(CR4417FxControlLayer& panel)
{
    // Each text is appended in kProgramTexts order. A '|' follows kProgramNameText so callers can
    // split the name from the value at the first '|'.
    std::string line;
    using namespace nuvq::skins;
    for (const ProgramText text : kProgramTexts)
    {
        const char* data = static_cast<const char*>(panel.GetText(text)->GetData());
        // A null data pointer counts as an empty text. strnlen caps each read at 64 bytes, so a
        // text with no terminator inside that span is cut rather than read past.
        line += std::string(data != nullptr ? data : "", data != nullptr ? strnlen(data, 64) : 0);
        if (text == kProgramNameText)
            line += "|";
    }
    return line;
}

// Shared fixture for the three graph panels: Panel is the control layer under test and kType is
// the effect index the plug-in is switched to before each test.
template <class Panel, int32_t kType>
class GraphPanelTest : public PanelTest<Panel>
{
protected:
    // The effect is switched before any test body opens a panel, so the panel is built over that
    // effect's DSP. The asserts stop the test if the switch did not take.
    void SetUp() override
    {
        PanelTest<Panel>::SetUp();
        // StepToValue maps step kType out of kNumEffectTypes steps to the normalised value of the
        // type selector.
        Plugin().setParameter(15, StepToValue(kType, kNumEffectTypes, 0));
        ASSERT_EQ(Plugin().GetEffectCode(), CR4417FxVst::GetEffectCodeAt(kType));
        ASSERT_EQ(Plugin().GetCurrentDsp(), Plugin().GetDsp(kType));
    }
    CR4417FxVst& Plugin() { return *this->m_plugin; }
    Panel& P() { return *this->m_panel; }
    // Reads the plug-in's current normalised value for parameter i.
    float Param(int32_t i) { return Plugin().getParameter(i); }
    // A control's report as the panel gets it, then the parameter coming back as the idle pass
    // brings it.
    void Report(COrvControl* control, int32_t value)
    {
        // The panel writes the control's parameter first. The value read back from the plug-in is
        // then fed in as OnParameterChanged, as the idle pass would, so a knob ends at the
        // position the stored parameter maps to.
        P().OnControlValueChanged(control, value);
        const int32_t param = P().GetControlParam(control->m_nTag, control->m_nIndex);
        // Controls with no parameter (GetControlParam below 0), such as the LEDs and graphs, get
        // only the first half of the round trip.
        if (param >= 0)
            P().OnParameterChanged(param, Param(param), true);
    }
    // One idle pass. Pending refreshes, such as knobs retargeting to a newly selected band or tap,
    // are applied here.
    void Idle() { P().OnIdle(0); }
    template <int N>
    const ControlRow& RowOf(const ControlRow (&rows)[N], const char (&kind)[5], int index)
    {
        // A missing row is reported with its kind and index, and rows[0] is returned instead, so
        // callers can still read a row without dereferencing null.
        const ControlRow* row = FxRowOf(rows, Tag(kind), index);
        EXPECT_NE(row, nullptr) << kind << index;
        return row != nullptr ? *row : rows[0];
    }
    // Every position of a knob through its parameter and back.
    void ExpectRoundTrips(COrvControl* knob, const char* what)
    {
        // The loop covers every integer position from GetMin to GetMax inclusive. For example, a
        // 0..1000 Freq knob gets 1001 reports, each checked to come back unchanged.
        ASSERT_NE(knob, nullptr) << what;
        int failures = 0;
        // The loop stops after five failures so that one broken mapping does not bury the log in
        // hundreds of failures.
        for (int32_t p = knob->GetMin(); p <= knob->GetMax() && failures < 5; ++p)
        {
            Report(knob, p);
            if (knob->GetValue() != p)
            {
                ++failures;
                ADD_FAILURE() << what << ": position " << p << " came back as " << knob->GetValue();
            }
        }
    }
    // The curve of `graph` against the magnitude of `sections` at the effect's rate: in each
    // tested column a pixel differs from the background within a pixel of the expected row, and
    // none lies farther than the curve's own slope there reaches.
    void ExpectCurveOf(COrvCtrlEqGraph& graph, const std::vector<FilterCoefs>& sections, int32_t skin)
    {
        // The graph must already hold the plug-in's rate, otherwise the expected rows below would
        // be computed at a different rate than the drawn curve.
        const double rate = Plugin().getSampleRate();
        ASSERT_FLOAT_EQ(graph.GetSampleRate(), float(rate));
        // drawn is the panel's rendered bitmap and back is the skin's untouched background. A
        // pixel where the two differ is taken as something drawn.
        COrvBmp& drawn = *P().GetContext()->GetBitmap();
        COrvBmp& back = *P().GetBackBitmap(skin);
        const OrvRect r = graph.GetRect();
        // The expected row of column x uses the graph's own column-to-frequency and gain-to-row
        // mappings, so only the curve's shape is under test, not the axes.
        auto rowOf = [&](int x)
        { return double(graph.YOfGain(float(SectionsDb(sections, graph.FrequencyAtX(float(x)), rate)))); };
        int checked = 0;
        // Columns are sampled every 7 pixels from 3, with room at the right for the x+1 neighbour.
        // For example, a graph 200 wide tests columns 3, 10, …, 192.
        for (int x = 3; x < r.right - r.left - 2; x += 7)
        {
            bool nearHandle = false;
            // Columns within 5 pixels of any band's handle are skipped, since the handle is drawn
            // over the curve there. One band is looked up per section, so the graph must have at
            // least as many bands as sections are passed.
            for (int b = 0; b < int(sections.size()); ++b)
            {
                const COrvCtrlEqGraph::Band* band = graph.GetBand(b);
                nearHandle = nearHandle || std::abs(graph.XOfFrequency(band->frequency) - float(x)) < 5.0f;
            }
            const double expected = rowOf(x);
            // Columns whose expected row lies in the top 2 or bottom 3 rows are skipped, because
            // the curve is clipped at the graph's edges there.
            if (nearHandle || expected < 2.0 || expected > r.bottom - r.top - 3)
                continue;
            // Where the curve is steep, the line joining neighbouring columns spans several rows.
            // The allowance is the larger neighbour difference plus 2. For example, neighbours at
            // rows 40 and 46.5 around an expected 43 give a reach of 5.5.
            const double reach = std::max(std::fabs(rowOf(x - 1) - expected), std::fabs(rowOf(x + 1) - expected)) + 2.0;
            bool hit = false;
            for (int y = 0; y < r.bottom - r.top; ++y)
            {
                if (PixelAt(drawn, r.left + x, r.top + y) == PixelAt(back, r.left + x, r.top + y))
                    continue;
                // At least one drawn pixel in the column must lie within one row of the expected
                // row.
                hit = hit || std::fabs(y - expected) <= 1.0;
                // Every drawn pixel must lie within the reach, which catches a curve that is
                // shifted or has stray marks.
                EXPECT_LE(std::fabs(y - expected), reach) << "column " << x << " row " << y;
            }
            EXPECT_TRUE(hit) << "column " << x << ": nothing drawn within a pixel of row " << expected;
            ++checked;
        }
        // At least six columns must survive the skips, so the test cannot pass with no column
        // checked.
        EXPECT_GE(checked, 6);
    }
};

// ---- 4 Band EQ ---------------------------------------------------------------------------------

class EqPanel : public GraphPanelTest<CFx007ControlLayer, kEq>
{
protected:
    std::vector<FilterCoefs> EffectCoefs()
    {
        // The cast relies on SetUp having asserted that the current DSP is the EQ's. The four
        // display sections are the ones the curve is compared with.
        const EqDisplayCoefs c = static_cast<CFx007Dsp*>(Plugin().GetCurrentDsp())->GetDisplayCoefs();
        return {c.band[0], c.band[1], c.band[2], c.band[3]};
    }
    // A non-flat program: a low shelf cut, two peaks and a high shelf boost.
    void ShapeProgram()
    {
        // Gains in dB, stored as (g + 18) / 36 over a ±18 dB range. For example, -9 dB is stored
        // as 0.25 and 9 dB as 0.75.
        const float gains[4] = {-9.0f, 6.0f, -12.0f, 9.0f};
        for (int b = 0; b < 4; ++b)
            Plugin().setParameter(CFx007Dsp::kBand1Gain + 3 * b, (gains[b] + 18.0f) / 36.0f);
        Plugin().setParameter(CFx007Dsp::kBand3Q, 0.3f);
        // A type value of 1.0 selects a shelf for the two outer bands, which gives the low-shelf
        // cut and high-shelf boost.
        Plugin().setParameter(CFx007Dsp::kBand1Type, 1.0f);
        Plugin().setParameter(CFx007Dsp::kBand4Type, 1.0f);
    }
};

TEST_F(EqPanel, ControlsSitOnTheirRowsAndMoveTheSelectedBandsParameters)
{
    Open(kSkinMainLeft);
    // Each case gives the control, its row kind and index, and the parameter it drives with band 1
    // or with band 4 selected. -1 marks a control with no parameter. Knob 0 drives parameter 32
    // under either band, so it does not follow the selection.
    const struct
    {
        COrvControl* control;
        const char* kind;
        int index;
        int32_t band1, band4;  // parameter with band 1 / band 4 selected
    } cases[] = {
        {P().GetKnob(0), "knob", 0, 32, 32},
        {P().GetKnob(1), "knob", 1, 35, 44},
        {P().GetKnob(2), "knob", 2, 36, 45},
        {P().GetKnob(3), "knob", 3, 37, 46},
        {P().GetTypeSwitch(), "slsw", 0, 33, 34},
        {P().GetLed(0), "led ", 0, -1, -1},
        {P().GetLed(3), "led ", 3, -1, -1},
        {P().GetGraph(), "eqgr", 0, -1, -1},
    };
    // Band 1 is checked as the panel opens. Band 4 is checked after its LED is pressed and an idle
    // pass has retargeted the knobs.
    for (int selected : {0, 3})
    {
        if (selected == 3)
        {
            P().OnControlValueChanged(P().GetLed(3), kPress | 0);
            Idle();
        }
        for (const auto& c : cases)
            ExpectOnRow(P(), kFx007Rows, {c.control, c.kind, c.index, selected == 0 ? c.band1 : c.band4}, selected == 0,
                " band " + std::to_string(selected + 1));
    }
    // Only knobs 0 to 3 exist on this panel, so knob 4 maps to no parameter.
    EXPECT_EQ(P().GetControlParam(Tag("knob"), 4), -1);
    // The common knob maps to parameter 1 as on every panel.
    EXPECT_EQ(P().GetControlParam(Tag("cknb"), 0), 1) << "the common controls stay the base's";
}

TEST_F(EqPanel, EachSkinHasItsOwnBackground)
{
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        Open(skin);
        // Backgrounds are consecutive table entries starting at kFx007BackMainLeft. Comparing with
        // each earlier skin proves that no two skins share an image.
        EXPECT_EQ(P().GetBackBitmap(skin), m_table[kFx007BackMainLeft + skin]) << "skin " << skin;
        for (int32_t other = 0; other < skin; ++other)
            EXPECT_NE(P().GetBackBitmap(other), P().GetBackBitmap(skin)) << skin << " and " << other;
    }
}

TEST_F(EqPanel, KnobsRoundTripEveryPositionAndFreqIsLogarithmic)
{
    Open(kSkinMainLeft);
    // Bands 1 and 3 are each selected by an LED press and an idle pass, then every knob is
    // round-tripped for that band's parameters.
    for (int band : {0, 2})
    {
        P().OnControlValueChanged(P().GetLed(band), kPress | 0);
        Idle();
        for (int k = 0; k < CFx007ControlLayer::kNumKnobs; ++k)
            ExpectRoundTrips(
                P().GetKnob(k), ("band " + std::to_string(band + 1) + " knob " + std::to_string(k)).c_str());
    }
    // Position 500 of the Freq knob is the middle of the log axis: 632.46 Hz.
    Report(P().GetKnob(1), 500);
    // Band 3 is still selected from the loop. The frequency parameter is linear in Hz: (632.456 -
    // 20) / 19980 ≈ 0.03065. 632.456 Hz is the geometric mean of 20 Hz and 20 kHz, since
    // √(20·20000) ≈ 632.456.
    EXPECT_NEAR(Param(CFx007Dsp::kBand3Freq), (632.456f - 20.0f) / 19980.0f, 2e-6f);
    const struct
    {
        int knob;
        int32_t position;
        int32_t param;
        float value;
    } keys[] = {
        {0, 1200, CFx007Dsp::kTrim, 1.0f},
        {0, 600, CFx007Dsp::kTrim, 0.5f},
        {3, 900, CFx007Dsp::kBand3Gain, 0.5f},  // 0 dB
        {3, 0, CFx007Dsp::kBand3Gain, 0.0f},
        {1, 0, CFx007Dsp::kBand3Freq, 0.0f},
        {1, 1000, CFx007Dsp::kBand3Freq, 1.0f},
    };
    for (const auto& k : keys)
    {
        Report(P().GetKnob(k.knob), k.position);
        EXPECT_NEAR(Param(k.param), k.value, 1e-6f) << "knob " << k.knob << " at " << k.position;
    }
}

TEST_F(EqPanel, LedsSelectTheBandAndTheTypeSwitchFollowsIt)
{
    Open(kSkinMainLeft);
    // Band 1 is a shelf and band 4 is peaking, so the two enabled cases show different switch
    // positions.
    Plugin().setParameter(CFx007Dsp::kBand1Type, 1.0f);  // shelf
    Plugin().setParameter(CFx007Dsp::kBand4Type, 0.0f);  // peaking
    const struct
    {
        int led;
        bool enabled;
        int32_t position;  // 0 shelf (right), 1 peaking (left)
    } cases[] = {{1, false, 1}, {2, false, 1}, {3, true, 1}, {0, true, 0}};
    for (const auto& c : cases)
    {
        // The plain LED index is a release report, so no selection happens and no refresh is
        // queued.
        P().OnControlValueChanged(P().GetLed(c.led), c.led);  // a release selects nothing
        EXPECT_FALSE(P().IsRefreshPending());
        P().OnControlValueChanged(P().GetLed(c.led), kPress | 0);
        // Selection changes at the press. The switch, graph and LEDs catch up at the idle pass,
        // and exactly one LED ends lit.
        EXPECT_EQ(P().GetSelectedBand(), c.led);
        EXPECT_TRUE(P().IsRefreshPending()) << "the knobs follow at the next idle pass";
        Idle();
        EXPECT_EQ(P().GetGraph()->GetSelectedIndex(), c.led);
        EXPECT_EQ(P().GetTypeSwitch()->IsEnabled(), c.enabled) << "band " << c.led + 1;
        EXPECT_EQ(P().GetTypeSwitch()->GetValue(), c.position) << "band " << c.led + 1;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(P().GetLed(i)->GetValue(), i == c.led ? 1 : 0) << "band " << c.led + 1 << " LED " << i;
    }
    // The switch's upper... its left zone picks peaking: parameter 0.
    COrvControl* sw = P().GetTypeSwitch();
    const OrvRect r = sw->GetRect();
    // Band 1 is selected after the loop. A press one pixel from the left edge, at mid height, must
    // write peaking (0) for band 1.
    sw->OnLButtonDown(g_pOrvMouse, 1, (r.bottom - r.top) / 2, 0);
    sw->OnLButtonUp(g_pOrvMouse, 1, 1, 0);
    EXPECT_EQ(Param(CFx007Dsp::kBand1Type), 0.0f);
    EXPECT_STREQ(RowOf(kFx007Rows, "slsw", 0).states, "Peak|Shelf") << "the left word names the left position";
}

TEST_F(EqPanel, GraphChangesWriteTheBandsParameterPairAndSelectIt)
{
    Open(kSkinMainLeft);
    const struct
    {
        GraphChange change;
        int32_t params[2];
        float values[2];
        int32_t selected;
    } cases[] = {
        {{GraphChange::kFrequencyGain, 2, 1000.0f, 6.0f}, {41, 43}, {980.0f / 19980.0f, 24.0f / 36.0f}, 2},
        {{GraphChange::kFrequencyGain, 0, 20.0f, -18.0f}, {35, 37}, {0.0f, 0.0f}, 0},
        {{GraphChange::kQ, 3, 5.25f, 0.0f}, {45, -1}, {0.5f, 0.0f}, 3},
        {{GraphChange::kQ, 1, 0.5f, 0.0f}, {39, -1}, {0.0f, 0.0f}, 1},
    };
    for (const auto& c : cases)
    {
        GraphChange change = c.change;
        P().OnControlDataChanged(P().GetGraph(), &change);
        for (int i = 0; i < 2; ++i)
            if (c.params[i] >= 0)
            {
                // The graph's change writes the parameters directly. For example, band 3 at 1000
                // Hz and +6 dB gives (1000-20)/19980 and 24/36. Band 1 at 20 Hz and -18 dB gives 0
                // for both. A Q of 0.5 gives 0 and a Q of 5.25 gives 0.5.
                EXPECT_NEAR(Param(c.params[i]), c.values[i], 1e-6f)
                    << "band " << c.change.index << " param " << c.params[i];
            }
        // The dragged band becomes the selection at once. The idle pass lets the knobs follow
        // before the next case.
        EXPECT_EQ(P().GetSelectedBand(), c.selected);
        Idle();
    }
    // Index 4 lies past the four bands, so the change must write nothing.
    GraphChange outside{GraphChange::kFrequencyGain, 4, 1000.0f, 0.0f};
    const float before = Param(CFx007Dsp::kBand4Freq);
    P().OnControlDataChanged(P().GetGraph(), &outside);
    EXPECT_EQ(Param(CFx007Dsp::kBand4Freq), before) << "a band outside the four changes nothing";
}

TEST_F(EqPanel, HostChangesOfAnotherBandMoveTheGraphNotTheKnobs)
{
    Open(kSkinMainLeft);
    // Band 1 is selected as the panel opens, so the Freq knob shows band 1 and must ignore band
    // 3's change.
    const int32_t freqKnob = P().GetKnob(1)->GetValue();
    Plugin().setParameter(CFx007Dsp::kBand3Freq, 0.25f);
    P().OnParameterChanged(CFx007Dsp::kBand3Freq, Param(CFx007Dsp::kBand3Freq), false);
    EXPECT_EQ(P().GetKnob(1)->GetValue(), freqKnob);
    // The graph's band 3 moves to 20 + 0.25·19980 = 5015 Hz. Its section must match the effect's
    // bit for bit.
    EXPECT_NEAR(P().GetGraph()->GetBand(2)->frequency, 20.0f + 0.25f * 19980.0f, 0.01f);
    const FilterCoefs c = EffectCoefs()[2];
    EXPECT_EQ(std::memcmp(&P().GetGraph()->GetBand(2)->coefs, &c, sizeof c), 0) << "the band's new section";
}

TEST_F(EqPanel, HostChangesOfABandTypeMoveTheSwitchOnlyWhileThatBandIsSelected)
{
    Open(kSkinMainLeft);
    const struct
    {
        int band;  // selected
        int32_t param;
        float value;
        // Position 1 is peaking (left) and 0 is shelf (right). Both outer bands are reset to shelf
        // before each case, so only the case's own change can move the switch.
        int32_t position;  // 0 shelf (right), 1 peaking (left)
    } cases[] = {
        {1, CFx007Dsp::kBand1Type, 1.0f, 1},  // bands 2 and 3 keep the disabled switch at peaking
        {2, CFx007Dsp::kBand4Type, 1.0f, 1},
        {0, CFx007Dsp::kBand4Type, 0.0f, 0},  // another band's type leaves band 1's shelf shown
        {3, CFx007Dsp::kBand1Type, 0.0f, 0},
        {0, CFx007Dsp::kBand1Type, 0.0f, 1},
        {3, CFx007Dsp::kBand4Type, 0.0f, 1},
    };
    for (const auto& c : cases)
    {
        Plugin().setParameter(CFx007Dsp::kBand1Type, 1.0f);
        Plugin().setParameter(CFx007Dsp::kBand4Type, 1.0f);
        P().OnControlValueChanged(P().GetLed(c.band), kPress | 0);
        Idle();
        Plugin().setParameter(c.param, c.value);
        // The host change arrives outside an edit, with the flag false, as in the other
        // host-change tests.
        P().OnParameterChanged(c.param, c.value, false);
        EXPECT_EQ(P().GetTypeSwitch()->GetValue(), c.position) << "band " << c.band + 1 << " param " << c.param;
    }
}

TEST_F(EqPanel, TheCurveIsTheMagnitudeOfTheEffectsSectionsAndFollowsTheRate)
{
    // The program is shaped before Open so the panel is built over non-flat sections.
    ShapeProgram();
    Open(kSkinMainLeft);
    ExpectCurveOf(*P().GetGraph(), EffectCoefs(), kSkinMainLeft);

    // A new rate: the effect derives new sections, the panel takes them and the rate, and the
    // curve is drawn anew.
    const std::vector<FilterCoefs> before = EffectCoefs();
    // Setting the rate on the plug-in makes the effect derive new sections. The panel is told
    // separately, through OnSampleRateChanged, and is not reopened.
    Plugin().setSampleRate(22050.0f);
    const std::vector<FilterCoefs> after = EffectCoefs();
    // The assert confirms the effect's high shelf changed, so the second curve check compares
    // against different sections than the first.
    ASSERT_NE(std::memcmp(&before[3], &after[3], sizeof after[3]), 0) << "the high shelf moves with the rate";
    P().OnSampleRateChanged(22050.0f);
    EXPECT_FLOAT_EQ(P().GetGraph()->GetSampleRate(), 22050.0f);
    ExpectCurveOf(*P().GetGraph(), after, kSkinMainLeft);
}

// ZMod moves band 2's gain in the effect; the panel draws band 2 where its handle and knob stand,
// at the stored gain, so neither ZMod nor a change of another band moves band 2 in the curve.
TEST_F(EqPanel, TheCurveDrawsBand2AtItsStoredGainWhateverZModDoes)
{
    ShapeProgram();
    Open(kSkinMainLeft);
    COrvCtrlEqGraph& graph = *P().GetGraph();
    // Band 2's section and gain are kept before ZMod acts, as the values the graph must keep
    // drawing.
    const FilterCoefs stored = EffectCoefs()[1];
    const float storedGain = graph.GetBand(1)->gain;
    // A host change: the parameter is written to the plug-in and the panel is notified outside an
    // edit.
    const auto set = [&](int32_t param, float value)
    {
        Plugin().setParameter(param, value);
        P().OnParameterChanged(param, value, false);
    };
    set(ZModSourceParam(0), StepToValue(1, 13, 0));
    set(ZModAmountParam(0), 1.0f);
    set(ZModValueParam(0), 1.0f);
    ASSERT_NE(std::memcmp(&EffectCoefs()[1], &stored, sizeof stored), 0) << "ZMod moves band 2 in the effect";
    const struct
    {
        const char* what;
        int32_t param;
        float value;
    } changes[] = {
        {"a ZMod value", ZModValueParam(0), 0.9f},
        {"another band's gain", CFx007Dsp::kBand3Gain, 0.25f},
        {"another band's frequency", CFx007Dsp::kBand1Freq, 0.01f},
    };
    for (const auto& c : changes)
    {
        set(c.param, c.value);
        // After each change the graph's band 2 must keep the stored section bytes and the stored
        // gain.
        EXPECT_EQ(std::memcmp(&graph.GetBand(1)->coefs, &stored, sizeof stored), 0) << c.what;
        EXPECT_EQ(graph.GetBand(1)->gain, storedGain) << c.what;
    }
    // The expected curve is the effect's current sections, with band 2 replaced by its stored
    // section.
    std::vector<FilterCoefs> drawn = EffectCoefs();
    drawn[1] = stored;
    ExpectCurveOf(graph, drawn, kSkinMainLeft);
}

TEST_F(EqPanel, ScreenshotsOfEverySkin)
{
    ShapeProgram();
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        Open(skin);
        // Band 3 is selected, and the idle pass brings the knobs to it before each screenshot.
        P().OnControlValueChanged(P().GetLed(2), kPress | 0);
        Idle();
        Screenshot("4-band-eq", skin);
    }
}

// ---- OverDrive/Hi.Gain + Wah -------------------------------------------------------------------

class OverDrivePanel : public GraphPanelTest<CFx006ControlLayer, kOverDrive>
{
protected:
    std::vector<FilterCoefs> EffectCoefs()
    {
        auto* dsp = static_cast<CFx006Dsp*>(Plugin().GetCurrentDsp());
        // The three display sections, one per graph band, from the OverDrive DSP.
        return {dsp->GetEqDisplayCoefs(0), dsp->GetEqDisplayCoefs(1), dsp->GetEqDisplayCoefs(2)};
    }
};

TEST_F(OverDrivePanel, ControlsSitOnTheirRowsAndMapToTheirParameters)
{
    Open(kSkinMainLeft);
    // Each entry is the control, its row kind and index, and its parameter, or -1 for none.
    const PlacedControl cases[] = {
        {P().GetKnob(0), "knob", 0, 37},
        {P().GetKnob(1), "knob", 1, 36},
        {P().GetKnob(2), "knob", 2, 47},
        {P().GetAmtKnob(0), "akno", 0, 38},
        {P().GetAmtKnob(1), "akno", 1, 34},
        {P().GetDriveModeSwitch(), "slsw", 0, 35},
        {P().GetLed(0), "led ", 0, 32},
        {P().GetLed(1), "led ", 1, 48},
        {P().GetGraph(), "eqgr", 0, -1},
    };
    for (const auto& c : cases)
        ExpectOnRow(P(), kFx006Rows, c);
    // The skin's background is the table entry at kFx006BackMainLeft offset by the skin index.
    EXPECT_EQ(P().GetBackBitmap(kSkinZr77Right), m_table[kFx006BackMainLeft + kSkinZr77Right]);
}

TEST_F(OverDrivePanel, KnobsRoundTripEveryPositionWithTheirOwnSteps)
{
    Open(kSkinMainLeft);
    for (int k = 0; k < CFx006ControlLayer::kNumKnobs; ++k)
        ExpectRoundTrips(P().GetKnob(k), ("knob " + std::to_string(k)).c_str());
    for (int k = 0; k < CFx006ControlLayer::kNumAmtKnobs; ++k)
        ExpectRoundTrips(P().GetAmtKnob(k), ("amount knob " + std::to_string(k)).c_str());
    const struct
    {
        COrvControl* knob;
        int32_t position;
        int32_t param;
        float value;
    } keys[] = {
        {P().GetKnob(1), 990, CFx006Dsp::kDrive, 1.0f},
        {P().GetKnob(1), 495, CFx006Dsp::kDrive, 0.5f},
        {P().GetKnob(0), 900, CFx006Dsp::kPreLowCut, 0.5f},
        {P().GetAmtKnob(1), 500, CFx006Dsp::kSweepRange, 0.25f},  // sweep range -5
        {P().GetAmtKnob(1), 0, CFx006Dsp::kSweepRange, 0.5f},
        {P().GetAmtKnob(1), 1000, CFx006Dsp::kSweepRange, 0.0f},
    };
    for (const auto& k : keys)
    {
        Report(k.knob, k.position);
        EXPECT_NEAR(Param(k.param), k.value, 1e-6f) << "param " << k.param << " from " << k.position;
    }
    // Positive sweep ranges show the knob at its zero.
    P().OnParameterChanged(CFx006Dsp::kSweepRange, 0.8f, false);
    EXPECT_EQ(P().GetAmtKnob(1)->GetValue(), 0);
}

TEST_F(OverDrivePanel, DriveModeTopZoneIsOverdriveAndItsLabelSaysSo)
{
    Open(kSkinMainLeft);
    COrvControl* sw = P().GetDriveModeSwitch();
    const int height = sw->GetRect().bottom - sw->GetRect().top;
    const struct
    {
        int y;
        float param;
        int32_t shown;
    } cases[] = {{0, 0.0f, 1}, {height / 2 - 1, 0.0f, 1}, {height / 2, 1.0f, 0}, {height - 1, 1.0f, 0}};
    for (const auto& c : cases)
    {
        // The parameter starts at the opposite value, so each press has to change it to pass.
        Plugin().setParameter(CFx006Dsp::kDriveMode, 1.0f - c.param);
        P().OnParameterChanged(CFx006Dsp::kDriveMode, Param(CFx006Dsp::kDriveMode), false);
        sw->OnLButtonDown(g_pOrvMouse, 3, c.y, 0);
        sw->OnLButtonUp(g_pOrvMouse, 3, c.y, 0);
        EXPECT_EQ(Param(CFx006Dsp::kDriveMode), c.param) << "press at y " << c.y;
        P().OnParameterChanged(CFx006Dsp::kDriveMode, Param(CFx006Dsp::kDriveMode), false);
        EXPECT_EQ(sw->GetValue(), c.shown) << "press at y " << c.y;
    }
    char text[kDspTextSize] = {};
    Plugin().setParameter(CFx006Dsp::kDriveMode, 0.0f);
    // getParameterDisplay fills text with the mode's name for parameter value 0.
    Plugin().getParameterDisplay(CFx006Dsp::kDriveMode, text);
    EXPECT_STREQ(text, "Overdrive") << "parameter 0 is the upper position's mode";
    EXPECT_EQ(std::string(RowOf(kFx006Rows, "slsw", 0).states).rfind("O.Drive|", 0), 0u)
        << "the upper word names the upper position";
}

TEST_F(OverDrivePanel, LedsToggleOnThePressOnly)
{
    Open(kSkinMainLeft);
    for (int i = 0; i < 2; ++i)
    {
        const int32_t param = i == 0 ? CFx006Dsp::kWah : CFx006Dsp::kCabinet;
        const float start = Param(param);
        // The plain value 1 is a release report, so the parameter must stay put.
        P().OnControlValueChanged(P().GetLed(i), 1);
        EXPECT_EQ(Param(param), start) << "a release does nothing";
        // The press report carries the LED's current state. The parameter flips: a start of 0.5 or
        // above goes to 0, anything below goes to 1, and the LED shows the new state.
        Report(P().GetLed(i), kPress | P().GetLed(i)->GetValue());
        EXPECT_EQ(Param(param), start >= 0.5f ? 0.0f : 1.0f);
        EXPECT_EQ(P().GetLed(i)->GetValue(), start >= 0.5f ? 0 : 1);
    }
}

TEST_F(OverDrivePanel, GraphChangesWriteTheBandsParametersAndTheLowShelfHasNoQ)
{
    Open(kSkinMainLeft);
    const struct
    {
        GraphChange change;
        int32_t params[2];
        // Frequency is linear in Hz, so (10010-20)/19980 = 0.5. Gain spans ±18 dB, so 0 dB gives
        // 0.5 and 18 dB gives 1.0. A Q of 10 gives 1.0 and a Q of 0.5 gives 0.
        float values[2];
    } cases[] = {
        {{GraphChange::kFrequencyGain, 0, 10010.0f, 0.0f}, {39, 40}, {0.5f, 0.5f}},
        {{GraphChange::kFrequencyGain, 2, 20000.0f, 18.0f}, {44, 46}, {1.0f, 1.0f}},
        {{GraphChange::kQ, 1, 10.0f, 0.0f}, {42, -1}, {1.0f, 0.0f}},
        {{GraphChange::kQ, 2, 0.5f, 0.0f}, {45, -1}, {0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        GraphChange change = c.change;
        P().OnControlDataChanged(P().GetGraph(), &change);
        for (int i = 0; i < 2; ++i)
            if (c.params[i] >= 0)
            {
                EXPECT_NEAR(Param(c.params[i]), c.values[i], 1e-6f) << "band " << c.change.index;
            }
    }
    // Every parameter is snapshotted, so any write from the low shelf's Q drag shows up, not only
    // one expected index.
    std::vector<float> before;
    for (int32_t i = 0; i < kNumParams; ++i)
        before.push_back(Param(i));
    GraphChange lowQ{GraphChange::kQ, 0, 3.0f, 0.0f};
    P().OnControlDataChanged(P().GetGraph(), &lowQ);
    for (int32_t i = 0; i < kNumParams; ++i)
        EXPECT_EQ(Param(i), before[i]) << "a Q drag of the low shelf moved parameter " << i;
}

TEST_F(OverDrivePanel, AmountKnobsOpenTheirZModSlotsWithRings)
{
    Open(kSkinMainLeft);
    auto* editor = static_cast<CR4417FxVstEditor*>(Plugin().getEditor());
    ASSERT_NE(editor, nullptr);
    // A double-click on an amount knob returns true and leaves the ZMod request in the editor for
    // ZModAsked to read.
    EXPECT_TRUE(P().OnControlLButtonDblClk(P().GetAmtKnob(0), g_pOrvMouse, 5, 5, 0));
    EXPECT_EQ(ZModAsked(editor), (std::vector<int32_t>{176, 0, 24, 25, 26}));
    EXPECT_TRUE(P().OnControlLButtonDblClk(P().GetAmtKnob(1), g_pOrvMouse, 5, 5, 0));
    // A -1 entry marks a slot parameter with no knob of its own on the panel.
    EXPECT_EQ(ZModAsked(editor), (std::vector<int32_t>{80, 0, 20, -1, 22})) << "the sweep slot has no amount knob";
    EXPECT_TRUE(editor->m_bZModWanted);

    // The sweep ring: nothing while slot 1 has no source, else from the knob's zero to its
    // position, the modulation's share of it marked.
    const CR4417FxCtrlAmtKnob* sweep = P().GetAmtKnob(1);
    const struct
    {
        float source, range, zmod;
        int32_t rangeEnd, amountEnd;
    } cases[] = {{0.0f, 0.25f, 1.0f, 0, 0}, {0.5f, 0.25f, 1.0f, 500, 500}, {0.5f, 0.0f, 0.75f, 1000, 500},
        {0.5f, 0.9f, 1.0f, 0, 0}};
    for (const auto& c : cases)
    {
        Plugin().setParameter(ZModSourceParam(1), c.source);
        Plugin().setParameter(ZModValueParam(1), c.zmod);
        Plugin().setParameter(CFx006Dsp::kSweepRange, c.range);
        // The ring depends on all three values, so the panel is notified of each one.
        for (int32_t i : {ZModSourceParam(1), ZModValueParam(1), int32_t(CFx006Dsp::kSweepRange)})
            P().OnParameterChanged(i, Param(i), false);
        // Every case starts the range arc at 0, the knob's zero.
        EXPECT_EQ(sweep->GetArcEnd(COrvCtrlAmtKnob::kRangeStart), 0);
        EXPECT_EQ(sweep->GetArcEnd(COrvCtrlAmtKnob::kRangeEnd), c.rangeEnd) << c.source << " " << c.range;
        EXPECT_EQ(sweep->GetArcEnd(COrvCtrlAmtKnob::kAmountEnd), c.amountEnd) << c.source << " " << c.range;
    }
}

TEST_F(OverDrivePanel, HoveringABandHandleShowsItsFrequencyAndGainOrWithAltItsQ)
{
    Open(kSkinMainLeft);
    COrvCtrlEqGraph* graph = P().GetGraph();
    const struct
    {
        int band;
        ModifierKeys modifiers;
        const char* name;
    } cases[] = {
        {0, 0, "Band 1 Freq/Gain"},
        {0, kModifierAlt, "Band 1 Freq/Gain"},  // the low shelf has no Q
        {2, 0, "Band 3 Freq/Gain"},
        {1, kModifierAlt, "Mid 1 Q"},
    };
    for (const auto& c : cases)
    {
        const COrvCtrlEqGraph::Band* band = graph->GetBand(c.band);
        // The handle's pixel comes from the band's own frequency and gain. FindBandAt must report
        // that band before the hover is tested.
        const int x = int(graph->XOfFrequency(band->frequency)), y = int(graph->YOfGain(band->gain));
        ASSERT_EQ(graph->FindBandAt(x, y), c.band);
        // Hovering is not consumed, so the call returns false.
        EXPECT_FALSE(P().OnControlMouseMove(graph, g_pOrvMouse, x, y, c.modifiers));
        const std::string help = HelpOf(P());
        // The name is the text before the first '|', with trailing spaces trimmed.
        std::string name = help.substr(0, help.find('|'));
        name.erase(name.find_last_not_of(' ') + 1);
        EXPECT_EQ(name, c.name) << help;
    }
    // Off every handle the program texts come back.
    P().OnControlMouseMove(graph, g_pOrvMouse, 1, graph->GetRect().bottom - graph->GetRect().top - 1, 0);
    EXPECT_EQ(P().GetHoveredParam(), -1);
}

TEST_F(OverDrivePanel, TheCurveIsTheMagnitudeOfTheEffectsBandsAtItsRate)
{
    // The rate is set before Open, so the panel is built at 96 kHz. It is later moved to 32 kHz
    // without reopening.
    Plugin().setSampleRate(96000.0f);
    Open(kSkinVndx4Left);
    ExpectCurveOf(*P().GetGraph(), EffectCoefs(), kSkinVndx4Left);
    Plugin().setSampleRate(32000.0f);
    P().OnSampleRateChanged(32000.0f);
    ExpectCurveOf(*P().GetGraph(), EffectCoefs(), kSkinVndx4Left);
}

TEST_F(OverDrivePanel, ScreenshotsOfEverySkin)
{
    // Wah on, some drive and a sweep range with a ZMod source on slot 1, so the sweep ring and
    // curve show in every screenshot.
    Plugin().setParameter(CFx006Dsp::kWah, 1.0f);
    Plugin().setParameter(CFx006Dsp::kDrive, 0.7f);
    Plugin().setParameter(CFx006Dsp::kSweepRange, 0.2f);
    Plugin().setParameter(ZModSourceParam(1), 0.3f);
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        Open(skin);
        Screenshot("overdrive-wah", skin);
    }
}

// ---- Multitap Chorus/Delay ---------------------------------------------------------------------

class MultitapPanel : public GraphPanelTest<CFx018ControlLayer, kMultitap>
{
};

TEST_F(MultitapPanel, ControlsSitOnTheirRowsAndMoveTheSelectedTapsParameters)
{
    Open(kSkinMainLeft);
    const struct
    {
        COrvControl* control;
        const char* kind;
        int index;
        // Parameters of tap 1 and tap 3 lie eight apart, consecutive taps four apart. Knob 4 (32)
        // and the feedback knob (49) drive the same parameter for every tap.
        int32_t tap1, tap3;
    } cases[] = {
        {P().GetKnob(0), "knob", 0, 34, 42},
        {P().GetKnob(1), "knob", 1, 33, 41},
        {P().GetKnob(2), "knob", 2, 36, 44},
        {P().GetKnob(3), "knob", 3, 35, 43},
        {P().GetKnob(4), "knob", 4, 32, 32},
        {P().GetFeedbackKnob(), "akno", 0, 49, 49},
        {P().GetLed(0), "led ", 0, -1, -1},
        {P().GetLed(3), "led ", 3, -1, -1},
        {P().GetTapView(), "mtap", 0, -1, -1},
    };
    for (int tap : {0, 2})
    {
        // The false argument is passed for every selection here. Each tap's mapping is then
        // checked.
        P().SelectTap(tap, false);
        for (const auto& c : cases)
            ExpectOnRow(P(), kFx018Rows, {c.control, c.kind, c.index, tap == 0 ? c.tap1 : c.tap3}, tap == 0);
    }
    EXPECT_EQ(P().GetBackBitmap(kSkinVndx4Right), m_table[kFx018BackMainLeft + kSkinVndx4Right]);
}

TEST_F(MultitapPanel, KnobsRoundTripEveryPosition)
{
    Open(kSkinMainLeft);
    P().SelectTap(1, false);
    for (int k = 0; k < CFx018ControlLayer::kNumKnobs; ++k)
        ExpectRoundTrips(P().GetKnob(k), ("knob " + std::to_string(k)).c_str());
    ExpectRoundTrips(P().GetFeedbackKnob(), "feedback");
    // Tap 2 is selected. The delay knob has 1401 positions, so position 700 gives 0.5 in tap 2's
    // delay time, four above tap 1's.
    Report(P().GetKnob(1), 700);
    EXPECT_NEAR(Param(CFx018Dsp::kTap1DelayTime + 4), 0.5f, 1e-6f) << "tap 2's delay time";
}

TEST_F(MultitapPanel, LedsSelectATapForTheKnobsAndTheView)
{
    const float depth3 = 0.2f, delay3 = 0.4f, pan3 = 0.9f, level3 = 0.6f;
    // Tap 3's depth, delay, pan and level are set before Open to values the knobs must show once
    // tap 3 is selected.
    Plugin().setParameter(42, depth3);
    Plugin().setParameter(41, delay3);
    Plugin().setParameter(44, pan3);
    Plugin().setParameter(43, level3);
    Open(kSkinMainLeft);
    P().OnControlValueChanged(P().GetLed(2), 2);
    // The plain LED index is a release report, so tap 1 (index 0) stays selected.
    EXPECT_EQ(P().GetSelectedTap(), 0) << "a release selects nothing";
    P().OnControlValueChanged(P().GetLed(2), kPress | 0);
    EXPECT_EQ(P().GetSelectedTap(), 2);
    EXPECT_EQ(P().GetTapView()->GetSelectedIndex(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(P().GetLed(i)->GetValue(), i == 2 ? 1 : 0) << "LED " << i;
    // The view and LEDs follow the press at once. The knobs wait for the refresh at the idle pass.
    ASSERT_TRUE(P().IsRefreshPending());
    Idle();
    // Each knob shows its parameter as a step over its own count: depth 1501, delay 1401, pan
    // 1201, level 1501.
    EXPECT_EQ(P().GetKnob(0)->GetValue(), ValueToStep(depth3, 1501, 0));
    EXPECT_EQ(P().GetKnob(1)->GetValue(), ValueToStep(delay3, 1401, 0));
    EXPECT_EQ(P().GetKnob(2)->GetValue(), ValueToStep(pan3, 1201, 0));
    EXPECT_EQ(P().GetKnob(3)->GetValue(), ValueToStep(level3, 1501, 0));

    // A host change of tap 2's delay moves its point, not the Delay Time knob of tap 3.
    const int32_t knob = P().GetKnob(1)->GetValue();
    // Parameter 37 is tap 2's delay time. The view's level coordinate carries it, so the view's
    // tap 2 moves while tap 3's knob stays put.
    Plugin().setParameter(37, 0.75f);
    P().OnParameterChanged(37, Param(37), false);
    EXPECT_EQ(P().GetKnob(1)->GetValue(), knob);
    EXPECT_FLOAT_EQ(P().GetTapView()->GetTap(1)->level, 0.75f);
}

TEST_F(MultitapPanel, ViewChangesWritePanAndDelayOfTheTapAndSelectIt)
{
    Open(kSkinMainLeft);
    const struct
    {
        GraphChange change;
        int32_t pan, delay;
    } cases[] = {
        {{GraphChange::kPanLevel, 1, 0.25f, 0.75f}, 40, 37},
        {{GraphChange::kPanLevel, 3, 1.0f, 0.0f}, 48, 45},
        {{GraphChange::kPanLevel, 0, 0.0f, 1.0f}, 36, 33},
    };
    for (const auto& c : cases)
    {
        GraphChange change = c.change;
        P().OnControlDataChanged(P().GetTapView(), &change);
        EXPECT_EQ(P().GetSelectedTap(), c.change.index);
        EXPECT_NEAR(Param(c.pan), c.change.value1, 1e-6f) << "tap " << c.change.index;
        EXPECT_NEAR(Param(c.delay), c.change.value2, 1e-6f) << "tap " << c.change.index;
    }
}

TEST_F(MultitapPanel, FeedbackKnobOpensItsZModSlotAndCtrlClickReverts)
{
    Open(kSkinMainLeft);
    auto* editor = static_cast<CR4417FxVstEditor*>(Plugin().getEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(P().OnControlLButtonDblClk(P().GetFeedbackKnob(), g_pOrvMouse, 5, 5, 0));
    EXPECT_EQ(ZModAsked(editor), (std::vector<int32_t>{244, 0, 16, 17, 18}));

    // Back to the value the program holds in store, not to the one shown before.
    const float stored = Plugin().GetParameter(Plugin().getProgram(), CFx018Dsp::kFeedback);
    // The knob is driven to the far end from the stored value: 0 if the stored value is above 0.5,
    // else 1000. The assert confirms the current value now differs.
    Report(P().GetFeedbackKnob(), stored > 0.5f ? 0 : 1000);
    ASSERT_NE(Param(CFx018Dsp::kFeedback), stored);
    // A Ctrl+click on the knob is consumed and writes the stored value back.
    EXPECT_TRUE(P().OnControlLButtonDown(P().GetFeedbackKnob(), g_pOrvMouse, 5, 5, kModifierCtrl));
    EXPECT_EQ(Param(CFx018Dsp::kFeedback), stored);
    // A Ctrl+click on an LED is consumed too, yet tap 1 (index 0) stays selected.
    EXPECT_TRUE(P().OnControlLButtonDown(P().GetLed(1), g_pOrvMouse, 1, 1, kModifierCtrl)) << "consumed";
    EXPECT_EQ(P().GetSelectedTap(), 0) << "a Ctrl+click selects no tap";

    // With the ZMod source Off the ring collapses onto the value.
    Plugin().setParameter(ZModSourceParam(0), 0.0f);
    P().OnParameterChanged(ZModSourceParam(0), 0.0f, false);
    const CR4417FxCtrlAmtKnob* knob = P().GetFeedbackKnob();
    // With no ZMod source, all four arc ends equal the feedback value as a step over 1001
    // positions.
    const int32_t value = ValueToStep(Param(CFx018Dsp::kFeedback), 1001, 0);
    for (auto end : {COrvCtrlAmtKnob::kRangeStart, COrvCtrlAmtKnob::kRangeEnd, COrvCtrlAmtKnob::kAmountStart,
             COrvCtrlAmtKnob::kAmountEnd})
        EXPECT_EQ(knob->GetArcEnd(end), value) << "arc end " << end;
}

TEST_F(MultitapPanel, HoveringATapShowsItsDelayAndPan)
{
    Open(kSkinMainLeft);
    COrvCtrlMTap* view = P().GetTapView();
    const COrvCtrlMTap::Tap* tap = view->GetTap(1);
    float x = 0.0f, y = 0.0f;
    // PositionOf maps the tap's pan and level to view pixels. Rounding gives the pixel FindTapAt
    // must map back to tap 2.
    view->PositionOf(tap->pan, tap->level, x, y);
    ASSERT_EQ(view->FindTapAt(int(std::lround(x)), int(std::lround(y))), 1);
    P().OnControlMouseMove(view, g_pOrvMouse, int(std::lround(x)), int(std::lround(y)), 0);
    char delay[kDspTextSize] = {}, pan[kDspTextSize] = {};
    Plugin().getParameterDisplay(37, delay);
    Plugin().getParameterDisplay(40, pan);
    const std::string help = HelpOf(P());
    // The name must begin with the 16 characters "Tap2 Delay / Pan". The value must hold tap 2's
    // delay text followed by "ms / ", and its pan text.
    EXPECT_EQ(help.substr(0, help.find('|')).substr(0, 16), "Tap2 Delay / Pan") << help;
    EXPECT_NE(help.find(std::string(delay) + "ms / "), std::string::npos) << help;
    EXPECT_NE(help.find(pan), std::string::npos) << help;
    // Pixel (0, 0) lies off every tap, so the hovered parameter goes back to -1.
    P().OnControlMouseMove(view, g_pOrvMouse, 0, 0, 0);
    EXPECT_EQ(P().GetHoveredParam(), -1) << "off the taps the help ends";
}

TEST_F(MultitapPanel, ScreenshotsOfEverySkin)
{
    // Parameters 40 and 41 are set before each Open, and tap 2 is selected, so every skin shows
    // the same state.
    Plugin().setParameter(40, 0.2f);
    Plugin().setParameter(41, 0.9f);
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        Open(skin);
        P().OnControlValueChanged(P().GetLed(1), kPress | 0);
        Idle();
        Screenshot("multitap", skin);
    }
}

// ---- Real drags through the editor window --------------------------------------------------------

// The editor in a host window, its images from the plug-in library as in a host; mouse messages
// go to the editor's window as the system delivers them.
class GraphDragTest : public RecordedEditorFixture
{
protected:
    template <class Panel>
    Panel* Open(int32_t type)
    {
        // The effect type is selected before the editor opens, so the editor builds that effect's
        // panel.
        m_plugin->setParameter(15, StepToValue(type, kNumEffectTypes, 0));
        EXPECT_TRUE(m_editor->open(m_host));
        // The pass brings the freshly opened editor up to date. TakeHostCalls then discards calls
        // made while opening, so later checks hear only the drag.
        Pass();
        EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(type));
        nuvq_test::TakeHostCalls();
        // The cast matches the panel only when the panel-code check above holds.
        return static_cast<Panel*>(m_editor->GetControlLayer());
    }
    // Press at (x, y) of the window, move a pixel at a time by (dx, dy), release.
    void Drag(int x, int y, int dx, int dy)
    {
        HWND window = m_editor->GetHandle();
        ASSERT_NE(window, nullptr);
        // SendMessageA delivers each message synchronously to the editor's window. Coordinates are
        // relative to the window.
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        // The pointer moves one pixel per step along the longer axis. For example, dx = 12 and dy
        // = -10 give 12 moves, step i at (x + i, y - 10·i/12) in integer division. A zero drag
        // sends only press and release at the same point.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int i = 1; i <= steps; ++i)
            SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx * i / steps, y + dy * i / steps));
        // The release carries no MK_LBUTTON and lands on the end point. PumpMessages then handles
        // anything posted during the drag.
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
        PumpMessages();
    }
    // One beginEdit before the first automate and one endEdit after the last, for each of the
    // parameters, and nothing else heard.
    void ExpectOneGesture(std::initializer_list<int32_t> params)
    {
        const std::vector<nuvq_test::HostCall> calls = nuvq_test::TakeHostCalls();
        for (int32_t p : params)
            EXPECT_EQ(nuvq_test::GestureOf(calls, p), "BAE") << "parameter " << p;
        // Any recorded call on a parameter outside the list fails.
        for (const nuvq_test::HostCall& c : calls)
            EXPECT_TRUE(std::find(params.begin(), params.end(), c.index) != params.end())
                << "parameter " << c.index << " was not dragged";
    }
};

TEST_F(GraphDragTest, DraggingAnEqBandHandleMovesItsFrequencyAndGain)
{
    CFx007ControlLayer* panel = Open<CFx007ControlLayer>(kEq);
    ASSERT_NE(panel, nullptr);
    COrvCtrlEqGraph* graph = panel->GetGraph();
    const COrvCtrlEqGraph::Band* band = graph->GetBand(1);
    // The handle's float position is kept. The expected values below move it by exactly the
    // pointer's 12 pixels right and 10 up, so the check covers the handle keeping its offset from
    // the press point.
    const float fx = graph->XOfFrequency(band->frequency), fy = graph->YOfGain(band->gain);
    const int hx = int(fx), hy = int(fy);
    Drag(graph->GetRect().left + hx, graph->GetRect().top + hy, 12, -10);
    // The handle moves by the pointer's way from where it stood.
    EXPECT_NEAR(
        m_plugin->getParameter(CFx007Dsp::kBand2Freq), (graph->FrequencyAtX(fx + 12.0f) - 20.0f) / 19980.0f, 1e-5f);
    // Gain is stored as (g + 18) / 36, the same ±18 dB mapping as the program's gains.
    EXPECT_NEAR(m_plugin->getParameter(CFx007Dsp::kBand2Gain), (graph->GainAtY(fy - 10.0f) + 18.0f) / 36.0f, 1e-5f);
    ExpectOneGesture({CFx007Dsp::kBand2Freq, CFx007Dsp::kBand2Gain});
    EXPECT_EQ(panel->GetSelectedBand(), 1);
    Pass();
    // The Freq knob shows the log-normalised frequency between log10(20) and log10(20000) over
    // 1001 steps, set only after the pass.
    EXPECT_EQ(panel->GetKnob(1)->GetValue(),
        ValueToStep(
            NormalizeRange(std::log10(graph->FrequencyAtX(fx + 12.0f)), std::log10(20.0f), std::log10(20000.0f)), 1001,
            0))
        << "the band's Freq knob follows after the idle pass";
}

TEST_F(GraphDragTest, DraggingATapMovesItsPanAndDelayTime)
{
    CFx018ControlLayer* panel = Open<CFx018ControlLayer>(kMultitap);
    ASSERT_NE(panel, nullptr);
    COrvCtrlMTap* view = panel->GetTapView();
    const COrvCtrlMTap::Tap* tap = view->GetTap(2);
    float x = 0.0f, y = 0.0f;
    view->PositionOf(tap->pan, tap->level, x, y);
    const int px = int(std::lround(x)), py = int(std::lround(y));
    Drag(view->GetRect().left + px, view->GetRect().top + py, -9, -6);
    float pan = 0.0f, level = 0.0f;
    // PanLevelAt maps the moved float position back to pan and level. Level is written to the
    // tap's delay time, and tap 3's parameters lie eight above tap 1's.
    view->PanLevelAt(x - 9.0f, y - 6.0f, pan, level);
    EXPECT_NEAR(m_plugin->getParameter(CFx018Dsp::kTap1Pan + 8), pan, 1e-5f);
    EXPECT_NEAR(m_plugin->getParameter(CFx018Dsp::kTap1DelayTime + 8), level, 1e-5f);
    ExpectOneGesture({CFx018Dsp::kTap1Pan + 8, CFx018Dsp::kTap1DelayTime + 8});
    EXPECT_EQ(panel->GetSelectedTap(), 2);
    Pass();
    // Knob 2 is the Pan knob, with 1201 steps.
    EXPECT_EQ(panel->GetKnob(2)->GetValue(), ValueToStep(pan, 1201, 0)) << "tap 3's Pan knob after the idle pass";
}

// A press on a handle picks it: the EQ's band and the Multitap's tap are selected, and no
// parameter moves and the host hears nothing, on the handle and beside it.
TEST_F(GraphDragTest, APressOnAHandleSelectsItAndChangesNothing)
{
    const struct
    {
        int32_t type;
        int handle;
    } cases[] = {{kEq, 2}, {kEq, 3}, {kOverDrive, 1}, {kMultitap, 2}, {kMultitap, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " handle " + std::to_string(c.handle));
        COrvControl* graph = nullptr;
        int x = 0, y = 0;
        // Each case opens the editor fresh for its effect and finds the handle's pixel, from pan
        // and level for a tap, or from frequency and gain for a band.
        if (c.type == kMultitap)
        {
            COrvCtrlMTap* view = Open<CFx018ControlLayer>(c.type)->GetTapView();
            float fx = 0.0f, fy = 0.0f;
            view->PositionOf(view->GetTap(c.handle)->pan, view->GetTap(c.handle)->level, fx, fy);
            graph = view;
            x = int(std::lround(fx));
            y = int(std::lround(fy));
        }
        else
        {
            COrvCtrlEqGraph* eq = c.type == kEq ? Open<CFx007ControlLayer>(c.type)->GetGraph()
                                                : Open<CFx006ControlLayer>(c.type)->GetGraph();
            graph = eq;
            x = int(eq->XOfFrequency(eq->GetBand(c.handle)->frequency));
            y = int(eq->YOfGain(eq->GetBand(c.handle)->gain));
        }
        std::vector<float> before;
        for (int32_t i = 0; i < kNumParams; ++i)
            before.push_back(m_plugin->getParameter(i));
        // Press and release with no move, first on the handle and then 2 pixels right and up from
        // it. Neither may write a parameter or reach the host.
        for (int off : {0, 2})
            Drag(graph->GetRect().left + x + off, graph->GetRect().top + y - off, 0, 0);
        for (int32_t i = 0; i < kNumParams; ++i)
            EXPECT_EQ(m_plugin->getParameter(i), before[i]) << "parameter " << i;
        EXPECT_TRUE(nuvq_test::TakeHostCalls().empty());
        // The selection is read after the pass, from the editor's current control layer.
        Pass();
        if (c.type == kEq)
        {
            EXPECT_EQ(static_cast<CFx007ControlLayer*>(m_editor->GetControlLayer())->GetSelectedBand(), c.handle);
        }
        if (c.type == kMultitap)
        {
            EXPECT_EQ(static_cast<CFx018ControlLayer*>(m_editor->GetControlLayer())->GetSelectedTap(), c.handle);
        }
        // Closing the editor lets the next case's Open build a fresh panel for its own effect.
        m_editor->close();
    }
}

// After a drag the help shows the values the drag wrote last, on every graph panel.
TEST_F(GraphDragTest, TheHelpAfterADragShowsTheValuesJustWritten)
{
    const struct
    {
        int32_t type;
        int32_t shown;  // the parameter whose text the help must hold
    } cases[] = {{kEq, CFx007Dsp::kBand2Freq}, {kOverDrive, CFx006Dsp::kMid1Cutoff},
        {kMultitap, CFx018Dsp::kTap1DelayTime + CFx018Dsp::kTapRows}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        CR4417FxControlLayer* panel = nullptr;
        COrvControl* graph = nullptr;
        int x = 0, y = 0;
        if (c.type == kMultitap)
        {
            auto* multitap = Open<CFx018ControlLayer>(c.type);
            COrvCtrlMTap* view = multitap->GetTapView();
            float fx = 0.0f, fy = 0.0f;
            view->PositionOf(view->GetTap(1)->pan, view->GetTap(1)->level, fx, fy);
            panel = multitap;
            graph = view;
            x = int(std::lround(fx));
            y = int(std::lround(fy));
        }
        else
        {
            COrvCtrlEqGraph* eq = nullptr;
            if (c.type == kEq)
                panel = Open<CFx007ControlLayer>(c.type), eq = static_cast<CFx007ControlLayer*>(panel)->GetGraph();
            else
                panel = Open<CFx006ControlLayer>(c.type), eq = static_cast<CFx006ControlLayer*>(panel)->GetGraph();
            graph = eq;
            x = int(eq->XOfFrequency(eq->GetBand(1)->frequency));
            y = int(eq->YOfGain(eq->GetBand(1)->gain));
        }
        const float before = m_plugin->getParameter(c.shown);
        // Band 2 or tap 2 is dragged 6 pixels left and up. The assert confirms the drag changed
        // the shown parameter.
        Drag(graph->GetRect().left + x, graph->GetRect().top + y, -6, -6);
        ASSERT_NE(m_plugin->getParameter(c.shown), before) << "the drag moved the parameter";
        char text[kDspTextSize] = {};
        m_plugin->getParameterDisplay(c.shown, text);
        std::string shown = text;
        // The display text is trimmed at both ends before it is searched for in the help.
        shown.erase(0, shown.find_first_not_of(' '));
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_NE(HelpOf(*panel).find(shown), std::string::npos) << HelpOf(*panel) << " lacks " << shown;
        m_editor->close();
    }
}

TEST_F(GraphDragTest, AHostRateChangeReachesTheOverDriveGraphAtTheNextIdlePass)
{
    CFx006ControlLayer* panel = Open<CFx006ControlLayer>(kOverDrive);
    ASSERT_NE(panel, nullptr);
    // The panel was built at 48 kHz, the fixture's rate.
    ASSERT_FLOAT_EQ(panel->GetGraph()->GetSampleRate(), 48000.0f) << "the rate in force when the panel was built";
    // Only the plug-in is told of the new rate. The graph must pick it up during the pass.
    m_plugin->setSampleRate(88200.0f);
    Pass();
    EXPECT_FLOAT_EQ(panel->GetGraph()->GetSampleRate(), 88200.0f);
    // After the pass the graph's band 3 holds the section the effect derived for 88.2 kHz, bit for
    // bit.
    const FilterCoefs c = static_cast<CFx006Dsp*>(m_plugin->GetCurrentDsp())->GetEqDisplayCoefs(2);
    EXPECT_EQ(std::memcmp(&panel->GetGraph()->GetBand(2)->coefs, &c, sizeof c), 0)
        << "the sections derived for the new rate";
}

}  // namespace

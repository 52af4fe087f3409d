// Each layout table holds the controls its layer builds, counted by kind, and each control of a
// kind has its own index from 0 up: the layers find their controls by kind and index, so a row
// lost, doubled, given a kind of another table or a repeated index shows here by table and kind.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "editor/skins/PanelLayouts.h"

namespace
{

using namespace nuvq::skins;

struct KindCount
{
    uint32_t kind;
    int count;
};

struct LayoutCase
{
    const char* name;
    LayoutRef table;
    std::initializer_list<KindCount> controls;  // every kind of control the table holds
};

// "akno 1, knob 5" and the like, kinds in order, for a message that names what differs.
std::string Describe(const std::map<std::string, int>& counts)
{
    std::string text;
    for (const auto& [kind, count] : counts)
        text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    return text;
}

const LayoutCase kLayouts[] = {
    {"standard controls", Rows(kCommonRows),
        {{kTagDryWet, 1}, {kTagGainFader, 2}, {kTagBypass, 1}, {kTagMeter, 4}, {kTagProgramText, kNumProgramTexts},
            {kTagLogo, 1}}},
    {"No Effect", Rows(kFx000Rows), {}},
    {"Dyna Compressor", Rows(kFx002Rows), {{kTagKnob, 5}, {kTagAmtKnob, 1}, {kTagLed, 1}}},
    {"OverDrive + Wah", Rows(kFx006Rows),
        {{kTagKnob, 3}, {kTagAmtKnob, 2}, {kTagSlideSwitch, 1}, {kTagLed, 2}, {kTagEqGraph, 1}}},
    {"4 Band EQ", Rows(kFx007Rows), {{kTagKnob, 4}, {kTagSlideSwitch, 1}, {kTagLed, 4}, {kTagEqGraph, 1}}},
    {"Exciter/Enhancer", Rows(kFx011Rows), {{kTagKnob, 5}, {kTagAmtKnob, 3}}},
    {"Talking Modulator", Rows(kFx013Rows),
        {{kTagKnob, 5}, {kTagAmtKnob, 2}, {kTagSlideSwitch, 1}, {kTagLed, 1}, {kTagLcd, 1}}},
    {"Decimator", Rows(kFx014Rows), {{kTagKnob, 2}, {kTagAmtKnob, 4}, {kTagLed, 1}}},
    {"Multitap", Rows(kFx018Rows), {{kTagKnob, 5}, {kTagAmtKnob, 1}, {kTagLed, 4}, {kTagTapView, 1}}},
    {"Flanger", Rows(kFx020Rows), {{kTagKnob, 6}, {kTagAmtKnob, 1}, {kTagSlideSwitch, 1}, {kTagLed, 1}, {kTagLcd, 1}}},
    {"Phaser", Rows(kFx023Rows), {{kTagKnob, 5}, {kTagAmtKnob, 2}, {kTagSlideSwitch, 1}, {kTagLed, 1}, {kTagLcd, 1}}},
    {"Stereo/Cross Delay", Rows(kFx044Rows),
        {{kTagKnob, 5}, {kTagAmtKnob, 3}, {kTagSlideSwitch, 1}, {kTagLed, 1}, {kTagLcd, 1}}},
    {"LCR Delay", Rows(kFx049Rows), {{kTagKnob, 6}, {kTagAmtKnob, 2}, {kTagLcd, 6}}},
    {"Reverbs", Rows(kFx052Rows), {{kTagKnob, 7}}},
    {"Multi Band Limiter", Rows(kFx091Rows), {{kTagKnob, 7}, {kTagAmtKnob, 1}}},
    {"Ensemble", Rows(kFx999Rows), {{kTagKnob, 2}, {kTagAmtKnob, 1}}},
    {"Compressor", Rows(kFx200Rows), {{kTagKnob, 8}, {kTagLed, 3}, {kTagSwitch, 3}}},
    {"Mastering Limiter", Rows(kFx201Rows), {{kTagKnob, 3}}},
    {"ZMod layer", Rows(kZModRows), {{kTagKnob, 1}, {kTagSourceLcd, 1}, {kTagButton, 1}}},
    {"global settings", Rows(kGlobalRows), {{kTagSettingsButton, 9}, {kTagEditText, 4}}},
    {"program list", Rows(kProgListRows), {{kTagButton, 9}, {kTagScrollBar, 1}}},
    {"About layer", Rows(kAboutRows), {}},
};

TEST(PanelLayouts, EveryTableHoldsItsControlsByKindEachIndexOnce)
{
    for (const LayoutCase& c : kLayouts)
    {
        SCOPED_TRACE(c.name);
        std::map<std::string, int> expected;
        for (const KindCount& k : c.controls)
            expected[NameOfTag(k.kind).text] = k.count;
        std::map<std::string, int> counted;
        std::map<std::string, std::set<int>> indices;
        for (int32_t i = 0; i < c.table.count; ++i)
        {
            const ControlRow& row = c.table.rows[i];
            if (!row.IsControl())
                continue;
            const std::string kind = NameOfTag(row.kind).text;
            ++counted[kind];
            EXPECT_TRUE(indices[kind].insert(row.index).second) << kind << " " << int{row.index} << " twice";
        }
        EXPECT_EQ(Describe(counted), Describe(expected));
        // Indices 0..n-1: a layer that builds n of a kind finds each of them.
        for (const auto& [kind, taken] : indices)
        {
            EXPECT_EQ(*taken.begin(), 0) << kind;
            EXPECT_EQ(*taken.rbegin(), static_cast<int>(taken.size()) - 1) << kind;
        }
    }
}

// The counts above cover every background's table: a new panel or pop-up comes with its counts.
TEST(PanelLayouts, EveryLayerTableIsCounted)
{
    for (const PanelLayout& panel : kPanels)
    {
        bool counted = false;
        for (const LayoutCase& c : kLayouts)
            counted = counted || c.table.rows == panel.own.rows;
        EXPECT_TRUE(counted) << "the table of background " << panel.firstBackground;
    }
}

}  // namespace

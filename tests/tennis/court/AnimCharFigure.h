// A character file for the model, bone and head tests: "Fig" and "Fig2" on a
// small figure whose every bone has a frame at a known place, and "Bare" on a
// model without a skeleton; two body sequences and one facial one.
#pragma once

#include "AnimChar.h"
#include "CharFixture.h"
#include "FakeCharFileServices.h"

#include <gtest/gtest.h>

namespace figtest {

// Bone places relative to the root bone (which stands at the figure's origin).
inline const std::vector<chartest::FigureBone> &FigureBones()
{
    static const std::vector<chartest::FigureBone> bones = {
        {1000, {0.0f, 0.0f, 0.0f}},  {1001, {0.0f, 1.7f, 0.0f}},  {1004, {-0.3f, 1.0f, 0.0f}},
        {1005, {0.3f, 1.0f, 0.0f}},  {1024, {0.0f, 0.5f, 0.0f}},  {1040, {0.0f, 1.5f, 0.0f}},
        {1045, {0.0f, 1.0f, 0.0f}},  {1058, {0.5f, 1.0f, 0.0f}},  {1061, {0.5f, 1.0f, 1.0f}},
        // The chest bone's up vector points the way the body faces (+z).
        {1078, {0.0f, 0.2f, 0.0f}},  {1095, {0.0f, 1.3f, 0.0f}, 90.0f},
    };
    return bones;
}

class FigureFixture : public CharFixture {
protected:
    void SetUp() override
    {
        CharFixture::SetUp();
        Put("CHARS\\fig.dff", chartest::FigureBytes(FigureBones()));
        Put("CHARS\\bare.dff", chartest::ModelBytes(0));
        Put("chars\\ANIM0\\M001.ANM", chartest::AnimationBytes(11, 1.0f));
        Put("chars\\ANIM0\\M002.ANM", chartest::AnimationBytes(11, 2.0f));
        Put("chars\\ANIM0\\M003.ANM", chartest::AnimationBytes(2, 0.5f));
    }
    // The file: characters Fig, Fig2 (the figure) and Bare; sequences walk,
    // wave and the facial blink.
    chartest::FileDesc Desc()
    {
        chartest::FileDesc f;
        chartest::ClumpEntryDesc fig{"fig", "fig.dff", ""};
        fig.slotCount = 2;
        fig.slots = {5, 9};
        f.clumps = {fig, {"bare", "bare.dff", ""}};
        f.characters = {chartest::CharDesc{"Fig", {"fig"}}, chartest::CharDesc{"Fig2", {"fig"}},
                        chartest::CharDesc{"Bare", {"bare"}}};
        chartest::SeqDesc walk;
        walk.name = "walk";
        walk.file = "ANIM0\\M001.ANM";
        chartest::SeqDesc wave = walk;
        wave.name = "wave";
        wave.file = "ANIM0\\M002.ANM";
        wave.duration = wave.end = 2.0f;
        chartest::SeqDesc blink = walk;
        blink.name = "blink";
        blink.file = "ANIM0\\M003.ANM";
        blink.duration = blink.end = 0.5f;
        blink.headAnim = 1;
        f.sequences = {walk, wave, blink};
        return f;
    }
    bool ReadFile(CCharFile &file, const chartest::FileDesc &f, bool loadCharacters = true)
    {
        Put("Test.chr", chartest::CharFileBytes(f));
        return file.Read("Test.chr", true, loadCharacters, false, nullptr);
    }
    FakeCharFileServices m_Services;
};

} // namespace figtest

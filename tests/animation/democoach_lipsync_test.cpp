// The lip-sync of a speech line: loads completely, drives mouth shapes of every kind the line's
// letters choose, varies from line to line and closes the mouth at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "animation/library/idgenerator.h"
#include "animation/library/kinema.h"
#include "tests/support/import_fixture.h"
#include "tools/lib/anim/animfile_objects.h"

namespace {

class DemoLipSyncTest : public fctest::ImportTest {};

TEST_F(DemoLipSyncTest, EachLineMovesTheMouthShapesItsLettersChoose) {
    std::set<float> lengths;
    for (const char* line : {"JumpJacks_Rep1", "ConvMiscMotiv_07", "S_ConvErrorArms_02", "LetsGo", "FV"}) {
        fctest::PMorphMotionPtr motion =
            LoadMorph(animfile::WriteSpeechLipSyncFile(KCore::Endian::ENDIAN_BIG, line).bytes);
        ASSERT_NE(motion, nullptr) << line;
        EXPECT_EQ(Report().mResult, Kinema::Importer::LoadReport::RESULT_COMPLETE) << line << Report().mReason;
        const float length = motion->GetMaxTime();
        EXPECT_GE(length, 1.2f) << line;
        EXPECT_LE(length, 3.0f + 1e-4f) << line;
        lengths.insert(length);
        ASSERT_EQ(motion->GetNumSubMotions(), 8u);
        unsigned int sets = 0;
        float loudest = 0;
        for (unsigned int s = 0; s < motion->GetNumSubMotions(); ++s) {
            const Kinema::PMorphSubMotion* sub = motion->GetSubMotion(s);
            sets |= sub->GetPhonemeSets();
            float peak = 0;
            for (float t = 0; t <= length; t += 0.01f) peak = std::max(peak, sub->GetKeyTrack().GetValueAtTime(t));
            if (sub->GetID() != Kinema::gKinema->GetIDGenerator()->GenerateIDForString("mesh_morph_rest"))
                loudest = std::max(loudest, peak);
        }
        EXPECT_EQ(sets, 0xfffu) << line;
        EXPECT_GE(loudest, 0.5f) << line;
        // At the end only the resting mouth is on.
        for (unsigned int s = 0; s < motion->GetNumSubMotions(); ++s) {
            const Kinema::PMorphSubMotion* sub = motion->GetSubMotion(s);
            const bool rest = sub->GetID() == Kinema::gKinema->GetIDGenerator()->GenerateIDForString("mesh_morph_rest");
            EXPECT_NEAR(sub->GetKeyTrack().GetValueAtTime(length - 1e-3f), rest ? 0.5f : 0.0f, 0.02f) << line;
        }
    }
    EXPECT_GE(lengths.size(), 3u);  // lines differ in length
    // "FV" opens the F and V shape (its first syllable) and no vowel.
    fctest::PMorphMotionPtr fv = LoadMorph(animfile::WriteSpeechLipSyncFile(KCore::Endian::ENDIAN_BIG, "FV").bytes);
    ASSERT_NE(fv, nullptr);
    for (unsigned int s = 0; s < fv->GetNumSubMotions(); ++s) {
        const Kinema::PMorphSubMotion* sub = fv->GetSubMotion(s);
        float peak = 0;
        for (float t = 0; t <= fv->GetMaxTime(); t += 0.01f) peak = std::max(peak, sub->GetKeyTrack().GetValueAtTime(t));
        if (sub->GetPhonemeSets() == 0x100) {
            EXPECT_GE(peak, 0.5f);
        } else if (sub->GetPhonemeSets() == 0x4 || sub->GetPhonemeSets() == 0x48) {
            EXPECT_EQ(peak, 0.0f);
        }
    }
}

}  // namespace

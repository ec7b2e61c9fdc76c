// The body model's weights in the saved profile: the default shape written through the vision
// hook lands big-endian at byte 219976 of the image, and a save from before, with zeros there,
// reads as no weights.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vision/bodymodel.h"
#include "vision/visionhooks.h"
#include "workout/profile_image.h"
#include "workout/profile_record.h"

namespace {

TPlayerProfile* g_profile = nullptr;

float FloatAt(const std::vector<unsigned char>& image, size_t at) {
    const uint32_t bits = (uint32_t(image[at]) << 24) | (uint32_t(image[at + 1]) << 16) | (uint32_t(image[at + 2]) << 8) |
                          uint32_t(image[at + 3]);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(BodyModelProfile, TheDefaultShapeIsSavedAtItsOffset) {
    std::unique_ptr<TPlayerProfile> profile(new TPlayerProfile());
    profile->m_iGender = 1;
    profile->m_iBirthYear = 1990;
    profile->m_iBirthMonth = 1;
    profile->m_iBirthDay = 1;
    profile->m_fHeight = 65.0f;
    profile->m_fTargetWeight = 140.0f;
    g_profile = profile.get();
    CVisionHooks::ms_pfnProfileBody = [](TProfileBody* poBody, bool bWrite) {
        if (bWrite) {
            for (int k = 0; k < TProfileBody::NUM_MORPHS; ++k) g_profile->m_afBodyMorphs[k] = poBody->afMorphs[k];
        } else {
            poBody->iGender = g_profile->m_iGender;
            for (int k = 0; k < TProfileBody::NUM_MORPHS; ++k) poBody->afMorphs[k] = g_profile->m_afBodyMorphs[k];
        }
    };
    cMeshShapeSelector model;
    model.SetDefaultMorph();
    CVisionHooks::ms_pfnProfileBody = nullptr;
    EXPECT_EQ(model.m_iCurrentModel, 1);

    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE, 0xAA);
    WriteProfileImage(*profile, image.data());
    const float expected[11] = {1.0f, 0.5f, 0.45f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.25f, 0.5f};
    for (int k = 0; k < 11; ++k) EXPECT_EQ(FloatAt(image, 219976 + 4 * k), expected[k]) << k;
    for (size_t at = 219964; at < 219976; ++at) EXPECT_EQ(image[at], 0) << at;  // the reserved bytes before

    std::unique_ptr<TPlayerProfile> back(new TPlayerProfile());
    std::string reason;
    ASSERT_TRUE(bReadProfileImage(image.data(), image.size(), back.get(), &reason)) << reason;
    for (int k = 0; k < 11; ++k) EXPECT_EQ(back->m_afBodyMorphs[k], expected[k]) << k;

    // An older save kept zeros in those bytes.
    std::fill(image.begin() + 219976, image.begin() + 220020, 0);
    ASSERT_TRUE(bReadProfileImage(image.data(), image.size(), back.get(), &reason)) << reason;
    for (int k = 0; k < 11; ++k) EXPECT_EQ(back->m_afBodyMorphs[k], 0.0f) << k;
}

}  // namespace

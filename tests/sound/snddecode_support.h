// The sources' and decoders' tests: sound data loaded as the engine loads it, a memory source over
// it, and a source that interrupts another with scripted statuses.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "sound/engine/mixing/snddecoder.h"
#include "sound/engine/mixing/sndsource.h"
#include "tests/sound/sndproject_support.h"

class SndDecodeTest : public SndProjectTest {
protected:
    void SetUp() override {
        SndProjectTest::SetUp();
        ASSERT_TRUE(Activate());
    }
    void TearDown() override {
        Destroy_Source(&m_poSource);
        m_oData = SNDObjectHandle();
        SndProjectTest::TearDown();
    }

    // Loads the bytes as sound data and makes a memory source over them (m_poSource).
    SMemory* MemorySource(const std::vector<uint8_t>& bytes, uint32_t byteRate = 64, uint32_t size = ~0u) {
        Destroy_Source(&m_poSource);
        m_oData = Load(0x30000100u + ++m_ulLoads, so::Bao(so::kSoundDataKind, bytes));
        _SND_tdstToolSourceFormat format = {};
        format.ulDataOrHeadKept = m_oData.GetIndex();
        format.ulByteRate = byteRate;
        format.ulDataSize = size == ~0u ? static_cast<uint32_t>(bytes.size()) : size;
        EXPECT_EQ(Create_SMemory(&m_poSource, format, SND_tdhToolResource()), 0);
        return static_cast<SMemory*>(m_poSource);
    }

    CSource* m_poSource = nullptr;
    SNDObjectHandle m_oData;
    uint32_t m_ulLoads = 0;
};

// Passes pulls on to another source, except the pulls numbered in `notReady` (from 0), which
// answer 6 with nothing; records every request's byte count.
class StallingSource : public CSource {
public:
    explicit StallingSource(CSource* inner) : CSource(nullptr), m_poInner(inner) {
        _SND_tdstToolFormat format = {SND_C_TOOL_DATA_BYTES, 1, 32000};
        SetOutputFormat(format);
    }
    int32_t PreSetResource(const _SND_tdstToolSourceFormat&) override { return 1; }
    int32_t SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource&) override { return 1; }
    int32_t GetDataByte(_SND_tdstToolBufferByte* request, uint32_t* count, void* caller, int32_t strict) override {
        requests.push_back(request->ulCount);
        if (notReady.count(pulls++)) {
            *count = 0;
            return SND_C_TOOL_NOT_READY;
        }
        return m_poInner->GetDataByte(request, count, caller, strict);
    }

    std::map<int, bool> notReady;
    std::vector<uint32_t> requests;
    int pulls = 0;

private:
    CSource* m_poInner;
};

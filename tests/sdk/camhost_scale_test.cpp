// The camera's scaler reads only the picture it is given: pictures of every small width, their
// last byte at the end of a page followed by an unreadable one, scale to the camera's sizes.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk/av/av_host.h"
#include "sdk/cam/cam_convert.h"

namespace {

// `size` bytes whose last one ends a page, the next page unreadable.
class GuardedBytes {
public:
    explicit GuardedBytes(size_t size) : m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        m_length = (size + m_page - 1) / m_page * m_page + m_page;
        void* p = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        m_base = static_cast<u8*>(p);
        mprotect(m_base + m_length - m_page, m_page, PROT_NONE);
        m_bytes = m_base + m_length - m_page - size;
    }
    ~GuardedBytes() {
        if (m_base) munmap(m_base, m_length);
    }
    u8* Bytes() const { return m_bytes; }

private:
    size_t m_page, m_length = 0;
    u8* m_base = nullptr;
    u8* m_bytes = nullptr;
};

TEST(CamHostScaler, NarrowPicturesAreScaledWithoutReadingPastThem) {
    std::string why;
    if (!AVHostLoad(why)) GTEST_SKIP() << why;
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {2, 1}, {2, 2}, {3, 5}, {4, 3}, {4, 240}, {5, 7}, {6, 2}, {8, 6}, {12, 9}, {16, 12}, {33, 3}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        for (const auto& out : {std::make_pair(320, 240), std::make_pair(160, 120)}) {
            CAMHostScaler scaler;
            std::vector<u8> dst(static_cast<size_t>(out.first) * out.second * 4);
            GuardedBytes rgba(static_cast<size_t>(s.w) * s.h * 4);
            ASSERT_NE(rgba.Bytes(), nullptr);
            std::memset(rgba.Bytes(), 200, static_cast<size_t>(s.w) * s.h * 4);
            ASSERT_TRUE(scaler.ScaleRgba(rgba.Bytes(), s.w, s.h, dst.data(), out.first, out.second));
            EXPECT_EQ(dst[0], 200);
            EXPECT_EQ(dst[dst.size() - 2], 200);
            if (s.w % 2) continue;
            // YUYV frames of an even width (grey 150).
            GuardedBytes yuyv(static_cast<size_t>(s.w) * s.h * 2);
            ASSERT_NE(yuyv.Bytes(), nullptr);
            for (size_t i = 0; i < static_cast<size_t>(s.w) * s.h * 2; ++i) yuyv.Bytes()[i] = i % 2 ? 128 : 150;
            ASSERT_TRUE(scaler.ScaleFrame(yuyv.Bytes(), s.w * 2, s.w, s.h, dst.data(), out.first, out.second));
            EXPECT_NEAR(dst[0], 150, 1);
            EXPECT_NEAR(dst[static_cast<size_t>(out.first) * out.second * 2 - 2], 150, 1);
        }
    }
}

}  // namespace

// Inside the host camera library: the sources behind device 0, the library's clock and faults.
#pragma once
#include <memory>
#include <string>

#include "sdk/cam/cam.h"
#include "sdk/cam/cam_host.h"
#include "sdk/os/os_time.h"

// Where the pictures come from. Every call comes from the library, on the main thread.
class CamSource {
public:
    virtual ~CamSource() = default;
    // True while the camera is connected (cheap).
    virtual bool Present() = 0;
    virtual std::string Name() const = 0;
    // Starts the stream of width x height pictures, `rate` a second; false with a message.
    virtual bool Open(int width, int height, int rate, std::string& error) = 0;
    virtual void Close() = 0;
    // The newest picture taken since the last one, into `frame` (width x height x 2 bytes): 1
    // (damaged set when it arrived incomplete), 0 when none is ready, or a CAM_ERR_... code.
    virtual s32 Take(u8* frame, bool& damaged) = 0;
    // False only when Take, called now, would certainly deliver nothing.
    virtual bool Due() const { return true; }
    virtual s32 SetControl(u32 control, s32 value) = 0;
    virtual s32 GetControl(u32 control, CAMControlInfo& info) = 0;
    // The open stream (CAMHostDescribeStream).
    virtual std::string Describe() const = 0;
};

// A camera that takes 30 pictures a second of the time base since the library started, and
// keeps its controls as values within fixed ranges.
class CamTimedSource : public CamSource {
public:
    CamTimedSource();
    bool Open(int width, int height, int rate, std::string& error) override;
    void Close() override {}
    s32 Take(u8* frame, bool& damaged) override;
    bool Due() const override;
    s32 SetControl(u32 control, s32 value) override;
    s32 GetControl(u32 control, CAMControlInfo& info) override;
    std::string Describe() const override;

protected:
    // Picture `index` (taken index / 30 s after the library started) into `frame`; false when
    // it cannot be made (delivered as damaged).
    virtual bool Picture(long index, u8* frame) = 0;
    virtual std::string What() const = 0;
    int m_width = 0, m_height = 0, m_rate = 30;

private:
    // The picture due at the present time (-1 before the library started).
    long DueIndex() const;
    long m_last = -1;
    s32 m_values[CAM_CONTROL_COUNT];
};

std::unique_ptr<CamSource> CamMakeV4L2Source(const std::string& path);
std::unique_ptr<CamSource> CamMakeSynthSource(const CAMHostSource& source);
// Reads and checks the folder now (CAMHostSetSource's errors and warnings).
std::unique_ptr<CamSource> CamMakeFramesSource(const std::string& dir, std::vector<std::string>& warnings,
                                               std::string& error);

// The time base when the library started (pictures are due from then).
OSTime CamStartTime();
// The pixel size of an open size code; false for an unknown code.
bool CamSizeOfCode(u8 size, int& width, int& height);

// True when a scheduled fault of that kind strikes this call (it is counted).
bool CamTakeFault(CAMHostFaultKind kind);
// True while a scheduled unplug lasts.
bool CamUnplugged();

// The camera device layer: the USB camera as a polled source of mirrored RGBA pictures.
//
// Three levels. CAM2D is the static facade the game reaches the camera through, by device index
// (only device 0 exists); Cam2DDevice is the abstract device and Cam2DDeviceConsole the console's,
// which forwards to the one camera resource `staticCam` (vision/camresource.h). The frame pump
// (vision/camera.h) creates and drives the layer; the compliance checker checks the connection
// once a frame and the console's event handlers pause and resume the camera around system
// screens.
//
// A picture is width x height pixels of 4 bytes R, G, B, A (A always 255), rows top to bottom,
// mirrored left to right: the player sees herself as in a mirror.
#pragma once

class CTex;

// Camera parameters; each but the three frame codes is a camera control (cam_param_types).
enum _eCam2DParam {
    CAM2D_AUTO_EXPOSURE = 0,
    CAM2D_BRIGHTNESS = 1,
    CAM2D_CONTRAST = 2,
    CAM2D_SATURATION = 3,
    CAM2D_GAIN = 4,
    CAM2D_HUE = 5,
    CAM2D_SHARPNESS = 6,
    CAM2D_AUTO_WHITE_BALANCE = 7,
    CAM2D_EXPOSURE = 8,
    CAM2D_POWER_LINE = 9,    // also the value sent when the first frame of an open arrives
    CAM2D_FRAME_SIZE = 10,   // the open's size code: 1 640x480, 2 320x240, 3 160x120
    CAM2D_FRAME_RATE = 11,   // the open's rate code: 1 30, 2 15, 3 10, 4 5 frames a second
    CAM2D_FRAME_FORMAT = 12, // the open's format code: 1 yuy2
    CAM2D_GAMMA = 13,
    CAM2D_BACKLIGHT = 14,
    CAM2D_WHITE_BALANCE = 15,
    CAM2D_PARAM_COUNT = 16,
};

// The device, its operations in slot order.
class Cam2DDevice {
public:
    virtual ~Cam2DDevice() = default;
    virtual int Create(unsigned int uiMemBlock, int iDevice, int iWidth, int iHeight) = 0;
    virtual void Destroy() = 0;
    virtual void Init() = 0;
    virtual void Finish() = 0;
    virtual int iGetNumDevices() = 0;
    virtual bool bHasNewFrame(int iDevice) = 0;
    virtual void GetImage(int iDevice, unsigned char* pucRGBA) = 0;
    virtual unsigned char* poGetImage(int iDevice) = 0;
    virtual int iGetWidth(int iDevice) = 0;
    virtual int iGetHeight(int iDevice) = 0;
    virtual void Update(int iDevice, float fDeltaT) = 0;
    virtual CTex* poGetTexture(int iDevice) = 0;
    virtual void SetParam(int iDevice, _eCam2DParam eParam, int iValue) = 0;
    virtual void GetParamValidRange(int iDevice, _eCam2DParam eParam, int* piMin, int* piMax) = 0;
    virtual void SetAutoMode(int iDevice, int iMode, int iDelayMs) = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual int GetAutomaticValue(int iIndex) = 0;
    virtual void CheckConnection() = 0;
    // Host: false only when the next Update certainly brings no new frame (bHasNewFrame stays
    // false); a device that cannot tell says true.
    virtual bool bFrameDue(int) { return true; }
};

// The console's camera: device 0 is the camera resource; another index has no frame, a width
// and height of 1, and is ignored by Create, GetImage and Update. Parameters and the automatic
// mode ignore the index; there is one device; no image or texture is handed out by pointer.
class Cam2DDeviceConsole : public Cam2DDevice {
public:
    int Create(unsigned int uiMemBlock, int iDevice, int iWidth, int iHeight) override;
    void Destroy() override;
    void Init() override;
    void Finish() override;
    int iGetNumDevices() override { return 1; }
    bool bHasNewFrame(int iDevice) override;
    void GetImage(int iDevice, unsigned char* pucRGBA) override;
    unsigned char* poGetImage(int) override { return nullptr; }
    int iGetWidth(int iDevice) override;
    int iGetHeight(int iDevice) override;
    void Update(int iDevice, float fDeltaT) override;
    CTex* poGetTexture(int) override { return nullptr; }
    void SetParam(int iDevice, _eCam2DParam eParam, int iValue) override;
    void GetParamValidRange(int iDevice, _eCam2DParam eParam, int* piMin, int* piMax) override;
    void SetAutoMode(int iDevice, int iMode, int iDelayMs) override;
    void Enable() override;
    void Disable() override;
    int GetAutomaticValue(int iIndex) override;
    void CheckConnection() override;
    bool bFrameDue(int iDevice) override;
};

class CAM2D {
public:
    // Makes the device once (later calls do nothing) and creates it with the arguments.
    static void Create(unsigned int uiMemBlock, int iDevice, int iWidth, int iHeight);
    // Destroys and deletes the device.
    static void Destroy();
    // These do nothing without a device.
    static void Init();
    static void Finish();
    static void Enable();
    static void Disable();
    static void CheckConnection();
    // These expect a device (a failed check without one, and no effect: no frame, a size of 0).
    static bool bIsNewFrame(int iDevice);
    static void GetImage(int iDevice, unsigned char* pucRGBA);
    static int iGetWidth(int iDevice);
    static int iGetHeight(int iDevice);
    static void Update(int iDevice, float fDeltaT);
    // Host: Cam2DDevice::bFrameDue; true without a device.
    static bool bIsFrameDue(int iDevice);
    static void SetParam(int iDevice, _eCam2DParam eParam, int iValue);
    static void SetAutoMode(int iDevice, int iMode, int iDelayMs);

    static Cam2DDevice* m_poCam2DDevice;
};

// KCore::Stream and KCore::File: the byte streams every animation file is read through.
//
// The typed operators read and write exactly the size of the value with Read and Write, in the
// processor's own byte order (no swapping here). Strings are written with their terminating 0
// and read up to a 0 byte or the end of the stream, appended to what the string holds.
#pragma once

#include "animation/core/kstring.h"
#include "animation/core/memory.h"

namespace KCore {

class Stream {
public:
    virtual ~Stream() {}
    virtual unsigned int GetType() const = 0;
    virtual unsigned int Read(void* data, unsigned int length) = 0;
    virtual unsigned int Write(const void* data, unsigned int length) = 0;

    virtual Stream& operator<<(bool v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(char v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(unsigned char v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(short v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(unsigned short v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(int v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(unsigned int v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(float v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(double v) { return Put(&v, sizeof v); }
    virtual Stream& operator<<(String& text);
    virtual Stream& operator<<(const char* text);

    virtual Stream& operator>>(bool& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(char& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(unsigned char& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(short& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(unsigned short& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(int& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(unsigned int& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(float& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(double& v) { return Get(&v, sizeof v); }
    virtual Stream& operator>>(String& text);

private:
    Stream& Put(const void* data, unsigned int length) {
        Write(data, length);
        return *this;
    }
    Stream& Get(void* data, unsigned int length) {
        Read(data, length);
        return *this;
    }
};

class File : public Stream {
public:
    virtual void Close() = 0;
    virtual void Flush() = 0;
    virtual bool IsEOF() const = 0;
    virtual unsigned char GetNextByte() = 0;
    virtual unsigned int GetPos() const = 0;
    virtual unsigned int GetFileSize() const = 0;
    virtual bool WriteByte(unsigned char value) = 0;
    virtual bool Forward(unsigned int numBytes) = 0;
    virtual bool Seek(unsigned int position) = 0;
    virtual bool IsOpen() const = 0;
};

}  // namespace KCore

// The profile's saved image: the record of workout/profile_record.h as 220,064 big-endian bytes,
// every field at its fixed offset, written and read field by field.
#pragma once
#include <cstddef>
#include <string>

#include "workout/profile_record.h"

constexpr int PROFILE_IMAGE_SIZE = 220064;
constexpr int PROFILE_IMAGE_CALENDAR = 172;  // offset of the calendar in the image

// Writes the whole image: PROFILE_IMAGE_SIZE bytes.
void WriteProfileImage(const TPlayerProfile& oProfile, unsigned char* pucImage);

// Reads an image and checks what a damaged or foreign file could break: its size, the counts of
// the history, challenge and calendar entries and the calendar's write index, the volumes, the
// terminated name and password, the enumerated fields and flags, and the height and target
// weight. A usable image replaces *poOut and the result is true; otherwise *poOut is untouched,
// the result is false and *pszReason (when given) says what is wrong.
bool bReadProfileImage(const unsigned char* pucImage, size_t size, TPlayerProfile* poOut,
                       std::string* pszReason = nullptr);

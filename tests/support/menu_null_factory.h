// A menu factory without a platform: no textures, no file readers.
#pragma once
#include "menu_engine/core/factory.h"

namespace menutest {

class NullFactory : public sorvo::Factory {
public:
    sorvo::Texture* MakeTexture() override { return nullptr; }
    sorvo::FileReader* MakeFileReaderImplementation(sorvo::FileCategory) override { return nullptr; }
};

}  // namespace menutest

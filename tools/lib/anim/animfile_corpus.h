// The corpus of animation files: small files holding every chunk kind the importer reads, in
// both byte orders, and every mutation of each (animfile_mutations.h). Seeds of the importer's
// fuzzer and the contents of `fctool anim write corpus`.
#pragma once

#include <string>
#include <vector>

namespace animfile {

struct CorpusFile {
    std::string name;  // e.g. "node3-big.xac", "submotions-little.chunk0.size-1@12.xsm"
    std::vector<uint8_t> bytes;
};

std::vector<CorpusFile> AnimCorpus();

}  // namespace animfile

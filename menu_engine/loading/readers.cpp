#include "menu_engine/loading/readers.h"

#include <cctype>

namespace sorvo {

void FileNameStd::SetIdentifier(const FileName* poBase, const char* szName) {
    BasicString<char> oFolder;
    if (poBase) {
        const BasicString<char>& roBase = poBase->GetIdentifier();
        const std::size_t slash = roBase.rfind('/');
        if (slash != BasicString<char>::npos) oFolder = roBase.substr(0, slash + 1);
    }
    m_oIdentifier = oFolder + (szName ? szName : "");
}

FileType FileNameStd::GetFileType() const {
    const std::size_t dot = m_oIdentifier.rfind('.');
    if (dot == BasicString<char>::npos || m_oIdentifier.find('/', dot) != BasicString<char>::npos) return FILETYPE_NONE;
    BasicString<char> oExtension;
    for (std::size_t i = dot + 1; i < m_oIdentifier.size(); ++i)
        oExtension += static_cast<char>(std::tolower(static_cast<unsigned char>(m_oIdentifier[i])));
    if (oExtension == "mgm") return FILETYPE_MGM;
    if (oExtension == "mgb") return FILETYPE_MGB;
    if (oExtension == "dds") return FILETYPE_DDS;
    if (oExtension == "tga") return FILETYPE_TGA;
    if (oExtension == "mft") return FILETYPE_MFT;
    return FILETYPE_NONE;
}

}  // namespace sorvo

// The "duplication" demo packages. "duplication": the template "T_CARD" (a page of the
// duplicatable "CARD_FACE", whose user data "self" is a full link naming the template, the shared
// "CARD_SHARED" and the duplicatable instance "CARD_BADGE" showing the nested template "T_BADGE")
// shown by the instances "CARD_1" and "CARD_2", which ask for copies, and "CARD_3", which does
// not; the list box "LIST" whose item link asks for copies of "T_ITEM". "duplication2": the page
// "P_SECOND" whose page instance "PI" shows "T_CARD" of the first package.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildDuplication(PackageWriter& writer);
void BuildDuplication2(PackageWriter& writer);

}  // namespace menuwriter

// fctool menu types --actions adds the action server's entries and the executer kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "menu_engine/core/id.h"
#include "tests/support/test_support.h"

namespace {

// Runs the tool once and sorts its lines by prefix into three lists. Actions and executers are
// compared as whole lists, so their order and number count; type names are only searched for, so
// further types in the output do no harm.
TEST(MenuObjectsTool, TypesWithActionsListsTheEnginesActionsAndExecuters) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu types --actions");
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    // A type line is split at its tabs and the second field kept: "a\tName\tb" has tabs at 1 and
    // 6, so four characters from position 2 give "Name". A line without tabs is kept whole,
    // because npos + 1 wraps to 0.
    std::vector<std::string> actions, executers, types;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("action ", 0) == 0)
            actions.push_back(line);
        else if (line.rfind("executer ", 0) == 0)
            executers.push_back(line);
        else
            types.push_back(line.substr(line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1));
    }
    std::vector<std::string> expectedActions;
    // The action GotoKeyframe and the type ActionGotoKeyFrame below differ in one capital, so
    // neither list can be built from the other.
    for (const char* name : {"Stop", "Continue", "PushPage", "PopPage", "GotoFrameIndex", "GotoKeyframe"}) {
        // "0x", eight hex digits and the terminator take 11 bytes.
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", sorvo::Id::Hash(name).GetValue());
        expectedActions.push_back(std::string("action ") + name + " " + id);
    }
    EXPECT_EQ(actions, expectedActions);
    EXPECT_EQ(executers, (std::vector<std::string>{
                             "executer ActionExecuterEvent 3 events", "executer ActionExecuterInputable 11 events",
                             "executer ActionExecuterFocusable 15 events", "executer ActionExecuterPage 16 events",
                             "executer ActionExecuterEditbox 17 events", "executer ActionExecuterListbox 17 events",
                             "executer ActionExecuterPageInstance 16 events", "executer ActionExecuterSlider 16 events"}));
    for (const char* name :
         {"Acceptor", "EngineObject", "NamedObject", "UserData", "UserDataItem", "ActionCaller", "DisplayConfiguration",
          "Package", "EngineRoot", "Area", "Element", "Keyframe", "FullLink", "AreaLink", "Action", "ActionStop",
          "ActionContinue", "ActionPushPage", "ActionPopPage", "ActionGotoFrameIndex", "ActionGotoKeyFrame",
          "ActionExecuter", "ActionExecuterEvent", "ActionExecuterInputable", "ActionExecuterFocusable",
          "ActionExecuterPage", "ActionExecuterEditbox", "ActionExecuterListbox", "ActionExecuterPageInstance",
          "ActionExecuterSlider"})
        EXPECT_NE(std::find(types.begin(), types.end(), name), types.end()) << name;
    // An unknown option has to end with status 2, not just any failure.
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " menu types --other").status, 2);
}

}  // namespace

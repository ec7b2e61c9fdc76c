// Tracker scripts: text files that play the player of a workout, so that any road through a
// workout can be driven and repeated without a camera or a remote. The tracker stand-in reports
// the results the script gives over time and presses the buttons it names; the in-workout menu
// gives the script's answers on its pages.
//
// Format: one instruction per line; "#" starts a comment that runs to the end of the line and
// blank lines are skipped. Times are seconds of workout time (the frame times the workout has
// run since its phase began), written as decimal numbers (no hexadecimal).
//
//   at T tracker KEY=VALUE ...   from time T on, the tracker reports these results (the others
//                                keep their values). Keys:
//                                  performance  0 to 1
//                                  state        a tracker state, 0 to 9
//                                  area         the player-area ratio, 0 or more (0: not in view)
//                                  error        none, notmoving, notanexercise, wrongexercise,
//                                               bodypart, toofast, outofscreen, or 0 to 6
//                                  part         the body part of a bodypart error: armsandlegs,
//                                               arms, rightarm, leftarm, legs, rightleg, leftleg,
//                                               or 1 to 9
//                                  fixed        1 when the player has corrected the error, else 0
//   at T press COMMAND           the remote button bound to the command (one of the program's
//                                debugging commands, any case: FinishLoadingScreen,
//                                ToggleShowCursor, ToggleTutorial, ToggleMenuInGame) is pressed
//                                in the frame in which T falls and held for two video retraces
//   answer feel N [after S]      the next feel question shown is answered N (0, 1 or 2),
//                                S seconds after it is shown (default 2)
//   answer option N [after S]    the next choice asked by an in-workout page (pause menu,
//                                tutorial, results) is option N (0 to 99), S seconds after it is
//                                asked (default 2)
//
// Before the first "tracker" line the tracker reports performance 0.8, state 0, area 1, no error,
// body part 0 and not fixed. Questions and choices past the script's answers get the default
// answers of the in-workout menu.
#pragma once
#include <string>
#include <vector>

struct TTrackerScriptKey {
    enum : unsigned {
        SET_PERFORMANCE = 1,
        SET_STATE = 2,
        SET_AREA = 4,
        SET_ERROR = 8,
        SET_PART = 16,
        SET_FIXED = 32,
    };
    float fTime = 0.0f;
    unsigned uiSet = 0;  // SET_* bits: the fields this key sets
    float fPerformance = 0.0f;
    int iState = 0;
    float fAreaRatio = 0.0f;
    int iError = 0;
    int iBodyPart = 0;
    bool bFixed = false;
};

struct TTrackerScriptPress {
    float fTime = 0.0f;
    std::string command;
};

struct TTrackerScriptAnswer {
    int iValue = 0;
    float fDelay = 2.0f;
};

struct TTrackerScript {
    std::vector<TTrackerScriptKey> keys;        // by time, file order among equal times
    std::vector<TTrackerScriptPress> presses;   // by time, file order among equal times
    std::vector<TTrackerScriptAnswer> feel;     // in file order
    std::vector<TTrackerScriptAnswer> options;  // in file order
};

// Reads a script from its text; name is used in messages. false with "NAME:LINE: what is wrong"
// in error.
bool bParseTrackerScript(const std::string& text, const std::string& name, TTrackerScript& out, std::string& error);
// Reads a script file; false with a message when it cannot be read or is not a script.
bool bLoadTrackerScript(const std::string& path, TTrackerScript& out, std::string& error);

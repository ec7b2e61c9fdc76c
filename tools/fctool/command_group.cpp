/*
 * Prints the wrapped help lines of commands and runs the subcommands of a group. Run compares its
 * first argument with the names added to the group and passes the arguments on shifted by one, so
 * a subcommand finds its own name in argv[0]. Help that was asked for goes to stdout with result
 * 0; a missing or unknown subcommand sends it to stderr with result 2.
 */
#include <cstdio>
#include <cstring>

#include <string>

#include "tools/fctool/command.h"

void FcToolPrintUsageLine(FILE* out, const FcToolCommand& command) {
    // A line break of the usage, with the indent after it, is one more space to wrap at.
    std::string text = std::string("  ") + command.name + " ";
    for (const char* p = command.usage; *p; ++p) {
        if (*p != '\n') {
            text += *p;
            continue;
        }
        text += ' ';
        while (p[1] == ' ') ++p;
    }
    const std::string indent(6, ' ');
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        // The next word with the spaces before it (the leading indent counts as such).
        size_t start = pos;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        while (pos < text.size() && text[pos] != ' ') ++pos;
        const std::string word = text.substr(start, pos - start);
        // The word counts with its leading space: a line of 75 characters still takes " abcd",
        // making 80, but " abcde" would make 81 and starts a new line, its space replaced by the
        // indent.
        if (!line.empty() && line.size() + word.size() > static_cast<size_t>(FCTOOL_HELP_WIDTH)) {
            std::fprintf(out, "%s\n", line.c_str());
            const size_t first = word.find_first_not_of(' ');
            line = indent + (first == std::string::npos ? std::string() : word.substr(first));
        } else {
            line += word;
        }
    }
    if (!line.empty()) std::fprintf(out, "%s\n", line.c_str());
}

void FcToolCommandGroup::Usage(FILE* out) const {
    std::fprintf(out, "usage: fctool %s SUBCOMMAND [ARGS]\n\nSubcommands:\n", m_name);
    for (const FcToolCommand& c : m_commands) FcToolPrintUsageLine(out, c);
}

int FcToolCommandGroup::Run(int argc, char** argv) const {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const FcToolCommand& c : m_commands)
        if (!std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "fctool %s: unknown subcommand '%s'\n", m_name, argv[1]);
    Usage(stderr);
    return 2;
}

/*
 * Checks the command line's entry points through RunWith, in this process. --version and --help
 * exit with 0, and the help names TESSARO_HOME and every entry of Commands(). No arguments, or an
 * unknown command, exit with 2; for an unknown command the message goes to stderr and nothing goes
 * to stdout.
 */
#include "cli/cli_command.h"
#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaro::cli {
namespace {

using test::RunWith;

TEST(Cli, VersionHelpAndUnknownCommands) {
    const auto version = RunWith({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "tessaro-cli 10.7\n");

    const auto help = RunWith({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("TESSARO_HOME"), std::string::npos);
    for (const Command& command : Commands()) {
        EXPECT_NE(help.out.find(std::string(command.name)), std::string::npos) << command.name;
    }

    const auto nothing = RunWith({});
    EXPECT_EQ(nothing.code, 2);

    const auto unknown = RunWith({"frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
    EXPECT_TRUE(unknown.out.empty());
}

}  // namespace
}  // namespace tessaro::cli

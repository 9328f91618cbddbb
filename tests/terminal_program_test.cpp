// The programs' entry as the native back end runs it.

#include "console/program_end.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kalm {
namespace {

// Under CTest neither stdin nor stdout is a terminal: the pipe back ends, nothing to restore.
TEST(RunConsoleProgram, ProgramEndIsStatusZeroAndAnythingElseIsNot) {
    EXPECT_EQ(runConsoleProgram(CodePage::Cp437, [](Console&) { endProgram(); }), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runConsoleProgram(CodePage::Cp437,
                                [](Console&) { throw std::runtime_error("disk on fire"); }),
              1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("disk on fire"), std::string::npos);
}

} // namespace
} // namespace kalm

#pragma once
// The design a command reads: what its options say for every row, and the design file opened
// and read through them. kalm cutlist streams the rows; the sheet needs them all at once.

#include "antenna/atomic_file.h"
#include "antenna/cut_list.h"
#include "antenna/design_reader.h"
#include "antenna/outcome.h"
#include "cli/design_options.h"
#include "cli/kalm_cli.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kalm::cli {

// Why a command stops: the text for stderr and the exit status.
struct Stop {
    std::string told;
    int status = exitBadInput;
};

Stop refused(const std::string& message);
Stop refused(const Problems& problems);

// The stop's text on stderr; its status.
int reported(const Stop& stop);

// The design options of the commands that read a design file, in the order of their help;
// the boom length's and the edition's help say what the command does with them.
void addDesignFileOptions(CLI::App& command, DesignOptions& options,
                          std::string_view boomLengthHelp, std::string_view editionHelp);

// What the options say for every row, checked before the design is opened; the bad ones are
// added to `problems`, so that a command tells them with its own at once.
antenna::DesignReading designReadingOf(const DesignOptions& options, Problems& problems);

struct DesignFile {
    antenna::FilePointer file;
    std::string name; // in messages
};

// The design file, or stdin for "-".
antenna::Outcome<DesignFile, Stop> openDesign(const std::string& path);

// The input's problems, one line each; the status says whether any was more than a fault.
Stop stopFor(const std::vector<antenna::InputProblem>& problems);

// Every row of the design, computed.
antenna::Outcome<std::vector<antenna::CutListRow>, Stop>
readDesignRows(DesignFile& design, const antenna::DesignReading& reading);

} // namespace kalm::cli

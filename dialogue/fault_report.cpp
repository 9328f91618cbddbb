#include "dialogue/fault_report.h"

#include "console/number_format.h"
#include "console/output.h"
#include "console/program_end.h"

namespace kalm {

void reportRunTimeError(Console& console, RunTimeErrorCode code, FaultLocation location) {
    {
        // The report stays in the console's one colour; it starts on a row of its own and
        // ends without a line end, so whatever runs next continues after it.
        const ConsoleOperation operation(console);
        endLine(console);
        putText(console, "Error");
        putText(console, formatNumber(static_cast<double>(static_cast<int>(code))));
        putText(console, " at pgm-ctr:");
        putText(console, formatNumber(static_cast<double>(location)));
    }
    endProgram();
}

} // namespace kalm

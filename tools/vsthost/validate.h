// vsthost --validate PLUGIN: runs every check of validate_checks.h against a plug-in library and
// prints one line per check (PASS, WARN, FAIL or SKIP, its name, what it found) and a summary.
// Each check runs in a child process, so that a crash or a hang of the effect becomes that
// check's failure: natively a fork per check and per opcode probe; on Windows the tool starts
// itself with --validate-worker, which runs the checks in turn, and starts again after the
// one that crashed.
#pragma once

#include "options.h"

// Returns 0 when nothing failed, kFailureStatus otherwise.
int runValidation(const Options& options);

// The child on Windows: runs the selected checks from options.validateWorkerFrom to
// options.validateWorkerLast and reports them on stdout in the form runValidation reads.
int runValidationWorker(const Options& options);

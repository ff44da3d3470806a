#pragma once

// What a dry run tells on standard output: the files the run would have
// read, deleted and written, one fact a line, as plain text.

#include "dos/run/text.h"
#include "platform/dry_run_host.h"
#include "routegen/run_summary.h"

namespace tarnvel {

// The account of a run over host, from what the run recorded of its files
// and what the host kept of its changes; ended_normally is whether the run
// ended with status 0. Each line ends with a line feed; every byte that is
// not printable is shown as \xNN, as on standard error.
Text DryRunAccount(const RunSummary& summary, const DryRunHost& host, bool ended_normally);

}  // namespace tarnvel

// kro-host's standard output, watched for failed writes: a full disk, a
// closed descriptor or a broken device must not end a command with success.
// The first failed write's reason is kept, and the command's end reports it
// once as "kro-host: write error: <reason>" on standard error, exit 1.
#pragma once

namespace krohost {

// Routes `stdout` through a stream that remembers the first failed write's
// errno. Called once, before any output.
void WatchStandardOutput();

// Flushes standard output; false when this or any earlier write of it failed.
bool FlushStandardOutput();

// True when a write of standard output has failed so far.
bool StandardOutputFailed();

// The command's exit code after a final flush; 1, with the write error on
// standard error, when any write of standard output failed.
int FinishStandardOutput(int code);

// The end of a command that ran out of memory: what standard output still
// holds unwritten is dropped, so no part of an answer follows, and
// "kro-host: out of memory" goes to standard error; exit code 1. Allocates
// nothing. Output a command had already written (pages of a long listing)
// stays, cut short: the exit status and the message say it is no answer.
int OutOfMemory();

}  // namespace krohost

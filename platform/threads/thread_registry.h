// The process-wide thread registry: every thread any module starts is
// registered in the list of the bound ThreadRoot.
//
// C-level functions: 0 for success, else -1, 87 or a wait result; details of
// a failure stay in the calling thread's ErrorRecord.
#pragma once

#include <cstdint>

#include "kernel/runtime/thread_types.h"

ThreadNode* FindCurrentThreadNode();
// Executable only: -1 when the root already has nodes, else InitThreadRoot's result.
int EnsureThreadRoot();
ThreadNode* CreateThreadNode();
int StartThreadNode(ThreadNode* node, ThreadStartRoutine startRoutine, void* startArg);
ThreadNode* StartNewThread(ThreadStartRoutine startRoutine, void* startArg);
int WaitThreadStarted(ThreadNode* node);
// 0, 87, KRO_WAIT_TIMEOUT (258) or another wait result.
uint32_t WaitThreadEnded(ThreadNode* node, const ThreadTimeout* timeout);
int IsThreadStopRequested(ThreadNode* node);
int RequestThreadStop(ThreadNode* node);
int HasThreadBegun(ThreadNode* node);
int JoinThreadNode(ThreadNode* node, uint32_t* exitCode);
int DestroyThreadNode(ThreadNode* node);
[[noreturn]] void ExitCurrentThread(int result);
int YieldThread();
int SleepMs(uint32_t milliseconds);

// Converts a time limit to milliseconds; false when it lies outside
// 0..4294967295 ms. 4294967295 means "without limit".
bool ThreadTimeoutToMs(const ThreadTimeout& timeout, uint32_t* milliseconds);

// Advances the sequence words; the registry lock must be held.
void NextThreadSeq(ThreadRoot* root);

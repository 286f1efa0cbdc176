/*
 * Thread objects run their Run body on a registry node through RunThreadObject, which receives a
 * start record owned by the object. Start creates and starts the node and returns once the thread
 * runs. Stop raises the stop request, notifies, waits with a timeout and joins. The destructor
 * stops quietly if needed and joins before it frees the start record.
 */
#include "platform/threads/ckro_thr.h"

#include <cxxabi.h>

#include "kernel/runtime/error_record.h"
#include "platform/threads/thread_registry.h"

int RunThreadObject(void* arg) {
  auto* record = static_cast<ThreadStartRecord*>(arg);
  CkroXThr* owner = record->owner;
  YieldThread();
  // An object abandoned by StopQuietly before the body began skips Run entirely.
  if (!record->abandoned.load(std::memory_order_acquire)) {
    try {
      (void)owner->Run();
    } catch (abi::__forced_unwind&) {
      // Forced unwinding from thread cancellation must propagate; catching it without rethrowing
      // aborts the process.
      throw;
    } catch (...) {
      // A body that throws ends its thread like one that returns.
    }
  }
  // Marks the stop as requested, so IsRunning turns false once the body has returned.
  if (IsThreadStopRequested(owner->node) == 0) RequestThreadStop(owner->node);
  owner->finished.store(1, std::memory_order_release);
  ExitCurrentThread(static_cast<int>(record->exitCode));
}

CkroXThr::CkroXThr()
    : node(nullptr),
      finished(0),
      startRecord(new ThreadStartRecord{this, 0, {false}}),
      stopped(0),
      stopNotified(0) {}

// Neither step calls code of the owner, so nothing can throw here.
CkroXThr::~CkroXThr() {
  if (stopped == 0 && node != nullptr) StopQuietly();
  CkroXThr::Join();
  delete startRecord;
}

kroStatus CkroXThr::Start() {
  if (node != nullptr) {
    // A run state of 0 or more means the earlier thread has not yet marked its end.
    if (LoadState(&node->runState) >= 0) return KRO_E_FAILED;
    if (CkroXThr::Join() != KRO_OK) return KRO_E_FAILED;
  }
  finished.store(0);
  stopped = 0;
  stopNotified = 0;
  startRecord->exitCode = 0;
  startRecord->abandoned.store(false);

  node = CreateThreadNode();
  if (node == nullptr) return KRO_E_NO_MEMORY;
  if (StartThreadNode(node, RunThreadObject, startRecord) != 0) {
    DestroyThreadNode(node);
    node = nullptr;
    return KRO_E_UNAVAILABLE;
  }
  if (WaitThreadStarted(node) != 0) {
    // When the start cannot be confirmed, Stop requests the end, waits and joins, which frees the
    // node.
    Stop();
    return KRO_E_FAILED;
  }
  return KRO_OK;
}

kroStatus CkroXThr::StopThread(bool notify) {
  if (node == nullptr || stopped != 0 || finished.load(std::memory_order_acquire) != 0) {
    return KRO_OK;
  }
  RequestThreadStop(node);
  if (notify && stopNotified == 0) {
    OnStop();
    stopNotified = 1;
  }
  const ThreadTimeout twoSeconds{2, 0};
  if (WaitThreadEnded(node, &twoSeconds) != 0) {
    SetThreadError(0, 0, nullptr, 0);
    if (notify) OnStopTimeout();
    WaitThreadEnded(node, &twoSeconds);
  }
  stopped = 1;
  // Quiet stops call this class's Join directly, so no override of a derived object runs during
  // destruction.
  return notify ? Join() : CkroXThr::Join();
}

kroStatus CkroXThr::Stop() { return StopThread(true); }

void CkroXThr::StopQuietly() {
  startRecord->abandoned.store(true, std::memory_order_release);
  StopThread(false);
}

bool CkroXThr::IsRunning() { return node != nullptr && IsThreadStopRequested(node) == 0; }

bool CkroXThr::IsAlive() { return node != nullptr && HasThreadBegun(node) != 0; }

kroStatus CkroXThr::Join() {
  if (node == nullptr) return KRO_OK;
  if (!(finished.load(std::memory_order_acquire) != 0 && !CkroXThr::IsAlive())) {
    const ThreadTimeout oneSecond{1, 0};
    WaitThreadEnded(node, &oneSecond);
  }
  if (JoinThreadNode(node, &startRecord->exitCode) != 0) return KRO_E_FAILED;
  node = nullptr;
  return KRO_OK;
}

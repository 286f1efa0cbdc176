// Thread objects over the thread registry. Stopping is cooperative: Stop
// raises the node's stop request and notifies the owner through OnStop; the
// thread body notices it through IsRunning (or the notice) and returns.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/runtime/kro_status.h"
#include "kernel/runtime/thread_types.h"

class CkroIThr {
 public:
  virtual ~CkroIThr() = default;
  virtual kroStatus Start() = 0;
  virtual kroStatus Stop() = 0;
  // The thread body.
  virtual uint32_t Run() = 0;
  // Called on the thread that calls Stop, not on the worker.
  virtual uint32_t OnStop() = 0;
  virtual uint32_t OnStopTimeout() = 0;
};

class CkroXThr;

// The argument handed to the thread.
struct ThreadStartRecord {
  CkroXThr* owner;
  uint32_t exitCode;
  // Set when the object is being destroyed before its body was entered.
  std::atomic<bool> abandoned;
};

// Start routine given to StartThreadNode for every thread object.
int RunThreadObject(void* startRecord);

class CkroXThr : public CkroIThr {
 public:
  CkroXThr();
  ~CkroXThr() override;
  CkroXThr(const CkroXThr&) = delete;
  CkroXThr& operator=(const CkroXThr&) = delete;

  // Returns once the thread runs. Refused (KRO_E_FAILED) while an earlier
  // thread of this object is still alive; an ended one is joined first.
  kroStatus Start() override;
  // Requests the stop, notifies, waits 2 s (then OnStopTimeout and 2 s more)
  // and joins.
  kroStatus Stop() override;
  // True while started and no stop has been requested.
  virtual bool IsRunning();
  // True while the thread body runs.
  virtual bool IsAlive();
  // Waits for the end and frees the node; KRO_E_FAILED keeps the node.
  virtual kroStatus Join();

 protected:
  // For destructors of derived classes: stops and joins a thread that may
  // still run without calling any virtual notification of the object.
  void StopQuietly();

 private:
  friend int RunThreadObject(void* startRecord);
  kroStatus StopThread(bool notify);

  ThreadNode* node;
  std::atomic<uint8_t> finished;
  ThreadStartRecord* startRecord;
  uint8_t stopped;
  uint8_t stopNotified;
};

// The class thread owners derive from.
class CkroThr : public CkroXThr {
 public:
  CkroThr() = default;
  ~CkroThr() override = default;
};

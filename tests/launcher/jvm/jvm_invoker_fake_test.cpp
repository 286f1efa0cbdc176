// The VM thread with stand-ins of the VM library that cannot create a VM:
// the error is shown (on the console here), the ready event is still
// signalled and the thread ends.
#include "launcher/jvm/jvm_invoker.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "kernel/runtime/library.h"
#include "launcher/jvm/jvm_options.h"
#include "launcher/messages/console_box.h"

namespace {

// Creates and initialises an event; a failed Init is recorded as a test failure, but the event is
// still returned, so the caller holds the only reference to it.
Krnl::RefPtr<CkroEvent> NewEvent() {
  Krnl::RefPtr<CkroEvent> event = Krnl::MakeRef<CkroEvent>();
  EXPECT_EQ(event->Init(), KRO_OK);
  return event;
}

TEST(JvmInvokerFake, FailuresAreShownReportedAndEndTheThread) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  struct Case {
    const char* name;
    const char* library;
    const char* message;
  } cases[] = {
      {"no JNI_CreateJavaVM", KRO_FAKE_JVM_NO_CREATE, KRO_TEXT_NO_JVM_LIBRARY},
      {"creation fails, nothing written", KRO_FAKE_JVM_CREATE_FAILS, KRO_TEXT_NO_JVM_INSTANCE},
      {"creation fails, only a VM written", KRO_FAKE_JVM_WRITES_VM_ONLY, KRO_TEXT_NO_JVM_INSTANCE},
  };
  JavaVMInitArgs args{};
  ASSERT_EQ(BuildJvmInitArgs(&args), KRO_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* library = LoadLibraryUtf8(c.library);
    ASSERT_NE(library, nullptr);
    Krnl::RefPtr<CkroEvent> ready = NewEvent();
    Krnl::RefPtr<CkroEvent> stop = NewEvent();
    {
      CkroJVMInvokerAC invoker(ready, stop, library, &args);
      // Capture starts before Start so that everything the thread prints is caught.
      testing::internal::CaptureStdout();
      ASSERT_EQ(invoker.Start(), KRO_OK);
      EXPECT_EQ(ready->Wait(), KRO_OK);
      EXPECT_EQ(invoker.GetCreateResult(), KRO_E_FAILED);
      EXPECT_EQ(invoker.GetCreatedVm(), nullptr);
      // The thread ends by itself; StopAndWait returns once it has.
      EXPECT_EQ(invoker.StopAndWait(), KRO_OK);
      EXPECT_FALSE(invoker.IsThreadAlive());
      // The capture is read only after the thread has ended, so all of the thread's output is in
      // it.
      EXPECT_EQ(testing::internal::GetCapturedStdout(),
                BuildConsoleBox("Korvalis - Error", c.message, nullptr, nullptr));
    }
    // Once the invoker's scope has closed, the test holds the only reference to each event, so
    // neither the invoker nor its thread kept one.
    EXPECT_EQ(ready.UseCount(), 1);
    EXPECT_EQ(stop.UseCount(), 1);
  }
}

// Start reports KRO_E_NOT_INITIALISED when the library is null or either event holder is empty. An
// empty holder here is either default-constructed or adopting null. The args are left unbuilt
// here.
TEST(JvmInvokerFake, StartNeedsLibraryAndBothEvents) {
  JavaVMInitArgs args{};
  void* library = LoadLibraryUtf8(KRO_FAKE_JVM_CREATE_FAILS);
  Krnl::RefPtr<CkroEvent> ready = NewEvent();
  Krnl::RefPtr<CkroEvent> stop = NewEvent();
  Krnl::RefPtr<CkroEvent> none;
  Krnl::RefPtr<CkroEvent> emptyHolder = Krnl::RefPtr<CkroEvent>::Adopt(nullptr);
  EXPECT_EQ(CkroJVMInvokerAC(ready, stop, nullptr, &args).Start(), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(CkroJVMInvokerAC(none, stop, library, &args).Start(), KRO_E_NOT_INITIALISED);
  EXPECT_EQ(CkroJVMInvokerAC(ready, emptyHolder, library, &args).Start(), KRO_E_NOT_INITIALISED);
}

}  // namespace

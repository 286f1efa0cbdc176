// Start and end of the Java configuration application
// com/brenhold/admin/AdminClient.
//
// StartJavaApplication registers the store natives, the five AdminClient
// natives and the cipher natives, then creates the TerminateEvent and only
// then shows the client, so a `terminate` sent while showAdminClient still
// runs is kept for WaitForTerminate.
#pragma once

#include <jni.h>

#include "java/java_virtual_machine.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/runtime/kro_status.h"

inline constexpr const char* KRO_ADMIN_CLIENT_CLASS = "com/brenhold/admin/AdminClient";
// The client library whose path showAdminClient receives.
inline constexpr const char* KRO_SDK_LIBRARY_NAME = "kroSDK_JNI.ols";

// `environment` is the main thread's. Statuses: RegisterConfigNatives' and
// ClassLoaderManager::LoadClass's; KRO_E_NO_VALUE when AdminClient lacks
// RegisterNativesLookup "()V" or CkroJNICrypto its "()V" constructor;
// KRO_E_UNAVAILABLE when RegisterNatives fails or leaves an exception; the
// status of StartAdminClient.
kroStatus StartJavaApplication(const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment);

// Creates an AdminClient and calls showAdminClient with program directory +
// "/kroSDK_JNI.ols". KRO_E_UNAVAILABLE for a missing constructor or method,
// no object, an exception (cleared) or a result other than 0.
kroStatus StartAdminClient(const Krnl::RefPtr<kroJNI::CkroJavaEnvironment>& environment,
                           jclass adminClient);

// Blocks until `terminate` has been called (a call made before the wait
// counts). KRO_E_NOT_INITIALISED before StartJavaApplication made the event.
kroStatus WaitForTerminate();

// The native `terminate`: signals the TerminateEvent when one exists.
void SignalTerminate();

// The AdminClient natives in registration order.
const JNINativeMethod* AdminClientNativeMethods(int* count);

extern "C" {
JNIEXPORT void JNICALL Java_com_brenhold_admin_AdminClient_terminate(JNIEnv* env, jobject self);
JNIEXPORT jint JNICALL Java_com_brenhold_admin_AdminClient_startVelmora(JNIEnv* env,
                                                                       jobject self);
JNIEXPORT jboolean JNICALL Java_com_brenhold_admin_AdminClient_isHXAutostartEnabled(JNIEnv* env,
                                                                                   jobject self);
JNIEXPORT jboolean JNICALL Java_com_brenhold_admin_AdminClient_canEnableHXAutostart(JNIEnv* env,
                                                                                   jobject self);
JNIEXPORT jint JNICALL Java_com_brenhold_admin_AdminClient_setHXAutostart(JNIEnv* env,
                                                                         jobject self,
                                                                         jboolean on);
}

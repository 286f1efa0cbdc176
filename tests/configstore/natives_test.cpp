// The natives in a real Java VM, called from Java classes as the
// application calls them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <array>
#include <cstdio>
#include <memory>

#include "configstore/db/store_file_hook.h"
#include "configstore/natives/config_natives.h"
#include "configstore/natives/java_values.h"
#include "configstore/natives/user_cipher.h"
#include "configstore/store/persistent_manager.h"
#include "store_fixture.h"
#include "tests/java/in_process_vm.h"

using namespace krodb;

namespace {

// One VM per process, created by JvmEnvironment before any test runs; helpers attach the calling
// thread to it.
JavaVM* g_vm = nullptr;

class JvmEnvironment : public ::testing::Environment {
 public:
  // The VM loads the test classes from KRO_TEST_CLASSES, and both native tables are registered on
  // their classes before any test runs, so a failure here stops every Java test.
  void SetUp() override {
    JNIEnv* env = nullptr;
    g_vm = kro_test::CreateInProcessVm(KRO_TEST_CLASSES, &env);
    ASSERT_NE(g_vm, nullptr);
    int count = 0;
    const JNINativeMethod* methods = ConfigNativeMethods(&count);
    ASSERT_EQ(RegisterNativeTable(env, env->FindClass(kConfigNativesClass), methods, count), KRO_OK);
    methods = CipherNativeMethods(&count);
    ASSERT_EQ(RegisterNativeTable(env, env->FindClass(kCipherNativesClass), methods, count), KRO_OK);
  }
};

// Attaches the current thread if needed and returns its environment.
JNIEnv* Env() { return kro_test::AttachedEnv(g_vm); }

// Looked up on every call, so no global reference has to outlive a local frame.
jclass Probe() { return Env()->FindClass("com/brenhold/probe/ConfigProbe"); }

// "<null>" and "<unreadable>" keep a missing or failed string apart from an empty one in
// comparisons.
std::string ToStd(jstring s) {
  if (s == nullptr) return "<null>";
  std::string out;
  return ReadJavaString(Env(), s, &out) == KRO_OK ? out : "<unreadable>";
}

// The Java probe reports the ciphertext length as decimal text, or "encrypt " and the status in
// hex when encryption fails.
std::string RoundTrip(int size) {
  JNIEnv* env = Env();
  jmethodID m = env->GetStaticMethodID(Probe(), "roundTrip", "(I)Ljava/lang/String;");
  return ToStd(static_cast<jstring>(env->CallStaticObjectMethod(Probe(), m, size)));
}

// Copies the whole Java array into native bytes.
std::vector<unsigned char> Bytes(jbyteArray array) {
  JNIEnv* env = Env();
  std::vector<unsigned char> out(static_cast<size_t>(env->GetArrayLength(array)));
  env->GetByteArrayRegion(array, 0, static_cast<jsize>(out.size()),
                          reinterpret_cast<jbyte*>(out.data()));
  return out;
}

jbyteArray JavaBytes(const std::vector<unsigned char>& bytes) {
  JNIEnv* env = Env();
  jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
  env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

// A null result from Java becomes an empty vector, which no passing expectation matches.
std::vector<unsigned char> EncryptInJava(const std::vector<unsigned char>& plain) {
  JNIEnv* env = Env();
  jmethodID m = env->GetStaticMethodID(Probe(), "encrypt", "([B)[B");
  auto sealed = static_cast<jbyteArray>(env->CallStaticObjectMethod(Probe(), m, JavaBytes(plain)));
  return sealed != nullptr ? Bytes(sealed) : std::vector<unsigned char>{};
}

// The one-element byte[][] is an out-parameter: Java stores the plaintext in element 0, and the
// status is the int the method returns.
kroStatus DecryptInJava(const std::vector<unsigned char>& sealed, std::vector<unsigned char>* out) {
  JNIEnv* env = Env();
  jmethodID m = env->GetStaticMethodID(Probe(), "decrypt", "([B[[B)I");
  jobjectArray holder = env->NewObjectArray(1, env->FindClass("[B"), nullptr);
  const auto status = static_cast<kroStatus>(
      env->CallStaticIntMethod(Probe(), m, JavaBytes(sealed), holder));
  auto opened = static_cast<jbyteArray>(env->GetObjectArrayElement(holder, 0));
  out->clear();
  if (opened != nullptr) *out = Bytes(opened);
  return status;
}

// Two lowercase digits per byte: {0x0F, 0xA0} gives "0fa0".
std::string Hex(const std::vector<unsigned char>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// AES-128-CBC/PKCS7 under the derivation, computed by Python's cryptography.
std::string PythonCipherText(const std::string& plainHex) {
  // chain hashes the first text, then SHA-256 of that digest followed by the second, then again
  // with the third, keeping 16 bytes; the key chains name, SID, folder and the IV chains folder,
  // name, SID.
  const std::string script =
      "import hashlib,sys\n"
      "from cryptography.hazmat.primitives.ciphers import Cipher,algorithms,modes\n"
      "from cryptography.hazmat.primitives import padding\n"
      "def chain(a,b,c):\n"
      "  d=hashlib.sha256(a.encode()).digest()\n"
      "  d=hashlib.sha256(d+b.encode()).digest()\n"
      "  return hashlib.sha256(d+c.encode()).digest()[:16]\n"
      "name,sid,home,plain=sys.argv[1:5]\n"
      "key=chain(name,sid,home); iv=chain(home,name,sid)\n"
      "p=padding.PKCS7(128).padder(); data=p.update(bytes.fromhex(plain))+p.finalize()\n"
      "e=Cipher(algorithms.AES(key),modes.CBC(iv)).encryptor()\n"
      "print((e.update(data)+e.finalize()).hex())\n";
  // The script holds no single quote, so it survives the shell's single-quoting; the name, SID and
  // folder must be those the natives see as the user, or the texts differ.
  const std::string command = "python3 -c '" + script + "' tester S-1-22-1-4242 '" +
                              kro_test::ProfileFolder() + "' " + plainHex;
  // pclose as the deleter closes the pipe on every return path; an empty result if python3 or its
  // cryptography package is absent shows up as a mismatch.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 256> buffer{};
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(CipherNatives, RoundTripFromJavaPadsToWholeBlocks) {
  kro_test::StoreFolders folders;
  struct Case {
    int size;
    const char* cipherBytes;
  };
  // PKCS7 always adds padding: 1 and 15 bytes fill one 16-byte block, 16 bytes need a second, 32
  // need a third.
  for (const Case c : {Case{1, "16"}, Case{15, "16"}, Case{16, "32"}, Case{32, "48"}}) {
    EXPECT_EQ(RoundTrip(c.size), c.cipherBytes) << c.size;
  }
  // An empty plaintext is refused, and the probe reports the status in hex, formatted as
  // StatusText does.
  EXPECT_EQ(RoundTrip(0), "encrypt " + [] {
    char text[16];
    std::snprintf(text, sizeof text, "%x", KRO_E_BAD_LENGTH);
    return std::string(text);
  }());
}

TEST(CipherNatives, CipherTextEqualsAnIndependentImplementation) {
  kro_test::StoreFolders folders;
  // 19 bytes, including 0 and 0xFF so the data cannot pass as text, pad to 32 cipher bytes.
  const std::vector<unsigned char> plain = {'s', 'e', 'c', 'r', 'e', 't', 0, 0xFF, 1, 2, 3,
                                            4,   5,   6,   7,   8,   9,   10, 11};
  const auto sealed = EncryptInJava(plain);
  ASSERT_EQ(sealed.size(), 32u);
  EXPECT_EQ(Hex(sealed), PythonCipherText(Hex(plain)));
}

// Global because OtherUser must be a plain function pointer and cannot capture.
std::string g_otherProfile;
void OtherUser(UserIdentity* out) {
  out->name = "someone-else";
  out->sidText = "S-1-22-1-4343";
  out->profileFolder = g_otherProfile;
}

// Another user's key either fails the padding or gives other bytes.
TEST(CipherNatives, AnotherIdentityCannotReadTheData) {
  kro_test::StoreFolders folders;
  // Name, SID and folder all differ from the test identity, so both derived key and IV differ.
  g_otherProfile = kro_test::ProfileFolder() + "/x";
  std::vector<unsigned char> plain(40, 0x5A);
  const auto sealed = EncryptInJava(plain);
  // 40 bytes pad to 48.
  ASSERT_EQ(sealed.size(), 48u);
  SetUserIdentitySource(&OtherUser);
  std::vector<unsigned char> opened;
  const kroStatus status = DecryptInJava(sealed, &opened);
  // With a wrong key the last block can still happen to end in valid padding, so success with
  // other bytes is accepted as well as failure.
  if (status == KRO_OK) {
    EXPECT_NE(opened, plain);
  } else {
    EXPECT_EQ(status, KRO_E_FAILED);
  }
  // A length that is not whole blocks fails.
  SetUserIdentitySource(&kro_test::TestIdentity);
  // 47 bytes is not a whole number of 16-byte blocks.
  EXPECT_EQ(DecryptInJava(std::vector<unsigned char>(sealed.begin(), sealed.end() - 1), &opened),
            KRO_E_FAILED);
  EXPECT_EQ(DecryptInJava(sealed, &opened), KRO_OK);
  EXPECT_EQ(opened, plain);
}

TEST(CipherNatives, KeyAndIvFollowTheChainedDigests) {
  kro_test::StoreFolders folders;
  std::vector<unsigned char> key, iv;
  ASSERT_EQ(DeriveUserCipherKey(&key), KRO_OK);
  ASSERT_EQ(DeriveUserCipherIv(&iv), KRO_OK);
  EXPECT_EQ(key.size(), 16u);
  EXPECT_NE(key, iv);
  std::string digest;
  // Empty text is refused rather than hashed.
  EXPECT_EQ(Sha256OfString("", &digest), KRO_E_INVALID_ARG);
  ASSERT_EQ(Sha256OfString("abc", &digest), KRO_OK);
  EXPECT_EQ(Hex(std::vector<unsigned char>(digest.begin(), digest.end())),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // ProfileFolder returns a reference, so clearing it empties the folder the identity is built
  // from.
  kro_test::ProfileFolder().clear();
  // An identity with every field empty makes key derivation refuse its input.
  SetUserIdentitySource(+[](UserIdentity* out) { *out = UserIdentity{}; });
  EXPECT_EQ(DeriveUserCipherKey(&key), KRO_E_INVALID_ARG);
}

// The probe answers "<status in hex>:<value>", with the value empty on failure.
std::string Get(bool system, const char* section, const char* name) {
  JNIEnv* env = Env();
  jmethodID m = env->GetStaticMethodID(Probe(), "get",
                                       "(ZLjava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
  return ToStd(static_cast<jstring>(env->CallStaticObjectMethod(
      Probe(), m, static_cast<jboolean>(system), env->NewStringUTF(section),
      env->NewStringUTF(name))));
}

// Takes jstrings rather than texts so a test can pass a Java null.
jint Set(jstring section, jstring name, jstring value) {
  JNIEnv* env = Env();
  jmethodID m = env->GetStaticMethodID(
      Probe(), "set", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I");
  return env->CallStaticIntMethod(Probe(), m, section, name, value);
}

// Lowercase hex without prefix, the format the probe uses for statuses.
std::string StatusText(kroStatus status) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", status);
  return text;
}

// The store natives on the process-wide store, opened once for this process.
TEST(ConfigNatives, SettingsFromJava) {
  // Static because the store is process-wide and keeps its files open after this test ends.
  static kro_test::StoreFolders folders;  // stays: the store keeps its files open
  kro_test::MakeSystemDb(folders.SystemDb(), kro_test::Versions("HXSYSTEMDB", "1", "0", "0"),
                         kro_test::Versions("HXUSERDB", "1", "0", "0"));
  // Opened once for the process; the natives below all act on this store.
  ASSERT_EQ(OpenConfigStore(&ReadWholeFileUtf8), KRO_OK);
  JNIEnv* env = Env();
  // Non-ASCII text (outside the BMP too) arrives as real UTF-8.
  const char16_t text[] = u"Gr\u00fc\u00dfe \U0001F512 it's";
  jstring value = env->NewString(reinterpret_cast<const jchar*>(text),
                                 static_cast<jsize>(std::size(text) - 1));
  EXPECT_EQ(static_cast<kroStatus>(
                Set(env->NewStringUTF("GLOBAL"), env->NewStringUTF("Greeting"), value)),
            KRO_OK);
  EXPECT_EQ(Get(false, "GLOBAL", "Greeting"),
            StatusText(KRO_OK) + ":Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x94\x92 it's");
  EXPECT_EQ(Get(true, "HXSYSTEMDB", "MAJOR"), StatusText(KRO_OK) + ":1");
  EXPECT_EQ(Get(false, "GLOBAL", "Missing"), StatusText(KRO_E_NO_VALUE) + ":");
  // A null string never reaches the store; U+0000 is refused.
  EXPECT_EQ(static_cast<kroStatus>(Set(env->NewStringUTF("GLOBAL"), nullptr,
                                       env->NewStringUTF("v"))),
            KRO_E_INVALID_ARG);
  // An embedded U+0000 in the name is refused rather than stored.
  const char16_t withZero[] = {u'a', 0, u'b'};
  EXPECT_EQ(static_cast<kroStatus>(
                Set(env->NewStringUTF("GLOBAL"),
                    env->NewString(reinterpret_cast<const jchar*>(withZero), 3),
                    env->NewStringUTF("v"))),
            KRO_E_INVALID_ARG);
  jmethodID del = env->GetStaticMethodID(
      Probe(), "del", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I");
  // An empty third argument still deletes the named item, as the following get shows.
  EXPECT_EQ(static_cast<kroStatus>(env->CallStaticIntMethod(
                Probe(), del, env->NewStringUTF("GLOBAL"), env->NewStringUTF("Greeting"),
                env->NewStringUTF(""))),
            KRO_OK);
  EXPECT_EQ(Get(false, "GLOBAL", "Greeting"), StatusText(KRO_E_NO_VALUE) + ":");
}

TEST(ConfigNatives, VariantWithoutByteFieldIsRefusedAndLeftAlone) {
  JNIEnv* env = Env();
  jclass cls = env->FindClass("com/brenhold/probe/NoByteData");
  jobject object = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
  // Refused with KRO_E_JNI_FIELD and no Java exception left pending for the caller.
  EXPECT_EQ(WriteVariantBytes(env, "abc", object), KRO_E_JNI_FIELD);
  EXPECT_FALSE(env->ExceptionCheck());
  // The type field still reads 7: the refused call wrote no field.
  EXPECT_EQ(env->GetLongField(object, env->GetFieldID(cls, "type", "J")), 7);
  EXPECT_EQ(WriteVariantBytes(env, "", object), KRO_E_INVALID_ARG);
}

TEST(ConfigNatives, RegistrationNeedsAConstructor) {
  JNIEnv* env = Env();
  int count = 0;
  const JNINativeMethod* methods = ConfigNativeMethods(&count);
  // Four config natives, the store ones whose JNI names are checked below.
  EXPECT_EQ(count, 4);
  // Registering on a class that lacks the natives gives KRO_E_JNI_METHOD and clears the Java
  // exception, so the environment stays usable.
  EXPECT_EQ(RegisterNativeTable(env, env->FindClass("java/lang/Integer"), methods, count),
            KRO_E_JNI_METHOD);
  EXPECT_FALSE(env->ExceptionCheck());
  // Registering on NoByteData is refused as KRO_E_UNAVAILABLE, again with no Java exception left
  // behind.
  EXPECT_EQ(RegisterNativeTable(env, env->FindClass("com/brenhold/probe/NoByteData"), methods,
                                count),
            KRO_E_UNAVAILABLE);
  EXPECT_FALSE(env->ExceptionCheck());
}

// Registration through the application's class loader; the whole start-up
// path is exercised by the configuration program's end-to-end test.
TEST(ConfigNatives, RegistrationNeedsAnEnvironmentAndTheLoadersClass) {
  // Wraps the VM the global environment already made.
  auto vm = Krnl::MakeRef<kroJNI::CkroJavaVirtualMachine>();
  ASSERT_EQ(vm->SetVM(g_vm), KRO_OK);
  auto environment = Krnl::MakeRef<kroJNI::CkroJavaEnvironment>();
  auto loader = Krnl::MakeRef<ClassLoaderManager>();
  // An environment not yet attached and a null environment both give KRO_E_JNI_ENV.
  EXPECT_EQ(RegisterConfigNatives(environment, loader), KRO_E_JNI_ENV);
  EXPECT_EQ(RegisterConfigNatives({}, loader), KRO_E_JNI_ENV);
  ASSERT_EQ(vm->AttachEnvironment(environment), KRO_OK);
  // Once attached, a null loader manager and one without a class loader both give KRO_E_JNI_CLASS,
  // and no Java exception is left pending.
  EXPECT_EQ(RegisterConfigNatives(environment, {}), KRO_E_JNI_CLASS);
  EXPECT_EQ(RegisterConfigNatives(environment, loader), KRO_E_JNI_CLASS);  // no loader yet
  EXPECT_FALSE(environment->GetEnv()->ExceptionCheck());
}

// The executable exports the natives under their JNI names.
TEST(ConfigNatives, ExportedJniNames) {
  // In JNI names "_1" stands for an underscore in the Java method name, so KRO_1SetUserProperty is
  // KRO_SetUserProperty.
  const char* names[] = {
      "Java_com_brenhold_jni_db_CkroJNIDB_KRO_1SetUserProperty",
      "Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetUserProperty",
      "Java_com_brenhold_jni_db_CkroJNIDB_KRO_1DelUserProperty",
      "Java_com_brenhold_jni_db_CkroJNIDB_KRO_1GetSystemProperty",
      "Java_com_brenhold_jni_crypto_CkroJNICrypto_encrypt",
      "Java_com_brenhold_jni_crypto_CkroJNICrypto_decrypt",
  };
  // RTLD_DEFAULT searches the global symbols, including those the executable exports.
  for (const char* name : names) EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new JvmEnvironment);
  return RUN_ALL_TESTS();
}
